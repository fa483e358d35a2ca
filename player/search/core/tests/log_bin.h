#pragma once
// A recorder's "log.bin" for the tests, written byte by byte from the record table.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace zv::search::test {

// Writes "log.bin" byte by byte from its record table: type at 0, little-endian time at 1, 31 text bytes
// at 5, one more byte at 36.
class LogBin {
public:
    LogBin& Add(uint8_t type, uint32_t time, const std::string& text = "", uint8_t last = 0) {
        std::string record(37, '\0');
        record[0] = static_cast<char>(type);
        for (int i = 0; i < 4; ++i) record[1 + i] = static_cast<char>((time >> (8 * i)) & 0xFF);
        std::memcpy(&record[5], text.data(), std::min<size_t>(text.size(), 31));
        record[36] = static_cast<char>(last);
        bytes_ += record;
        return *this;
    }
    LogBin& Tail(size_t count) {
        bytes_.append(count, '\x11');
        return *this;
    }
    void Write(const std::filesystem::path& path) const { std::ofstream(path, std::ios::binary) << bytes_; }

private:
    std::string bytes_;
};

}  // namespace zv::search::test
