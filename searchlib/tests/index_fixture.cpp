/*
 * Builds index files in memory for the tests and manages the temporary folders they are written
 * to. A test fills an IndexImage, mostly through AddFile, may then change single fields, and calls
 * Bytes for the finished file: header, file table, then one segment block per file. The PutLe
 * functions write numbers lowest byte first, whatever the host's order. They also serve to damage
 * a finished image, and after a change to its first 508 bytes SealHeader must run again unless a
 * wrong checksum is wanted.
 */
#include "searchlib/tests/index_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zvtest {

// Returns the new file's number, its position in the table. The entry's times come from the first
// and last segment, so segments must be passed in time order.
uint32_t IndexImage::AddFile(uint8_t channel, std::vector<SegmentRow> segments, uint8_t busy) {
    const auto fileNo = static_cast<uint32_t>(table.size());
    FileEntryRow row;
    row.file_no = fileNo;
    row.chn_no = channel;
    row.busy = busy;
    // Holds the index of the last segment, not the number of segments: three segments give 2, and
    // both one and none give 0.
    row.sect_nums = static_cast<uint16_t>(segments.empty() ? 0 : segments.size() - 1);
    if (!segments.empty()) {
        row.start = segments.front().start;
        row.end = segments.back().end;
    }
    table.push_back(row);
    blocks[fileNo] = std::move(segments);
    // Each call resets the three counts, so a test that wants other counts must set them after its
    // last AddFile.
    file_count = aux_count = used_count = static_cast<uint32_t>(table.size());
    return fileNo;
}

// The buffer is never enlarged; at() throws when a position lies beyond its end.
void PutLe16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes.at(at) = static_cast<uint8_t>(value);
    bytes.at(at + 1) = static_cast<uint8_t>(value >> 8);
}

void PutLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t ReadLe32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= uint32_t{bytes.at(at + i)} << (8 * i);
    return value;
}

// The checksum is the plain sum of bytes 0 to 507, stored in the four bytes after them.
void SealHeader(std::vector<uint8_t>& bytes) {
    uint32_t sum = 0;
    for (size_t i = 0; i < 508; ++i) sum += bytes.at(i);
    PutLe32(bytes, 508, sum);
}

std::vector<uint8_t> IndexImage::Bytes() const {
    const size_t n = file_count;
    // A file takes 8208 bytes: a 16-byte table entry and a block of 256 segments of 32 bytes.
    std::vector<uint8_t> bytes(512 + 8208 * n, 0);
    PutLe32(bytes, 16, file_count);
    PutLe32(bytes, 20, aux_count);
    PutLe32(bytes, 24, used_count);
    PutLe32(bytes, 28, head);
    for (size_t c = 0; c < slots.size(); ++c) {
        const size_t at = 44 + 12 * c;
        PutLe16(bytes, at, slots[c].file_no);
        PutLe16(bytes, at + 2, slots[c].sect_nums);
        PutLe32(bytes, at + 4, slots[c].start);
        PutLe32(bytes, at + 8, slots[c].end);
    }
    bytes[428] = layout;
    // file_count may differ from the table's size: surplus rows are left out, and missing ones
    // stay zero.
    for (size_t i = 0; i < table.size() && i < n; ++i) {
        const size_t at = 512 + 16 * i;
        PutLe32(bytes, at, table[i].file_no);
        bytes[at + 4] = table[i].chn_no;
        bytes[at + 5] = table[i].busy;
        PutLe16(bytes, at + 6, table[i].sect_nums);
        PutLe32(bytes, at + 8, table[i].start);
        PutLe32(bytes, at + 12, table[i].end);
    }
    for (const auto& [fileNo, segments] : blocks) {
        if (fileNo >= n) throw std::out_of_range("segment block beyond file_count");
        for (size_t j = 0; j < segments.size() && j < 256; ++j) {
            const SegmentRow& s = segments[j];
            // With three files, segment 1 of file 1 starts at 512 + 48 + 8192 + 32 = 8784.
            const size_t at = 512 + 16 * n + 8192 * size_t{fileNo} + 32 * j;
            bytes[at] = s.flags;
            bytes[at + 1] = s.imageformat;
            bytes[at + 2] = s.stream_flag;
            bytes[at + 3] = s.chn_byte;
            // At most 11 characters fit in bytes 5 to 15, before the start time at 16.
            std::copy_n(s.car_num.begin(), std::min<size_t>(s.car_num.size(), 11), bytes.begin() + at + 5);
            PutLe32(bytes, at + 16, s.start);
            PutLe32(bytes, at + 20, s.end);
            PutLe32(bytes, at + 24, s.data_start);
            PutLe32(bytes, at + 28, s.data_end);
        }
    }
    // Must come last, since the sum covers the header fields written above.
    SealHeader(bytes);
    return bytes;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zvsearch-XXXXXX").string();
    // mkdtemp writes the chosen name over the Xs, so it needs a writable string.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace zvtest
