#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "player/base/core/child_processes.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/tests/temp_path.h"
#include "player/base/core/text_convert.h"

extern char** environ;

namespace {

using zv::ChildProcesses;

std::string ReadAll(int fd) {
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(fd);
    return text;
}

TEST(ChildProcesses, EndsOnlyTheChildrenItStartedUnderThatName) {
    ChildProcesses& children = ChildProcesses::Instance();
    // A process of the same name that the registry did not start.
    pid_t stranger = -1;
    char sleepName[] = "sleep";
    char seconds[] = "5";
    char* argv[] = {sleepName, seconds, nullptr};
    ASSERT_EQ(posix_spawnp(&stranger, "sleep", nullptr, nullptr, argv, environ), 0);

    const auto first = children.Start("sleep", {"5"});
    const auto second = children.Start("sleep", {"5"});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(children.CountOfName("sleep"), 2);
    EXPECT_FALSE(children.Wait(*first, 50));  // still running

    EXPECT_EQ(children.EndAllOfName("SLEEP"), 0);  // names match exactly
    EXPECT_EQ(children.EndAllOfName("sleep"), 2);
    for (const auto id : {*first, *second}) {
        const auto exit = children.Wait(id, 1000);
        ASSERT_TRUE(exit);
        EXPECT_TRUE(exit->signalled);
        EXPECT_EQ(exit->code, SIGTERM);
    }
    EXPECT_EQ(children.CountOfName("sleep"), 0);
    EXPECT_FALSE(children.Wait(*first, 0));  // forgotten once waited for

    EXPECT_EQ(::kill(stranger, 0), 0);  // the other process runs on
    ::kill(stranger, SIGKILL);
    ::waitpid(stranger, nullptr, 0);
}

TEST(ChildProcesses, AChildThatIgnoresTheRequestIsEndedAfterTheGrace) {
    ChildProcesses& children = ChildProcesses::Instance();
    int output = -1;
    const auto id = children.Start("sh", {"-c", "trap '' TERM; echo ready; sleep 3"}, &output);
    ASSERT_TRUE(id);
    char ready[6] = {};
    ASSERT_EQ(::read(output, ready, 5), 5);  // the trap is set
    EXPECT_EQ(children.EndAllOfName("sh", 200), 1);
    const auto exit = children.Wait(*id, 1000);
    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->signalled);
    EXPECT_EQ(exit->code, SIGKILL);
    ::close(output);
}

TEST(ChildProcesses, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
    ChildProcesses& children = ChildProcesses::Instance();
    int output = -1;
    const auto id = children.Start("echo", {"a b; rm -rf x", "$HOME", "`id`"}, &output);
    ASSERT_TRUE(id);
    EXPECT_EQ(ReadAll(output), "a b; rm -rf x $HOME `id`\n");
    const auto exit = children.Wait(*id);
    ASSERT_TRUE(exit);
    EXPECT_FALSE(exit->signalled);
    EXPECT_EQ(exit->code, 0);

    const auto failing = children.Start("false", {});
    ASSERT_TRUE(failing);
    EXPECT_EQ(children.Wait(*failing)->code, 1);
    EXPECT_FALSE(children.Start("zv-no-such-program", {}));
    EXPECT_FALSE(children.Start("/nonexistent/ffmpeg", {}));
}

TEST(ChildProcesses, TheProgramFolderComesBeforeThePath) {
    const std::filesystem::path folder = zv::shell::test::TempPath("program");
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "true") << "#!/bin/sh\necho from the program folder\n";
    ::chmod((folder / "true").c_str(), 0755);
    const std::wstring previous = zv::GetProgramFolder();
    zv::SetProgramFolder(StringToWString(folder.string()));

    int output = -1;
    const auto id = ChildProcesses::Instance().Start("true", {}, &output);
    zv::SetProgramFolder(previous);
    ASSERT_TRUE(id);
    EXPECT_EQ(ReadAll(output), "from the program folder\n");
    EXPECT_EQ(ChildProcesses::Instance().Wait(*id)->code, 0);
    std::filesystem::remove_all(folder);
}

}  // namespace
