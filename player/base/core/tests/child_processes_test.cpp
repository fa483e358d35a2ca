/*
 * Runs real programs such as sleep, sh and echo through the child registry and through RunChild,
 * and checks how they are found, ended and reported. The registry is one instance shared by these
 * tests, so each test waits for or ends its children; a leftover would spoil later counts by name.
 * Helper processes are known by the id their shell prints, and signal 0 or /proc shows whether
 * they still run.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#include "player/base/core/child_process_run.h"
#include "player/base/core/child_processes.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/tests/temp_path.h"
#include "player/base/core/text_convert.h"
#include "testing/wait_until.h"

extern char** environ;

namespace {

using zv::ChildProcesses;

std::string ReadAll(int fd) {
    std::string text;
    char buffer[256];
    // Ends when each writer has closed the pipe, so a grandchild that kept it open would hold this
    // up.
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

    const auto first = children.Start(zv::ChildTag::kProbe, "sleep", {"5"});
    const auto second = children.Start(zv::ChildTag::kProbe, "sleep", {"5"});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(children.CountOfName("sleep"), 2);
    // Nothing comes back when the 50 ms pass first, and the child stays registered for the calls
    // below.
    EXPECT_FALSE(children.Wait(*first, 50));  // still running

    EXPECT_EQ(children.EndAllOfName("SLEEP"), 0);  // names match exactly
    EXPECT_EQ(children.EndAllOfName("sleep"), 2);
    for (const auto id : {*first, *second}) {
        const auto exit = children.Wait(id, 1000);
        ASSERT_TRUE(exit);
        EXPECT_TRUE(exit->signalled);
        // sleep does not handle SIGTERM, so the code is the signal number rather than an exit
        // status.
        EXPECT_EQ(exit->code, SIGTERM);
    }
    EXPECT_EQ(children.CountOfName("sleep"), 0);
    EXPECT_FALSE(children.Wait(*first, 0));  // forgotten once waited for

    // Signal 0 delivers nothing and just tests that the process exists.
    EXPECT_EQ(::kill(stranger, 0), 0);  // the other process runs on
    ::kill(stranger, SIGKILL);
    ::waitpid(stranger, nullptr, 0);
}

TEST(ChildProcesses, AChildThatIgnoresTheRequestIsEndedAfterTheGrace) {
    ChildProcesses& children = ChildProcesses::Instance();
    int output = -1;
    const auto id =
        children.Start(zv::ChildTag::kProbe, "sh", {"-c", "trap '' TERM; echo ready; sleep 3"}, &output);
    ASSERT_TRUE(id);
    char ready[6] = {};
    // Without this handshake SIGTERM could arrive before the trap and end the shell with the wrong
    // signal.
    ASSERT_EQ(::read(output, ready, 5), 5);  // the trap is set
    // The grace of 200 ms is well below the shell's 3 s sleep, so the end comes from the kill that
    // follows it.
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
    const auto id = children.Start(zv::ChildTag::kProbe, "echo", {"a b; rm -rf x", "$HOME", "`id`"}, &output);
    ASSERT_TRUE(id);
    // A shell would have split at the semicolon and expanded $HOME and `id`; echo joins its three
    // arguments with spaces.
    EXPECT_EQ(ReadAll(output), "a b; rm -rf x $HOME `id`\n");
    const auto exit = children.Wait(*id);
    ASSERT_TRUE(exit);
    EXPECT_FALSE(exit->signalled);
    EXPECT_EQ(exit->code, 0);

    const auto failing = children.Start(zv::ChildTag::kProbe, "false", {});
    ASSERT_TRUE(failing);
    EXPECT_EQ(children.Wait(*failing)->code, 1);
    EXPECT_FALSE(children.Start(zv::ChildTag::kProbe, "zv-no-such-program", {}));
    EXPECT_FALSE(children.Start(zv::ChildTag::kProbe, "/nonexistent/ffmpeg", {}));
}

TEST(ChildProcesses, TheProgramFolderComesBeforeThePath) {
    const std::filesystem::path folder = zv::shell::test::TempPath("program");
    std::filesystem::create_directories(folder);
    // Named like a system program that prints nothing, so the text expected below can come from
    // this script alone.
    std::ofstream(folder / "true") << "#!/bin/sh\necho from the program folder\n";
    ::chmod((folder / "true").c_str(), 0755);
    const std::wstring previous = zv::GetProgramFolder();
    zv::SetProgramFolder(StringToWString(folder.string()));

    int output = -1;
    const auto id = ChildProcesses::Instance().Start(zv::ChildTag::kProbe, "true", {}, &output);
    // Put back before the first assertion, since a failed ASSERT leaves the test and the folder
    // would stay changed for later ones.
    zv::SetProgramFolder(previous);
    ASSERT_TRUE(id);
    EXPECT_EQ(ReadAll(output), "from the program folder\n");
    EXPECT_EQ(ChildProcesses::Instance().Wait(*id)->code, 0);
    std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// Waits for the process to be gone (or a zombie that whoever adopted it has not reaped yet).
bool Gone(pid_t pid) {
    return zv::test::WaitUntil([pid] {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return true;
        // The name in parentheses may itself hold a parenthesis, so the state letter is looked for
        // after the last one.
        const size_t state = line.rfind(')');
        return state != std::string::npos && line.compare(state, 3, ") Z") == 0;
    });
}

// Starts a shell under the tag that starts a sleep of its own and tells its process id.
std::pair<zv::ChildProcesses::Id, pid_t> StartWithHelper(zv::ChildTag tag) {
    int output = -1;
    // $! is the id of the background sleep; wait keeps the shell alive so that both are there to
    // be ended.
    const auto id = ChildProcesses::Instance().Start(tag, "sh", {"-c", "sleep 30 & echo $!; wait"}, &output);
    EXPECT_TRUE(id);
    char line[32] = {};
    // One read suffices for the short line; reading to the end would last until the sleep closes
    // its copy of the pipe.
    EXPECT_GT(::read(output, line, sizeof line - 1), 0);
    ::close(output);
    return {id.value_or(0), static_cast<pid_t>(std::atoi(line))};
}

TEST(ChildProcesses, EndsReachTheWholeGroupAndSpareOtherTags) {
    ChildProcesses& children = ChildProcesses::Instance();
    const auto [cut, cutHelper] = StartWithHelper(zv::ChildTag::kCut);
    const auto [backup, backupHelper] = StartWithHelper(zv::ChildTag::kBackup);
    EXPECT_EQ(children.CountOfTag(zv::ChildTag::kCut), 1);

    EXPECT_EQ(children.EndAllOfTag(zv::ChildTag::kCut, 50), 1);
    EXPECT_TRUE(children.Wait(cut, 1000));
    EXPECT_TRUE(Gone(cutHelper)) << "the helper of the ended child runs on";
    EXPECT_EQ(::kill(backupHelper, 0), 0) << "a child of another tag was reached";

    EXPECT_TRUE(children.End(backup, 50));
    EXPECT_FALSE(children.End(backup, 50));  // ended and forgotten
    EXPECT_TRUE(Gone(backupHelper));
}

TEST(RunChild, TellsHowTheChildEnded) {
    using Kind = zv::ChildOutcome::Kind;
    // code is the exit status, or -1 for a child that was ended by a signal, timed out or was
    // cancelled.
    struct Case {
        const char* script;
        std::chrono::milliseconds limit;
        bool stop;
        Kind kind;
        int code;
    } const cases[] = {
        {"exit 0", std::chrono::seconds(5), false, Kind::kExited, 0},
        {"exit 3", std::chrono::seconds(5), false, Kind::kExited, 3},
        {"kill -9 $$", std::chrono::seconds(5), false, Kind::kExited, -1},
        {"sleep 30", std::chrono::milliseconds(150), false, Kind::kTimedOut, -1},
        {"sleep 30 & wait", std::chrono::seconds(30), true, Kind::kCancelled, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        zv::ChildRun run;
        run.program = "sh";
        run.args = {"-c", c.script};
        run.limit = c.limit;
        std::chrono::steady_clock::time_point stopAt{};
        int ticks = 0;
        run.onTick = [&](std::chrono::milliseconds) {
            // The stop falls on the second tick, when the child is already running; a default
            // stopAt means not stopped.
            if (++ticks == 2 && c.stop) stopAt = std::chrono::steady_clock::now();
        };
        run.stopped = [&] { return stopAt != std::chrono::steady_clock::time_point{}; };
        const zv::ChildOutcome outcome = zv::RunChild(run);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.code, c.code);
        // Woken by the stop, not by the child's 30 s.
        if (c.stop) {
            EXPECT_LT(std::chrono::steady_clock::now() - stopAt, std::chrono::seconds(10));
        }
    }
    // RunChild must leave no registered child behind, however the run ended.
    EXPECT_EQ(ChildProcesses::Instance().CountOfName("sh"), 0);

    zv::ChildRun missing;
    missing.program = "zv-no-such-program";
    EXPECT_EQ(zv::RunChild(missing).kind, Kind::kNotStarted);
}

TEST(RunChild, DrainsALargeOutputWhileTheChildRuns) {
    zv::ChildRun run;
    run.program = "sh";
    // 1 MiB is more than a pipe holds by default, so the child would block if nothing read along.
    // It goes to stderr and the last line to stdout; both reach onOutput.
    run.args = {"-c", "head -c 1048576 /dev/zero >&2; echo end"};
    size_t bytes = 0;
    std::string tail;
    run.onOutput = [&](std::string_view text) {
        bytes += text.size();
        tail = std::string(text.substr(text.size() > 4 ? text.size() - 4 : 0));
    };
    EXPECT_TRUE(zv::RunChild(run).Succeeded());
    EXPECT_EQ(bytes, 1048576u + 4u);
    EXPECT_EQ(tail, "end\n");
}

}  // namespace
