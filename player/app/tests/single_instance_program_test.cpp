// Two real QAROPlayer processes: a later start hands its recording to the first one and ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "player/base/core/tests/temp_path.h"
#include "player/shell/core/single_instance.h"

namespace {

namespace fs = std::filesystem;
using zv::shell::test::TempPath;

// A program folder of its own with the program, its libraries, skins and texts (the log level at 1, so the
// page's "play" line reaches the debug channel).
class ProgramCopy : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        const fs::path bin = fs::path(std::getenv("ZV_BUILD_DIR")) / "bin";
        folder_ = TempPath("program");
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "Language");
        for (const char* file : {"QAROPlayer", "libZVFileLibR.so", "libzvgpu.so", "libZVSearchFileLib.so"})
            fs::copy(bin / file, folder_ / file);
        fs::copy(bin / "SKin", folder_ / "SKin", fs::copy_options::recursive);
        const std::string texts =
            "iconv -f UTF-16 -t UTF-8 " + (bin / "Language" / "SvrLanguage.ini").string() +
            " | sed 's/^Debug=2/Debug=1/' > " + (folder_ / "Language/SvrLanguage.ini").string();
        ASSERT_EQ(std::system(texts.c_str()), 0);
    }
    void TearDown() override {
        if (first_ > 0) End(first_);
        fs::remove_all(folder_);
    }

    // Starts the program with the argument; its standard error goes into the file.
    pid_t Start(const std::string& argument, const fs::path& errors) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("ZV_DEBUG_OUTPUT", "1", 1);
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
            if (!std::freopen(errors.c_str(), "w", stderr)) ::_exit(127);
            const std::string program = (folder_ / "QAROPlayer").string();
            if (argument.empty()) {
                ::execl(program.c_str(), program.c_str(), nullptr);
            } else {
                ::execl(program.c_str(), program.c_str(), argument.c_str(), nullptr);
            }
            ::_exit(127);
        }
        return pid;
    }
    static int Wait(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static void End(pid_t pid) {
        ::kill(pid, SIGTERM);
        Wait(pid);
    }
    static std::string Read(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    static bool WaitFor(const std::function<bool()>& done, int ms = 8000) {
        for (int waited = 0; waited < ms; waited += 50) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return done();
    }

    fs::path folder_;
    pid_t first_ = -1;
};

TEST_F(ProgramCopy, LaterStartHandsItsRecordingToTheFirst) {
    const fs::path firstErrors = folder_ / "first.err";
    first_ = Start("", firstErrors);
    ASSERT_TRUE(WaitFor([&] { return Read(firstErrors).find("started in") != std::string::npos; }));

    const std::string recording = "/media/" + std::string(600, 'r') + "/yom00001.krd";
    EXPECT_EQ(Wait(Start(recording, folder_ / "second.err")), 0);
    EXPECT_TRUE(WaitFor([&] { return Read(firstErrors).find("play " + recording) != std::string::npos; }));

    EXPECT_EQ(Wait(Start("/media/movie.mp4", folder_ / "third.err")), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // more than two hand-off timer turns
    EXPECT_EQ(Read(firstErrors).find("movie.mp4"), std::string::npos);

    // A crash leaves its report in the log folder, and the lock goes with the process.
    ::kill(first_, SIGSEGV);
    Wait(first_);
    first_ = -1;
    std::string report;
    for (const auto& entry : fs::directory_iterator(folder_ / "log"))
        if (entry.path().filename().string().starts_with("crash-")) report = Read(entry.path());
    EXPECT_NE(report.find("SIGSEGV"), std::string::npos);
    zv::InstanceLock lock;
    EXPECT_EQ(lock.Acquire((folder_ / "QAROPlayer.dat").string(), nullptr),
              zv::InstanceLock::Result::kAcquired);
}

// A signal of the system's close saves what the close button saves: keys the settings file lacked appear.
TEST_F(ProgramCopy, PlaysItsOwnCommandLineFileAndEndsInOrderOnTermSignal) {
    fs::create_directories(folder_ / "Congfig");
    std::ofstream(folder_ / "Congfig/SysTemConfig.ini") << "[CONFIG]\r\nVoice=18\r\n";
    const fs::path errors = folder_ / "first.err";
    first_ = Start("/media/first.krd", errors);
    ASSERT_TRUE(WaitFor([&] { return Read(errors).find("play /media/first.krd") != std::string::npos; }));
    ::kill(first_, SIGTERM);
    EXPECT_EQ(Wait(first_), 0);
    first_ = -1;
    EXPECT_NE(Read(errors).find("main:ended"), std::string::npos);
    std::string settings = Read(folder_ / "Congfig/SysTemConfig.ini");  // UTF-16LE of ASCII lines
    std::erase(settings, '\0');
    for (const char* line : {"Voice=18\r\n", "MEDIAINFO=", "SEARCHTIMETYPE=", "BKECONVERTTYPE="})
        EXPECT_NE(settings.find(line), std::string::npos) << line;
    for (const auto& entry : fs::directory_iterator(folder_ / "log"))
        EXPECT_FALSE(entry.path().filename().string().starts_with("crash-")) << entry.path();
}

TEST_F(ProgramCopy, FolderInTheLockFilesPlaceIsReported) {
    fs::create_directories(folder_ / "QAROPlayer.dat");
    const fs::path errors = folder_ / "blocked.err";
    first_ = Start("", errors);
    // The program says why and shows a box instead of ending silently.
    EXPECT_TRUE(WaitFor([&] { return Read(errors).find("QAROPlayer.dat") != std::string::npos; }));
}

}  // namespace
