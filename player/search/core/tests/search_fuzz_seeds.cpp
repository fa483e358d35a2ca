// Writes the seeds of the search's fuzz targets from the test tree's writers of the recorder's files:
//   search_fuzz_seeds device-log|event-file|names <seed folder>
// device-log: a query (mode, type, start, end) before the bytes of a "log.bin"; event-file: "RecordEvent.bin"
// of both header layouts; names: "<date folder>/<file name>" of the upload and client-download names.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "player/search/core/tests/event_file_writer.h"
#include "player/search/core/tests/log_bin.h"

namespace {

namespace fs = std::filesystem;
using namespace zv::search::test;

// Binary mode keeps the bytes as given; an existing file is replaced.
void WriteText(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Writes one seed per query mode, each with the same log behind it. LogBin can only write to a
// path, so the log goes through a temporary file and is read back.
void DeviceLogSeeds(const fs::path& folder) {
    const fs::path log = folder / "log.bin.tmp";
    LogBin()
        .Add(0x11, 1700000000, "power on")
        .Add(0x21, 1700000100, "\xB1\xA8\xBE\xAF", 3)
        .Add(0x12, 1700000200)
        .Write(log);
    std::ifstream file(log, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Removed so that the folder keeps only seeds; the bytes are already in memory.
    fs::remove(log);
    for (const uint8_t mode : {0, 1}) {
        // Ten bytes stand before the log: mode at 0, type at 1, start at 2 to 5 and end at 6 to 9,
        // both times in the byte order of the host.
        std::string query(10, '\0');
        query[0] = static_cast<char>(mode);
        query[1] = 0x40;
        const uint32_t start = 1699999999;
        // The range takes in the records at 1700000000 and 1700000100 and leaves out the one at
        // 1700000200.
        const uint32_t end = 1700000150;
        std::memcpy(&query[2], &start, 4);
        std::memcpy(&query[6], &end, 4);
        WriteText(folder / ("log-mode" + std::to_string(mode)), query + bytes);
    }
}

EventEntry Event(uint8_t type, uint8_t input, uint32_t start, uint32_t end) {
    EventEntry entry;
    entry.type = type;
    entry.input = input;
    entry.start = start;
    entry.end = end;
    return entry;
}

// Makes a block with a single group. The entries are taken by value and moved on, so a braced list
// can be passed directly.
EventBlock Block(uint16_t fileNo, uint32_t containerOffset, std::vector<EventEntry> entries) {
    EventGroup group;
    group.containerOffset = containerOffset;
    group.entries = std::move(entries);
    EventBlock block;
    block.fileNo = fileNo;
    block.groups.push_back(std::move(group));
    return block;
}

void EventFileSeeds(const fs::path& folder) {
    // Both seeds hold the same names and events and differ only in the header layout.
    for (const bool newDevice : {true, false}) {
        EventFile file;
        file.newDevice = newDevice;
        file.names = {"door", "\xC3\xC5"};
        file.blocks.push_back(
            Block(1, 0, {Event(1, 0, 1700000000, 1700000030), Event(2, 1, 1700000040, 1700000050)}));
        file.blocks.push_back(Block(2, 4096, {Event(3, 2, 1700000100, 1700000160)}));
        file.padLastBlock = false;
        WriteText(folder / (newDevice ? "new-device" : "old-device"), file.Bytes());
    }
}

// The text before the slash is the folder, the rest the file name. The second seed has a month
// without its zero and crosses midnight; in the third, "x" is no date, so only the client-download
// parser can accept it.
void NameSeeds(const fs::path& folder) {
    const char* const names[] = {"2023-05-12/01_101500_102000_A1C3_x.krd",
                                 "2023-5-12/ch03_235800_000200_A1C_x.krd",
                                 "x/X_20230512_101500_20230513_000200_chn02.krd",
                                 "2023-05-12/X_20230512_101500_20230512_102000_1.krd"};
    int i = 0;
    for (const char* name : names) WriteText(folder / ("name" + std::to_string(i++)), name);
}

}  // namespace

// Returns 0 once the seeds are written, and 2 for a wrong number of arguments or an unknown kind.
int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string kind = argv[1];
    const fs::path folder = argv[2];
    // Deletes whatever the folder held, even before the kind is looked at, so seeds of an earlier
    // run do not stay. Pass a folder used for nothing else.
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (kind == "device-log") {
        DeviceLogSeeds(folder);
    } else if (kind == "event-file") {
        EventFileSeeds(folder);
    } else if (kind == "names") {
        NameSeeds(folder);
    } else {
        return 2;
    }
    return 0;
}
