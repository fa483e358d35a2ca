// The library opens regular files only, and an open never waits: a pipe named like a recording (nobody
// writing to it) fails the open at once, for reading and for writing, as do a device and a folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "filelib/src/container_copy.h"
#include "filelib/tests/test_support.h"

namespace {

using namespace filelib_test;

// Runs `open` with a time limit; a pipe it is stuck on gets a writer so that the test ends.
template <typename Open>
auto WithinSeconds(const std::filesystem::path& path, Open open) {
    auto result = std::async(std::launch::async, open);
    if (result.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
        ADD_FAILURE() << "the open of " << path << " waited";
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        auto got = result.get();
        if (writer >= 0) ::close(writer);
        if (reader >= 0) ::close(reader);
        return got;
    }
    return result.get();
}

TEST(RegularFilesOnly, PipesDevicesAndFoldersFailTheOpen) {
    const auto fifo = TempDir() / "pipe.krd";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& path : {fifo, std::filesystem::path("/dev/null"), TempDir()}) {
        SCOPED_TRACE(path.string());
        for (const int mode : {0, 1}) {
            FILEHANDLE* h = WithinSeconds(
                path, [&] { return ZV_OpenFile2(path.wstring().c_str(), 0, mode, nullptr, 0); });
            EXPECT_EQ(h, nullptr) << "mode " << mode;
            ZV_CloseFile(h);
        }
        for (const int mode : {0, 2, 3}) {
            Custommp4File* context = WithinSeconds(path, [&] {
                Custommp4File* c = nullptr;
                ZV_Custommp4Open(&c, path.c_str(), mode, 0);
                return c;
            });
            EXPECT_EQ(context, nullptr) << "mode " << mode;
            ZV_Custommp4Close(context);
        }
        const auto copy = TempDir() / "copy.bin";
        EXPECT_EQ(
            WithinSeconds(path, [&] { return zv::krd::custommp4_copy_file(path.c_str(), copy.c_str()); }), 0);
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
