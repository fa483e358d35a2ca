#pragma once
// Builds recording containers byte by byte from the format's tables, with code of its own (it shares
// nothing with the library under test), and lists the records a correct reader returns, in order.
// Also parses a container on its own to check what a writer produced.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace krdfix {

enum Kind : uint8_t { kVideo = 0, kAudio = 1, kAttach = 2 };

struct Record {
    Kind kind = kVideo;
    uint32_t time = 0;
    uint8_t bkey = 0;
    uint64_t pts = 0;
    std::vector<uint8_t> data;  // plain bytes; attach: the payload
    bool encipher = false;      // video: first 128 bytes enciphered with the container's key
    bool zven = false;          // video: first four bytes stored as "ZVEN"
};

struct Segment {
    std::vector<Record> records;  // each kind in its own writing order
};

struct Spec {
    bool v21 = true;
    std::array<char, 32> describe{};  // raw field; see SetDescribe
    bool has_attach = true;
    uint8_t tz_byte = 0;
    uint8_t nchn = 0;
    uint32_t start_time = 1700000000;
    std::optional<uint32_t> end_time;  // default: start + last record time / 1000
    uint16_t width = 320;
    uint16_t height = 240;
    float frame_rate = 25.0f;
    std::string compress = "H264";
    uint16_t channels = 1;
    uint16_t bits = 8;
    uint32_t sample_rate = 8000;
    std::string compressor = "711U";
    uint32_t sample_size = 320;
    std::optional<uint32_t> segment_count;  // default: the number of segments
    std::array<uint8_t, 32> key{};
    std::vector<Segment> segments;

    Spec();
    void SetDescribe(const std::string& text);  // copied into the field, NUL-padded, flag byte kept
};

// One row of a manifest: what a reader returns, in read order.
struct Row {
    Kind kind;
    uint32_t time;
    uint8_t bkey;
    uint64_t pts;
    uint32_t length;
    uint64_t offset;  // absolute position of the data in the file (attach: of the entry)
    uint64_t hash;    // FNV-1a of the bytes a reader returns
};

struct Built {
    std::vector<uint8_t> bytes;            // the container alone
    std::vector<Row> rows;                 // expected read order
    std::vector<uint64_t> segment_starts;  // absolute positions
};

struct Layout {
    uint32_t fpot, video, audio, mvot, header, msot, video_room, audio_room, attach_entry, attach_room, data;
};
const Layout& LayoutOf(bool v21);

Built Build(const Spec& spec, uint64_t open_offset = 0);
uint64_t Fnv1a(const uint8_t* data, size_t length);
// The key the stream containers' key frames are enciphered with: bytes 0 to 31.
std::array<uint8_t, 32> FixtureKey();
std::vector<uint8_t> EncipherHead(const std::array<uint8_t, 32>& key, std::vector<uint8_t> frame);

void PutU32(std::vector<uint8_t>& bytes, uint64_t position, uint32_t value);
uint32_t GetU32(const std::vector<uint8_t>& bytes, uint64_t position);

void WriteManifest(const std::string& path, const std::vector<Row>& rows);
std::vector<Row> ReadManifest(const std::string& path);

// Independent parse of a container at `offset`: the structure, and every broken rule.
struct ParsedSegment {
    uint64_t start;
    uint32_t segment_size, seg_start_ms, seg_end_ms, video_frames, audio_frames, attach_frames;
};
struct Parsed {
    bool v21 = false;
    std::string describe;
    bool has_attach = false;
    uint32_t start_time = 0, end_time = 0, file_size = 0, segment_count = 0;
    uint16_t width = 0, height = 0;
    std::string compress, compressor;
    std::vector<ParsedSegment> segments;
    std::vector<Row> rows;            // every record in writing order, segment by segment
    std::vector<std::string> errors;  // broken rules
};
Parsed Parse(const std::vector<uint8_t>& file, uint64_t offset = 0);

}  // namespace krdfix
