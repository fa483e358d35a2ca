#pragma once
// Helpers of the container library's tests: fixture paths, temporary files, reading a whole
// container through the exports.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "filelib/include/zv_file_lib.h"
#include "filelib/tests/fixture_maker/krd_fixture.h"

namespace filelib_test {

struct Closer {
    void operator()(FILEHANDLE* h) const { ZV_CloseFile(h); }
};
using Handle = std::unique_ptr<FILEHANDLE, Closer>;

struct ContextCloser {
    void operator()(Custommp4File* f) const { ZV_Custommp4Close(f); }
};
using Context = std::unique_ptr<Custommp4File, ContextCloser>;

// ZV_FileReadOneMediaFrame2 with its outputs kept.
struct FrameReader {
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kZvFrameBufferSize);
    int time = 0;
    uint64_t pts = 0;
    int duration = 0;
    char bkey = 0;
    char kind = 0;
    int Next(FILEHANDLE* handle) {
        return ZV_FileReadOneMediaFrame2(handle, buffer.data(), &time, &pts, &duration, &bkey, &kind);
    }
};

std::filesystem::path FixtureDir();
std::filesystem::path TempDir();  // one empty folder per test
std::filesystem::path WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
FILEHANDLE* Open(const std::filesystem::path& path, uint32_t offset = 0, const uint8_t* key = nullptr,
                 int key_length = 0);
// The manifest the fixture maker wrote for fixture `name` ("multi.bin.<k>" for a container of multi.bin).
std::vector<krdfix::Row> Manifest(const std::string& name);
// The containers of multi.bin, back to back: (offset, start time) of each.
std::vector<std::pair<uint32_t, uint32_t>> MultiContainers();
// The fixture maker's parse of a container the library wrote; each broken rule fails the test.
krdfix::Parsed ParseWritten(const std::filesystem::path& path);

struct Got {
    krdfix::Kind kind;
    int time;
    uint8_t bkey;
    uint64_t pts;
    int length;
    uint64_t hash;
    std::vector<uint8_t> bytes;
};

struct ReadAll {
    std::vector<Got> records;
    int last = 0;  // the result that ended the loop
};

// Reads with ZV_FileReadOneMediaFrame2 until a result below 1 (at most `limit` records).
ReadAll ReadEverything(FILEHANDLE* handle, size_t limit = 100000);

// Compares what was read with a manifest (kind, time, bkey, length, hash; pts of video frames).
void ExpectMatches(const std::vector<Got>& got, const std::vector<krdfix::Row>& rows);

krdfix::Record Video(uint32_t time, uint8_t bkey, size_t size, uint8_t fill = 0x11);
krdfix::Record Audio(uint32_t time, size_t size, uint8_t fill = 0x22);
krdfix::Record Attach(uint32_t time, size_t size, uint8_t fill = 0x33);

}  // namespace filelib_test
