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
#include "testing/wait_until.h"

namespace {

namespace fs = std::filesystem;
using zv::shell::test::TempPath;

// A program folder of its own with the program, its libraries, skins and texts (the log level at 1, so the
// page's "play" line reaches the debug channel).
class ProgramCopy : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        folder_ = TempPath("program");
        MakeProgramFolder(folder_);
    }
    void TearDown() override {
        if (first_ > 0) End(first_);
        fs::remove_all(folder_);
    }

    static void MakeProgramFolder(const fs::path& folder) {
        const fs::path bin = fs::path(std::getenv("ZV_BUILD_DIR")) / "bin";
        fs::remove_all(folder);
        fs::create_directories(folder / "Language");
        for (const char* file : {"QAROPlayer", "libZVFileLibR.so", "libzvgpu.so", "libZVSearchFileLib.so"})
            fs::copy(bin / file, folder / file);
        fs::copy(bin / "SKin", folder / "SKin", fs::copy_options::recursive);
        const std::string texts =
            "iconv -f UTF-16 -t UTF-8 " + (bin / "Language" / "SvrLanguage.ini").string() +
            " | sed 's/^Debug=2/Debug=1/' > " + (folder / "Language/SvrLanguage.ini").string();
        ASSERT_EQ(std::system(texts.c_str()), 0);
    }

    // Starts the program with the argument; its standard error goes into the file.
    pid_t Start(const std::string& argument, const fs::path& errors) {
        return StartIn(folder_, argument, errors);
    }
    static pid_t StartIn(const fs::path& folder, const std::string& argument, const fs::path& errors) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("ZV_DEBUG_OUTPUT", "1", 1);
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
            if (!std::freopen(errors.c_str(), "w", stderr)) ::_exit(127);
            const std::string program = (folder / "QAROPlayer").string();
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

    fs::path folder_;
    pid_t first_ = -1;
};

TEST_F(ProgramCopy, LaterStartHandsItsRecordingToTheFirst) {
    const fs::path firstErrors = folder_ / "first.err";
    first_ = Start("", firstErrors);
    ASSERT_TRUE(
        zv::test::WaitUntil([&] { return Read(firstErrors).find("started in") != std::string::npos; }));

    const std::string recording = "/media/" + std::string(600, 'r') + "/yom00001.krd";
    EXPECT_EQ(Wait(Start(recording, folder_ / "second.err")), 0);
    EXPECT_TRUE(zv::test::WaitUntil(
        [&] { return Read(firstErrors).find("play " + recording) != std::string::npos; }));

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

// The hand-off block is one for the machine, the lock one per program folder: a second start of each of two
// program folders plays in the program of its own folder, and a path the block can't hold is refused aloud.
TEST_F(ProgramCopy, EachProgramFolderHandsItsRecordingToItsOwnProgram) {
    const fs::path other = TempPath("other-program");
    MakeProgramFolder(other);
    const fs::path firstErrors = folder_ / "first.err";
    const fs::path otherErrors = other / "first.err";
    first_ = Start("", firstErrors);
    const pid_t otherFirst = StartIn(other, "", otherErrors);
    ASSERT_TRUE(
        zv::test::WaitUntil([&] { return Read(firstErrors).find("started in") != std::string::npos; }));
    ASSERT_TRUE(
        zv::test::WaitUntil([&] { return Read(otherErrors).find("started in") != std::string::npos; }));

    EXPECT_EQ(Wait(Start("/media/for-first.krd", folder_ / "second.err")), 0);
    EXPECT_TRUE(zv::test::WaitUntil(
        [&] { return Read(firstErrors).find("play /media/for-first.krd") != std::string::npos; }));
    EXPECT_EQ(Wait(StartIn(other, "/media/for-other.krd", other / "second.err")), 0);
    EXPECT_TRUE(zv::test::WaitUntil(
        [&] { return Read(otherErrors).find("play /media/for-other.krd") != std::string::npos; }));
    EXPECT_EQ(Read(firstErrors).find("for-other"), std::string::npos);
    EXPECT_EQ(Read(otherErrors).find("for-first"), std::string::npos);

    const std::string tooLong = "/media/" + std::string(5000, 'l') + ".krd";
    EXPECT_NE(Wait(Start(tooLong, folder_ / "third.err")), 0);
    EXPECT_NE(Read(folder_ / "third.err").find("not handed to the running program"), std::string::npos);
    End(otherFirst);
    fs::remove_all(other);
}

// A signal of the system's close saves what the close button saves: keys the settings file lacked appear.
TEST_F(ProgramCopy, PlaysItsOwnCommandLineFileAndEndsInOrderOnTermSignal) {
    fs::create_directories(folder_ / "Congfig");
    std::ofstream(folder_ / "Congfig/SysTemConfig.ini") << "[CONFIG]\r\nVoice=18\r\n";
    const fs::path errors = folder_ / "first.err";
    first_ = Start("/media/first.krd", errors);
    ASSERT_TRUE(
        zv::test::WaitUntil([&] { return Read(errors).find("play /media/first.krd") != std::string::npos; }));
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
    EXPECT_TRUE(
        zv::test::WaitUntil([&] { return Read(errors).find("QAROPlayer.dat") != std::string::npos; }));
}

// A main skin that includes itself, nests 200,000 layouts or is cut short: the log names the file and the
// fault, the program says it can't start (and shows its message box) and ends with 1, without a crash.
TEST_F(ProgramCopy, AMainSkinThatCannotBeBuiltIsReportedAndEndsTheProgram) {
    const std::string original = Read(folder_ / "SKin/MainFrmPlay.xml");
    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += "<VerticalLayout>";
    const struct {
        const char* name;
        std::string skin;
        const char* reason;
    } cases[] = {
        {"self-include", "<Window><Include source=\"MainFrmPlay.xml\"/></Window>", "which is being included"},
        {"200,000 layouts", deep, "elements nested deeper than 256"},
        {"cut short", original.substr(0, original.size() / 2), "MainFrmPlay.xml:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_ / "log");
        std::ofstream(folder_ / "SKin/MainFrmPlay.xml", std::ios::binary | std::ios::trunc) << c.skin;
        const fs::path errors = folder_ / (std::string(c.name) + ".err");
        const pid_t program = Start("", errors);
        EXPECT_TRUE(zv::test::WaitUntil(
            [&] { return Read(errors).find("the skin can't be built") != std::string::npos; }));
        EXPECT_NE(Read(errors).find(c.reason), std::string::npos) << Read(errors);
        // The system's end of the session closes the box, and the start-up's failure is the exit code.
        ::kill(program, SIGTERM);
        EXPECT_EQ(Wait(program), 1);
        std::error_code noLog;
        for (const auto& entry : fs::directory_iterator(folder_ / "log", noLog))
            EXPECT_FALSE(entry.path().filename().string().starts_with("crash-")) << entry.path();
    }
}

}  // namespace
