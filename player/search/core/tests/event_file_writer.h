#pragma once
// Writes a recorder's "RecordEvent.bin" from the format's tables, for the search's tests and fuzz seeds.
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace zv::search::test {

struct EventEntry {
    uint8_t type = 0;
    uint8_t input = 0;  // alarm input or channel
    uint8_t spare = 0;
    uint32_t start = 0;
    uint32_t end = 0;
};

struct EventGroup {
    uint32_t containerOffset = 0;
    std::vector<EventEntry> entries;
    std::optional<uint16_t> entryCount;  // written instead of the number of entries
};

struct EventBlock {
    uint16_t fileNo = 0;
    std::vector<EventGroup> groups;
    std::optional<uint16_t> groupCount;  // written instead of the number of groups
};

struct EventFile {
    bool newDevice = true;           // a 240-byte header with 14 name slots, else 144 bytes with 8
    std::vector<std::string> names;  // the alarm inputs' names, code page 936 bytes, at most 16 each
    std::vector<EventBlock> blocks;
    std::optional<uint32_t> totalLength;  // written instead of the file's length
    bool padLastBlock = true;

    size_t HeaderSize() const { return newDevice ? 240 : 144; }

    std::string Bytes() const {
        std::string bytes(HeaderSize(), '\0');
        Put32(bytes, 0, 0x45636552);
        for (size_t i = 0; i < names.size(); ++i) bytes.replace(9 + 16 * i, names[i].size(), names[i]);
        for (size_t b = 0; b < blocks.size(); ++b) {
            const EventBlock& block = blocks[b];
            std::string data(16, '\0');
            Put16(data, 0, block.fileNo);
            Put16(data, 2, block.groupCount.value_or(static_cast<uint16_t>(block.groups.size())));
            for (const EventGroup& group : block.groups) {
                std::string head(10, '\0');
                Put32(head, 0, group.containerOffset);
                Put16(head, 4, group.entryCount.value_or(static_cast<uint16_t>(group.entries.size())));
                data += head;
                for (const EventEntry& entry : group.entries) {
                    std::string e(11, '\0');
                    e[0] = static_cast<char>(entry.type);
                    e[1] = static_cast<char>(entry.input);
                    e[2] = static_cast<char>(entry.spare);
                    Put32(e, 3, entry.start);
                    Put32(e, 7, entry.end);
                    data += e;
                }
            }
            if (padLastBlock || b + 1 < blocks.size()) data.resize(8192, '\0');
            bytes += data;
        }
        Put32(bytes, 5, totalLength.value_or(static_cast<uint32_t>(bytes.size())));
        return bytes;
    }

    void Write(const std::string& path) const { std::ofstream(path, std::ios::binary) << Bytes(); }

private:
    static void Put16(std::string& bytes, size_t at, uint16_t value) {
        bytes[at] = static_cast<char>(value & 0xFF);
        bytes[at + 1] = static_cast<char>(value >> 8);
    }
    static void Put32(std::string& bytes, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
};

}  // namespace zv::search::test
