/*
 * Supplies the tests with input files and with a common way to judge what the library reads. A
 * test takes a fixture, or builds records and stores them through WriteBytes, opens the file,
 * drains it with ReadEverything and hands the result to ExpectMatches together with the manifest
 * rows. Records are compared by hash, so a manifest needs no payload bytes. The temporary folder
 * is tied to the running test and remembered between calls, so the helpers that use it work only
 * inside a test.
 */
#include "filelib/tests/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace filelib_test {

std::filesystem::path FixtureDir() {
    // Without the variable the fixtures are looked up below the working directory.
    const char* build = std::getenv("ZV_BUILD_DIR");
    return std::filesystem::path(build != nullptr ? build : ".") / "fixtures" / "filelib";
}

std::filesystem::path TempDir() {
    // The test info is null outside a running test, so this can't be called from static
    // initialisers or global set-up.
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "filelib" /
                                (std::string(info->test_suite_name()) + "." + info->name());
    // Remembers the folder of the last call, so files written earlier in the same test survive
    // later calls. It is changed without a lock; call this from the test's main thread.
    static std::filesystem::path current;
    if (dir != current) {  // emptied once at each test's first call
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        current = dir;
    }
    return dir;
}

std::filesystem::path WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = TempDir() / name;
    // Opening truncates, so a name used twice in one test holds only the later bytes. The stream
    // is closed on return, before the caller can open the path.
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    // Stream buffer iterators keep whitespace bytes, and the empty braces stand for the end
    // iterator. A file that can't be opened gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

FILEHANDLE* Open(const std::filesystem::path& path, uint32_t offset, const uint8_t* key, int key_length) {
    return ZV_OpenFile2(path.wstring().c_str(), offset, 0, key, key_length);
}

std::vector<krdfix::Row> Manifest(const std::string& name) {
    return krdfix::ReadManifest((FixtureDir() / (name + ".manifest")).string());
}

std::vector<std::pair<uint32_t, uint32_t>> MultiContainers() {
    // A missing list gives an empty vector, which is why the tests assert the size before they
    // index it.
    std::ifstream in(FixtureDir() / "multi.bin.offsets");
    std::vector<std::pair<uint32_t, uint32_t>> containers;
    uint32_t offset = 0;
    uint32_t start = 0;
    while (in >> offset >> start) containers.emplace_back(offset, start);
    return containers;
}

krdfix::Parsed ParseWritten(const std::filesystem::path& path) {
    krdfix::Parsed p = krdfix::Parse(ReadBytes(path));
    // These failures are not fatal, so the caller still gets the parse and can go on checking.
    for (const std::string& e : p.errors) ADD_FAILURE() << e;
    return p;
}

ReadAll ReadEverything(FILEHANDLE* handle, size_t limit) {
    ReadAll all;
    std::vector<uint8_t> buffer(kZvFrameBufferSize);
    // Lives outside the loop because a non-video record must leave it as it was; such a record is
    // therefore stored with the pts of the video frame before it.
    uint64_t pts = 0;
    while (all.records.size() < limit) {
        int time = 0;
        int duration = 0;
        char bkey = 0;
        char kind = 0;
        const uint64_t ptsBefore = pts;
        const int n = ZV_FileReadOneMediaFrame2(handle, buffer.data(), &time, &pts, &duration, &bkey, &kind);
        // The result is kept before the loop tests it, so callers can tell an end (0) from a
        // failure (-1). If `limit` ends the loop instead, `last` is the length of the last record.
        all.last = n;
        if (n < 1) break;
        EXPECT_EQ(duration, 40);
        if (kind != 0) {
            EXPECT_EQ(pts, ptsBefore) << "pts changed by a non-video record";
        }
        Got g{static_cast<krdfix::Kind>(kind),
              time,
              static_cast<uint8_t>(bkey),
              pts,
              n,
              krdfix::Fnv1a(buffer.data(), static_cast<size_t>(n)),
              {}};
        g.bytes.assign(buffer.begin(), buffer.begin() + n);
        all.records.push_back(std::move(g));
    }
    return all;
}

void ExpectMatches(const std::vector<Got>& got, const std::vector<krdfix::Row>& rows) {
    // A fatal assertion leaves only this function; the calling test goes on.
    ASSERT_EQ(got.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(got[i].kind, rows[i].kind);
        EXPECT_EQ(static_cast<uint32_t>(got[i].time), rows[i].time);
        EXPECT_EQ(got[i].bkey, rows[i].bkey);
        EXPECT_EQ(static_cast<uint32_t>(got[i].length), rows[i].length);
        EXPECT_EQ(got[i].hash, rows[i].hash);
        if (rows[i].kind == krdfix::kVideo) {
            EXPECT_EQ(got[i].pts, rows[i].pts);
        }
        // HasFailure covers the whole test, so after an earlier failure the comparison ends with
        // record 0.
        if (testing::Test::HasFailure()) return;
    }
}

namespace {
krdfix::Record Make(krdfix::Kind kind, uint32_t time, uint8_t bkey, size_t size, uint8_t fill) {
    krdfix::Record r;
    r.kind = kind;
    r.time = time;
    r.bkey = bkey;
    // The offset keeps pts and time apart: a frame at 5080 gets 1005080, so a reader that mixes
    // them up is caught.
    r.pts = kind == krdfix::kVideo ? 1000000ull + time : 0;
    r.data.assign(size, fill);
    if (kind == krdfix::kVideo && size >= 5) r.data[3] = 1;  // a start code's shape
    // The low byte of the time makes records of equal size and fill differ in their hash: 5080
    // ends in 216. Times that are a multiple of 256 apart share the byte.
    if (size > 0) r.data[size - 1] = static_cast<uint8_t>(time);
    return r;
}
}  // namespace

krdfix::Record Video(uint32_t time, uint8_t bkey, size_t size, uint8_t fill) {
    krdfix::Record r = Make(krdfix::kVideo, time, bkey, size, 0);
    // The body stays zero and byte 4 alone carries the fill. Sizes up to 5 are left out because
    // byte 4 would be missing or be the last byte, which holds the time.
    if (size > 5) r.data[4] = fill;
    return r;
}
krdfix::Record Audio(uint32_t time, size_t size, uint8_t fill) {
    return Make(krdfix::kAudio, time, 0, size, fill);
}
krdfix::Record Attach(uint32_t time, size_t size, uint8_t fill) {
    return Make(krdfix::kAttach, time, 0, size, fill);
}

}  // namespace filelib_test
