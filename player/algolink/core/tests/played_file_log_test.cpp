/*
 * Checks how played files turn into lines of a CSV file and into reports on the link's connection.
 * The tests record starts and ends in a file map through free functions, have the map written, and
 * compare the resulting file, and in one test also the bytes a scripted server received. Times are
 * passed in as fixed values, so names and lines can be compared whole; the last test goes through
 * WindowPlayedFileLog instead, which takes no times.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "player/algolink/core/algorithm_link.h"
#include "player/algolink/core/played_file_log.h"
#include "player/algolink/core/tests/link_test_support.h"
#include "player/algolink/core/tests/test_server.h"
#include "player/algolink/core/window_played_file_log.h"
#include "testing/wait_until.h"

namespace {

using namespace zv::algolink;
using namespace zv::algolink::test;
namespace fs = std::filesystem;

// 2026-12-17 08:00:00 UTC; the tests run with TZ=UTC.
constexpr std::time_t kT0 = 1797494400;

// The process id in the path keeps test processes running side by side apart. Within one process
// the path is the same for each instance, so two must not be alive together: either would delete
// the other's files.
struct LogFolder {
    LogFolder() { fs::remove_all(path); }
    ~LogFolder() { fs::remove_all(path); }
    std::vector<fs::path> Files() const {
        std::vector<fs::path> files;
        if (fs::exists(path))
            for (const auto& entry : fs::directory_iterator(path)) files.push_back(entry.path());
        return files;
    }
    // The save folder does not exist yet: the log creates it.
    fs::path path = fs::temp_directory_path() / ("zv" + std::to_string(getpid()) + "-played");
};

// Binary mode keeps the \r\n that the exact comparisons expect. A file that cannot be opened gives
// an empty string.
std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// The file converted by iconv, independent of our own code-page tables.
std::string ReadWithIconv(const fs::path& path) {
    const std::string command = "iconv -f CP936 -t UTF-8 '" + path.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    ::pclose(pipe);
    return text;
}

// The link is built from the socket, so the socket is declared first and destroyed last. The
// settings are captured by value: a test has to finish changing them before it builds the Window.
struct Window {
    explicit Window(TestServerSettings settings)
        : link(
              socket, [settings] { return settings; }, FastTiming()) {}
    void Play(const std::wstring& path, uint32_t playId, uint8_t warn, std::time_t start, std::time_t end) {
        const PlayedJob job{path, playId, warn};
        RecordPlayStartTime(files, job, start);
        RecordPlayEndTime(link, files, job, end);
    }
    CSocketComm socket;
    CTestServerLink link;
    PlayedFileMap files;
};

// One job of a list as the worker runs it: started, and ended unless the list stopped before its end.
struct Job {
    const wchar_t* path;
    uint32_t playId;
    uint8_t warn = 0;
    bool ends = true;
};

TestServerSettings LogOnly(const fs::path& folder) {
    TestServerSettings settings;
    settings.port = 1;  // a setting present, the server not configured: log without reports
    settings.saveFilePath = folder.wstring();
    return settings;
}

// Each played file gets its CSV line and its report, a time play's files (all with play id 0) included.
TEST(PlayedFileLog, EachPlayedFileIsLoggedAndReported) {
    // Three files with play id 0 are expected to give three lines, so 0 must not merge files the
    // way a repeated id 2 does in the next test.
    const struct Case {
        const char* name;
        std::vector<Job> jobs;
        std::vector<std::string> lines;  // without the device id of the reports and the trailing ","
    } cases[] = {
        {"a folder play in play-id order",
         {{L"/media/rec/行车1.krd", 1, 0}, {L"/media/rec/b.krd", 2, 3}, {L"c.krd", 3, 1}},
         {"行车1.krd,0,2026-12-17 08:00:00;,2026-12-17 08:01:01;",
          "b.krd,3,2026-12-17 08:01:01;,2026-12-17 08:02:02;",
          "c.krd,1,2026-12-17 08:02:02;,2026-12-17 08:03:03;"}},
        {"a time play of three files",
         {{L"/d/ch1_1.krd", 0, 0}, {L"/d/ch1_2.krd", 0, 0}, {L"/d/ch1_3.krd", 0, 0}},
         {"ch1_1.krd,0,2026-12-17 08:00:00;,2026-12-17 08:01:01;",
          "ch1_2.krd,0,2026-12-17 08:01:01;,2026-12-17 08:02:02;",
          "ch1_3.krd,0,2026-12-17 08:02:02;,2026-12-17 08:03:03;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogFolder folder;
        ScriptedServer server([](ServerConnection&) {});
        TestServerSettings settings = ServerSettings(server.Port(), L"dev1");
        settings.saveFilePath = folder.path.wstring();
        Window window(settings);
        window.link.SendConnectToservice(0);
        const auto connection = server.WaitForConnection(0, zv::test::kWaitBound);
        ASSERT_NE(connection, nullptr);
        // The expected bytes begin with the 50000 frame and go on with the reports, so nothing is
        // played before the link is registered.
        ASSERT_TRUE(zv::test::WaitUntil([&] { return window.link.RegisteredConnection() != 0; }));

        // Files follow each other without a gap: the first runs from 08:00:00 to 08:01:01, the
        // second from 08:01:01 to 08:02:02.
        std::time_t now = kT0;
        for (const Job& job : c.jobs) {
            window.Play(job.path, job.playId, job.warn, now, now + 61);
            now += 61;
        }
        // The time of writing names the file, not the times in it: one day after kT0 gives
        // 20261218080000.
        ASSERT_TRUE(WriteFilePlayedInfo(window.link, window.files, kT0 + 86400));

        // The CSV and the report share the text of a line but not its encoding: the CSV matches
        // after conversion from CP936, while the report has to carry the literal's bytes
        // unconverted.
        std::string csv, reports = FrameBytes(50000, "0");
        for (const std::string& line : c.lines) {
            csv += line + ",\r\n";
            reports += FrameBytes(50001, "dev1," + line);
        }
        const std::vector<fs::path> files = folder.Files();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].filename(), "FilePlayedInfo20261218080000.csv");
        EXPECT_EQ(ReadWithIconv(files[0]), csv);
        ASSERT_TRUE(connection->WaitForBytes(reports.size(), zv::test::kWaitBound));
        EXPECT_EQ(connection->Received(), reports);
    }
}

// What the worker does around each job, and the lines that follow.
TEST(PlayedFileLog, EachStartedFileGetsItsLine) {
    // In the last case a.krd runs from 08:00:00 to 08:00:10 and b.krd, also with id 2, ends at
    // 08:00:20. The second start is ignored and the second end taken, which leaves one line from
    // 08:00:00 to 08:00:20.
    const struct Case {
        const char* name;
        std::vector<Job> steps;
        std::string lines;
    } cases[] = {
        {"a list stopped during its second file (the stop ends it; the third never starts)",
         {{L"/d/a.krd", 1, 0, true}, {L"/d/b.krd", 2, 0, true}},
         "a.krd,0,2026-12-17 08:00:00;,2026-12-17 08:00:10;,\r\n"
         "b.krd,0,2026-12-17 08:00:10;,2026-12-17 08:00:20;,\r\n"},
        {"a file that never ended keeps an empty end",
         {{L"/d/a.krd", 4, 0, false}},
         "a.krd,0,2026-12-17 08:00:00;,,\r\n"},
        {"a play id that comes again keeps the first file and takes the later end",
         {{L"/d/a.krd", 2, 0, true}, {L"/d/b.krd", 2, 0, true}},
         "a.krd,0,2026-12-17 08:00:00;,2026-12-17 08:00:20;,\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogFolder folder;
        Window window(LogOnly(folder.path));
        std::time_t now = kT0;
        for (const Job& step : c.steps) {
            const PlayedJob job{step.path, step.playId, step.warn};
            RecordPlayStartTime(window.files, job, now);
            now += 10;
            if (step.ends) RecordPlayEndTime(window.link, window.files, job, now);
        }
        ASSERT_TRUE(WriteFilePlayedInfo(window.link, window.files, now));
        ASSERT_EQ(folder.Files().size(), 1u);
        EXPECT_EQ(ReadBytes(folder.Files()[0]), c.lines);
    }
}

// Both lists are written at kT0 and so get the same file name. The first is the longer one, so
// bytes left over from it would show if the file were overwritten without being cut.
TEST(PlayedFileLog, ALaterListInTheSameSecondReplacesTheFile) {
    LogFolder folder;
    Window first(LogOnly(folder.path)), second(LogOnly(folder.path));
    first.Play(L"/d/long-name-of-the-first.krd", 1, 0, kT0, kT0);
    first.Play(L"/d/x.krd", 2, 0, kT0, kT0);
    second.Play(L"/d/b.krd", 1, 0, kT0, kT0);
    ASSERT_TRUE(WriteFilePlayedInfo(first.link, first.files, kT0));
    ASSERT_TRUE(WriteFilePlayedInfo(second.link, second.files, kT0));
    ASSERT_EQ(folder.Files().size(), 1u);
    EXPECT_EQ(ReadBytes(folder.Files()[0]), "b.krd,0,2026-12-17 08:00:00;,2026-12-17 08:00:00;,\r\n");
}

// Each list is first written alone to learn its exact text. After each race the file must equal
// one of the two texts; which one is left open, as either thread may write last.
TEST(PlayedFileLog, TwoWindowsWritingInTheSameSecondNeverMixLines) {
    LogFolder folder;
    Window longer(LogOnly(folder.path)), shorter(LogOnly(folder.path));
    for (uint32_t id = 1; id <= 50; ++id) longer.Play(L"/d/long-file-name.krd", id, 1, kT0, kT0);
    shorter.Play(L"/d/s.krd", 1, 2, kT0, kT0);
    ASSERT_TRUE(WriteFilePlayedInfo(longer.link, longer.files, kT0));
    const std::string longerText = ReadBytes(folder.Files().at(0));
    ASSERT_TRUE(WriteFilePlayedInfo(shorter.link, shorter.files, kT0));
    const std::string shorterText = ReadBytes(folder.Files().at(0));

    std::set<std::string> seen;
    for (int round = 0; round < 300; ++round) {
        // Each thread raises the counter and spins until it reads 2, so the writes start nearly
        // together. A counter kept from the last round would let them pass at once.
        std::atomic<int> ready{0};
        const auto together = [&ready](Window& window) {
            ++ready;
            while (ready < 2) std::this_thread::yield();
            WriteFilePlayedInfo(window.link, window.files, kT0);
        };
        std::thread a(together, std::ref(longer));
        std::thread b(together, std::ref(shorter));
        a.join();
        b.join();
        const std::string text = ReadBytes(folder.Files().at(0));
        ASSERT_TRUE(text == longerText || text == shorterText) << "round " << round;
    }
}

// An empty list is a success that leaves no file; a list with an entry but no save folder is a
// failure.
TEST(PlayedFileLog, NothingIsWrittenForAnEmptyListOrWithoutASaveFolder) {
    LogFolder folder;
    Window empty(LogOnly(folder.path));
    EXPECT_TRUE(WriteFilePlayedInfo(empty.link, empty.files, kT0));
    EXPECT_TRUE(folder.Files().empty());

    TestServerSettings settings = LogOnly(folder.path);
    settings.saveFilePath.clear();
    Window unsaved(settings);
    unsaved.Play(L"/d/a.krd", 1, 0, kT0, kT0);
    EXPECT_FALSE(WriteFilePlayedInfo(unsaved.link, unsaved.files, kT0));
}

// A play window's log on the program's link: its list's files reach the CSV of the installed save folder.
TEST(PlayedFileLog, AWindowsLogWritesItsListThroughTheProgramsLink) {
    LogFolder folder;
    // The provider holds a reference to the local folder, so it is taken out again before the test
    // ends.
    SetTestServerSettingsProvider([&] { return LogOnly(folder.path); });
    WindowPlayedFileLog log;
    log.Clear();
    for (const wchar_t* path : {L"/d/one.krd", L"/d/two.krd"}) {
        PlayJobInfo job;
        job.strFilePath = path;
        job.nPlayId = path[3] == L'o' ? 1 : 2;
        log.RecordPlayStartTime(job);
        log.RecordPlayEndTime(job);
    }
    log.WriteFilePlayedInfo();
    SetTestServerSettingsProvider({});
    const std::vector<fs::path> files = folder.Files();
    ASSERT_EQ(files.size(), 1u);
    // The test does not know the recorded times, so it looks only at names, warn values and their
    // order.
    const std::string text = ReadWithIconv(files[0]);
    EXPECT_LT(text.find("one.krd,0,"), text.find("two.krd,0,"));
}

}  // namespace
