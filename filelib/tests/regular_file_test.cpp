// The library opens regular files only, and an open never waits: a pipe named like a recording (nobody
// writing to it) fails the open at once, for reading and for writing, as do a device and a folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "filelib/src/container_copy.h"
#include "filelib/tests/test_support.h"
#include "testing/pipe_without_writer.h"

namespace {

using namespace filelib_test;

// What `open` gives, which must come back without the pipe ever having a writer.
template <typename Open>
auto WithoutWaiting(const std::filesystem::path& path, Open open) {
    decltype(open()) got{};
    EXPECT_TRUE(zv::test::ReturnsWithoutWriter(path, [&] { got = open(); }))
        << "the open of " << path << " waited";
    return got;
}

TEST(RegularFilesOnly, PipesDevicesAndFoldersFailTheOpen) {
    const auto fifo = TempDir() / "pipe.krd";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& path : {fifo, std::filesystem::path("/dev/null"), TempDir()}) {
        SCOPED_TRACE(path.string());
        for (const int mode : {0, 1}) {
            FILEHANDLE* h = WithoutWaiting(
                path, [&] { return ZV_OpenFile2(path.wstring().c_str(), 0, mode, nullptr, 0); });
            EXPECT_EQ(h, nullptr) << "mode " << mode;
            ZV_CloseFile(h);
        }
        for (const int mode : {0, 2, 3}) {
            Custommp4File* context = WithoutWaiting(path, [&] {
                Custommp4File* c = nullptr;
                ZV_Custommp4Open(&c, path.c_str(), mode, 0);
                return c;
            });
            EXPECT_EQ(context, nullptr) << "mode " << mode;
            ZV_Custommp4Close(context);
        }
        const auto copy = TempDir() / "copy.bin";
        EXPECT_EQ(
            WithoutWaiting(path, [&] { return zv::krd::custommp4_copy_file(path.c_str(), copy.c_str()); }),
            0);
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST(RegularFilesOnly, ARegularFileIsOpenedAndAnOldOneOverwrittenWhole) {
    const auto fresh = TempDir() / "fresh.krd";
    const auto old = WriteBytes("old.krd", std::vector<uint8_t>(100000, 0xEE));
    for (const auto& path : {fresh, old})
        ZV_CloseFile(ZV_OpenFile2(path.wstring().c_str(), 0, 1, nullptr, 0));
    EXPECT_EQ(ReadBytes(old), ReadBytes(fresh));  // an empty container, nothing left of the old bytes
    Handle r(Open(old));
    EXPECT_NE(r, nullptr);
}

}  // namespace
