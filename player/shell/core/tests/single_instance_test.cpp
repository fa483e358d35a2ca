// The instance lock and the hand-off block between two instances.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "player/base/core/tests/temp_path.h"
#include "player/base/core/text_convert.h"
#include "player/shell/core/single_instance.h"

namespace {

using zv::shell::test::TempPath;

// Three outcomes must stay apart: a free file gives kAcquired, a file locked by another process
// gives kHeldByAnother, and a path that cannot serve as a lock file gives kFailed.
TEST(InstanceLock, OnlyAnotherHolderMeansAnotherInstance) {
    const std::filesystem::path path = TempPath("QAROPlayer.dat");
    std::filesystem::remove_all(path);
    zv::InstanceLock first;
    std::string error;
    ASSERT_EQ(first.Acquire(path.string(), &error), zv::InstanceLock::Result::kAcquired);
    // flock locks belong to the open file: another process sees it held.
    const pid_t child = ::fork();
    // The child leaves through _exit, so it runs none of the parent's remaining test code or exit
    // handlers; its exit status, 0 or 1, is the only result it hands back.
    if (child == 0) {
        zv::InstanceLock second;
        ::_exit(second.Acquire(path.string(), nullptr) == zv::InstanceLock::Result::kHeldByAnother ? 0 : 1);
    }
    int status = 0;
    // Without this check a failed wait would leave status at 0, which reads as success.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // A folder stands where the lock file belongs. That must not pass for a running instance, and
    // the error text has to name the path.
    const std::filesystem::path folder = TempPath("lock-folder");
    std::filesystem::create_directories(folder);
    zv::InstanceLock blocked;
    EXPECT_EQ(blocked.Acquire(folder.string(), &error), zv::InstanceLock::Result::kFailed);
    EXPECT_NE(error.find(folder.string()), std::string::npos);
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(path);
}

TEST(SharedMemoryBlock, CarriesOnePathFromAnotherProcessOnce) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // block.
    const std::string name = "zv-test-" + std::to_string(::getpid());
    zv::SharedMemoryBlock first(name);
    ASSERT_TRUE(first.Create());
    first.Clear();
    // 615 bytes in all, with one three-byte UTF-8 character, so the text must come through byte
    // for byte and not only as short ASCII.
    const std::string path = "/media/\xE8\xBD\xA6/" + std::string(600, 'x') + ".krd";
    const pid_t child = ::fork();
    if (child == 0) {
        // The child opens the block by name with an object of its own, as a second instance would;
        // Create has to succeed on a block that already exists.
        zv::SharedMemoryBlock second(name);
        ::_exit(second.Create() && second.Write(path) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(first.Take(), path);
    EXPECT_EQ(first.Take(), "");  // taken once

    // One byte over the limit is refused outright, not cut short. The next text is accepted, and
    // Clear drops it before it is taken.
    EXPECT_FALSE(first.Write(std::string(zv::SharedMemoryBlock::kMaxTextBytes + 1, 'y')));
    EXPECT_TRUE(first.Write("a.krd"));
    first.Clear();
    EXPECT_EQ(first.Take(), "");
    first.Unlink();
}

// Two program folders share the block: each text reaches the instance of its own folder only, and neither
// the other instance's take nor its start-up clearing loses it.
TEST(SharedMemoryBlock, ATextIsTakenOnlyByTheInstanceOfItsProgramFolder) {
    const std::string name = "zv-test-owner-" + std::to_string(::getpid());
    const std::filesystem::path folderA = TempPath("folder-a");
    const std::filesystem::path folderB = TempPath("folder-b");
    std::filesystem::create_directories(folderA);
    std::filesystem::create_directories(folderB);
    const std::string ownerA = zv::ProgramFolderIdentity(folderA.string());
    const std::string ownerB = zv::ProgramFolderIdentity(folderB.string());
    ASSERT_NE(ownerA, ownerB);
    EXPECT_EQ(zv::ProgramFolderIdentity(folderA.string() + "/."), ownerA);  // however the folder is named

    zv::SharedMemoryBlock a(name);
    zv::SharedMemoryBlock b(name);
    a.SetOwner(ownerA);
    b.SetOwner(ownerB);
    ASSERT_TRUE(a.Create() && b.Create());
    // This stands for a second start from folder A: it shares the owner, not the object, with the
    // instance that is to take the text.
    zv::SharedMemoryBlock laterOfA(name);
    laterOfA.SetOwner(ownerA);
    ASSERT_TRUE(laterOfA.Create());
    ASSERT_TRUE(laterOfA.Write("/media/for-a.krd"));
    EXPECT_EQ(b.Take(), "");
    b.Clear();
    EXPECT_EQ(a.Take(), "/media/for-a.krd");
    EXPECT_EQ(a.Take(), "");
    a.Unlink();
    std::filesystem::remove_all(folderA);
    std::filesystem::remove_all(folderB);
}

// The .krds case shows that a marker need not end the path, and the .KRD case that letter case
// counts.
TEST(HandOffPath, NeedsOneOfTheRecordingMarkers) {
    const struct {
        const wchar_t* path;
        bool handed;
    } cases[] = {
        {L"/d/yom00001.krd", true}, {L"/d/fc00001.rpo", true}, {L"/d/a.grec", true}, {L"/d/a.krds", true},
        {L"/d/A.KRD", false},       {L"/d/movie.mp4", false},  {L"", false}};
    for (const auto& c : cases) EXPECT_EQ(zv::IsHandOffPath(c.path), c.handed) << WStringToString(c.path);
}

}  // namespace
