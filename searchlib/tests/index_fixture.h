#pragma once
// Writes recorder index files byte by byte from the format's tables, for the tests and the benchmark. It
// shares no code or type with the library it checks.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zvtest {

struct SegmentRow {
    uint32_t start = 0;
    uint32_t end = 0;
    uint8_t flags = 0x01;  // record-type bits 0-3, mark bit 7
    uint8_t chn_byte = 0;  // layout 1: channel in the high nibble
    uint32_t data_start = 0;
    uint32_t data_end = 1000;
    uint8_t imageformat = 0;
    uint8_t stream_flag = 0;
    std::string car_num = "CAR";  // up to 11 bytes
};

struct FileEntryRow {
    uint32_t file_no = 0;
    uint8_t chn_no = 1;
    uint8_t busy = 0;
    uint16_t sect_nums = 0;
    uint32_t start = 0;
    uint32_t end = 0;
};

struct ChannelSlotRow {
    uint16_t file_no = 0;
    uint16_t sect_nums = 0;
    uint32_t start = 0;
    uint32_t end = 0;
};

// One index file: header fields, the file table (entry i at table index i), the 16 channel slots and the
// segment blocks by file number. Unset table entries and blocks are zero.
struct IndexImage {
    uint32_t file_count = 0;
    uint32_t aux_count = 0;
    uint32_t used_count = 0;
    uint32_t head = 0;
    uint8_t layout = 0;
    std::vector<FileEntryRow> table;
    std::array<ChannelSlotRow, 16> slots{};
    std::map<uint32_t, std::vector<SegmentRow>> blocks;

    // Appends a table entry for a new file of the channel whose block holds the segments; the entry spans
    // the segments' times. Raises file_count, aux_count and used_count to the table's size.
    uint32_t AddFile(uint8_t channel, std::vector<SegmentRow> segments, uint8_t busy = 0);

    // The file's bytes: exactly 512 + 8208 * file_count long, with the header checksum.
    std::vector<uint8_t> Bytes() const;
};

void PutLe16(std::vector<uint8_t>& bytes, size_t at, uint16_t value);
void PutLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
uint32_t ReadLe32(const std::vector<uint8_t>& bytes, size_t at);
// Recomputes the checksum of the header at the start of bytes.
void SealHeader(std::vector<uint8_t>& bytes);

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace zvtest
