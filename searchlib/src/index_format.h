#pragma once
// Layout of a recorder's index file: a 512-byte header, a table of N 16-byte file entries, then N blocks of
// 256 32-byte segments, one block per recording file. All integers are little-endian.
#include <cstdint>

namespace zv::search {

inline constexpr uint64_t kHeaderSize = 512;
inline constexpr uint64_t kFileEntrySize = 16;
inline constexpr uint64_t kSegmentSize = 32;
inline constexpr uint64_t kSegmentsPerBlock = 256;
inline constexpr uint64_t kBlockSize = kSegmentSize * kSegmentsPerBlock;
inline constexpr int kChannelSlots = 16;
inline constexpr uint64_t kChecksumOffset = 508;

inline uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The exact length of a sound index file that lists n files.
inline constexpr uint64_t IndexFileLength(uint64_t n) {
    return kHeaderSize + (kFileEntrySize + kBlockSize) * n;
}
inline constexpr uint64_t FileEntryOffset(uint64_t index) {
    return kHeaderSize + kFileEntrySize * index;
}
inline constexpr uint64_t BlockOffset(uint64_t n, uint64_t fileNo) {
    return kHeaderSize + kFileEntrySize * n + kBlockSize * fileNo;
}

// A file (or channel slot) whose segments the walk reads.
struct IndexFileEntry {
    uint32_t file_no;
    uint8_t chn_no;
    uint8_t busy;
    uint16_t sect_nums;  // index of the last segment
    uint32_t start_time;
    uint32_t end_time;
};

inline IndexFileEntry ParseFileEntry(const uint8_t* p) {
    return {Le32(p), p[4], p[5], Le16(p + 6), Le32(p + 8), Le32(p + 12)};
}

// The per-channel slot n of the header describes a file of channel n + 1.
inline IndexFileEntry ParseChannelSlot(const uint8_t* header, int n) {
    const uint8_t* p = header + 44 + 12 * n;
    return {Le16(p), static_cast<uint8_t>(n + 1), 0, Le16(p + 2), Le32(p + 4), Le32(p + 8)};
}

struct IndexHeader {
    uint8_t bytes[kHeaderSize];

    uint32_t file_count() const { return Le32(bytes + 16); }
    uint32_t aux_count() const { return Le32(bytes + 20); }
    uint32_t used_count() const { return Le32(bytes + 24); }
    uint32_t head() const { return Le32(bytes + 28); }
    uint8_t index_layout() const { return bytes[428]; }
    uint32_t checksum() const { return Le32(bytes + kChecksumOffset); }
    IndexFileEntry slot(int n) const { return ParseChannelSlot(bytes, n); }
};

struct IndexSegment {
    uint8_t flags;  // bits 0-3 record type, bit 7 mark
    uint8_t imageformat;
    uint8_t stream_flag;
    uint8_t chn_byte;        // layout 1: channel in the high nibble
    const uint8_t* car_num;  // 11 bytes
    uint32_t start_time;
    uint32_t end_time;
    uint32_t data_start;
    uint32_t data_end;

    uint8_t channel() const { return chn_byte >> 4; }
    bool marked() const { return (flags & 0x80) != 0; }
};

inline constexpr int kCarNumBytes = 11;

inline IndexSegment ParseSegment(const uint8_t* p) {
    return {p[0], p[1], p[2], p[3], p + 5, Le32(p + 16), Le32(p + 20), Le32(p + 24), Le32(p + 28)};
}

}  // namespace zv::search
