// Crash reports of a stack overflow: the failure handler runs on the thread's alternate signal stack and
// writes its report, on the main thread and on a thread started after the reports were installed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "player/app/crash_report.h"
#include "player/base/core/tests/temp_path.h"

namespace {

namespace fs = std::filesystem;

volatile bool g_stop = false;

// Recurses until the stack runs out.
int Overflow(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (g_stop) return frame[0];
    return Overflow(depth + 1) + frame[0];
}

// The report a child that overflows its stack (on the main thread or on a thread of its own) leaves in the
// log folder; the child must end by SIGSEGV.
std::string ReportOfOverflow(const fs::path& log, bool onThread) {
    fs::remove_all(log);
    fs::create_directories(log);
    const pid_t child = ::fork();
    if (child == 0) {
        zv::InstallCrashReport(log.string() + "/");
        if (onThread) {
            std::thread([] { Overflow(0); }).join();
        } else {
            Overflow(0);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
    std::string report;
    for (const auto& entry : fs::directory_iterator(log)) {
        std::ifstream file(entry.path(), std::ios::binary);
        report += std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return report;
}

TEST(CrashReport, AStackOverflowIsReportedOnTheMainThreadAndOnALaterThread) {
    const fs::path log = zv::shell::test::TempPath("crash-log");
    for (const bool onThread : {false, true}) {
        SCOPED_TRACE(onThread ? "thread" : "main thread");
        const std::string report = ReportOfOverflow(log, onThread);
        EXPECT_NE(report.find("SIGSEGV"), std::string::npos) << report;
    }
    fs::remove_all(log);
}

}  // namespace
