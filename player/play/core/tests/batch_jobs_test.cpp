// Batch jobs: their spread over the windows, the overall percent, the progress queue, and the OK flow of a
// cut through fake dialogs, a fake page search and fake job bodies on four windows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "player/base/core/child_processes.h"
#include "player/base/core/record_time.h"
#include "player/pages/core/cut_request.h"
#include "player/play/core/cut_flow.h"
#include "player/play/core/tests/play_test_support.h"

// Tests how a batch of cut jobs is spread, counted and reported, first through the plain functions
// and then through the whole OK flow on four windows. In the flow tests CutFlow asks FakeDialogs
// for a request, the request reaches the fixture's search, the search hands jobs to the grid, and
// the windows run them through FakeCutJobs. The grid's progress queue is the way back: the tests
// drain it while RunCutProgress is open, just where the real progress window would read. The
// windows run beside the test, so a count is read only after a bounded wait.
extern char** environ;

namespace {

using namespace playtest;

// Makes a job of 10 seconds. Channel and start are both in the file name, so two jobs of one
// channel still have different paths.
PlayJobInfo CutJob(int channel, uint32_t start) {
    PlayJobInfo job;
    job.nJobType = kPlayJobCut;
    job.recordfileinfo.chnno = static_cast<uint8_t>(channel);
    job.recordfileinfo.start_time = start;
    job.recordfileinfo.endtime = start + 10;
    job.strFilePath = L"/rec/" + std::to_wstring(channel) + L"_" + std::to_wstring(start) + L".krd";
    return job;
}

// Reduces a distribution to the channel numbers in each slot, in key order, so a case can be
// compared as a plain list. An empty slot stays as an empty list, which keeps the slot count part
// of the comparison.
std::vector<std::vector<int>> ChannelsBySlot(const zv::play::BatchDistribution& distribution) {
    std::vector<std::vector<int>> slots;
    for (const PlayJobMap& slot : distribution.slotJobs) {
        std::vector<int> channels;
        // Starting from 0 makes the first check demand that a slot's numbering begins at 1 or
        // later.
        uint32_t lastKey = 0;
        for (const auto& [key, job] : slot) {
            EXPECT_GT(key, lastKey);
            lastKey = key;
            channels.push_back(job.recordfileinfo.chnno);
        }
        slots.push_back(channels);
    }
    return slots;
}

TEST(BatchJobs, SpreadOverAtMostFourWindows) {
    struct Case {
        unsigned processors;
        std::vector<int> channels;
        std::vector<std::vector<int>> slots;
        uint32_t filesTotal;
    };
    // The slot is the channel modulo the number of windows: with 8 processors four windows are
    // used, so channels 1 and 5 both fall in slot 1, and 2 and 6 in slot 2. The total is the jobs
    // plus one for each slot that got some: 4 + 2 = 6 in the first case, 2 + 1 = 3 in the last.
    const Case cases[] = {
        {8, {1, 2, 5, 6}, {{}, {1, 5}, {2, 6}, {}}, 6},
        {2, {1, 2, 3, 4}, {{2, 4}, {1, 3}}, 6},
        {0, {1, 2, 3}, {{1, 2, 3}}, 4},  // no processor count: one window
        {3, {3, 6}, {{3, 6}, {}, {}}, 3},
    };
    for (const Case& c : cases) {
        ChannelPlayJobMap jobs;
        for (const int channel : c.channels) jobs[channel][100] = CutJob(channel, 100);
        const zv::play::BatchDistribution distribution = zv::play::DistributeBatchJobs(jobs, c.processors);
        EXPECT_EQ(ChannelsBySlot(distribution), c.slots) << c.processors;
        EXPECT_EQ(distribution.filesTotal, c.filesTotal) << c.processors;
    }
    // Numbering runs across the channels, each channel's jobs in their order.
    ChannelPlayJobMap jobs;
    // Put in with the later start first, to show that the numbers follow the start times and not
    // the order of insertion.
    jobs[1][200] = CutJob(1, 200);
    jobs[1][100] = CutJob(1, 100);
    jobs[2][50] = CutJob(2, 50);
    const zv::play::BatchDistribution distribution = zv::play::DistributeBatchJobs(jobs, 4);
    EXPECT_EQ(uint32_t{distribution.slotJobs[1].at(1).recordfileinfo.start_time}, 100u);
    EXPECT_EQ(uint32_t{distribution.slotJobs[1].at(2).recordfileinfo.start_time}, 200u);
    // Channel 2 goes on at 3 after channel 1 used 1 and 2, although its start of 50 is the
    // earliest: the channel comes before the time.
    EXPECT_EQ(uint32_t{distribution.slotJobs[2].at(3).recordfileinfo.start_time}, 50u);
}

TEST(BatchJobs, OverallPercent) {
    struct Case {
        uint32_t start, end, current, filesTotal, filesDone;
        int last, expected;
    };
    // The time share is (current - start) / (end - start) in percent. From three files on it is
    // multiplied by files done over files total: 60 percent with 1 of 3 done gives 20. The result
    // is held between the last value shown and 99, because 100 is kept for the completion.
    const Case cases[] = {
        {1000, 1100, 1050, 2, 0, 0, 50},   // two files: the time share alone
        {1000, 1100, 1060, 3, 1, 0, 20},   // three: times files done / 3
        {1000, 1100, 1100, 2, 2, 0, 99},   // 100 before the end shows 99
        {1000, 1100, 1500, 2, 2, 0, 99},   // past the end
        {1000, 1100, 1010, 2, 0, 40, 40},  // never falls
        {1000, 1000, 1000, 2, 0, 0, 99},   // a range of 0
        {1100, 1000, 1050, 3, 3, 10, 99},  // an end before the start
        {1000, 1100, 900, 2, 0, 5, 5},     // a clock before the start
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zv::play::BatchPercent(c.start, c.end, c.current, c.filesTotal, c.filesDone, c.last),
                  c.expected)
            << c.start << "-" << c.end << " at " << c.current;
    }
}

TEST(BatchJobs, AFullQueueKeepsOnlyTheEndsOfFiles) {
    GridFixture fixture(0);
    PlayGridCore& grid = fixture.grid;
    fixture.state.m_sStartTime = 1000;
    fixture.state.m_sEndTime = 1100;
    // Six of these eight reports of a file at 50 percent stay in the queue; the last two find it
    // full and are dropped.
    for (int i = 0; i < 8; ++i) grid.AddBatchProgress(0, L"/out/" + std::to_wstring(i) + L".mp4", 50);
    // The end of a file gets in although the queue is full, so its row in the progress window can
    // still be finished.
    grid.AddBatchProgress(0, L"/out/last.mp4", 100);
    grid.AddBatchProgress(0, L"", 40);
    std::vector<std::wstring> names;
    BatchProgressInfo report;
    while (grid.PopBatchProgress(&report)) {
        names.push_back(report.fileName);
        // The percent handed out is the batch's, not the file's: even the report made with 100 for
        // last.mp4 comes back below 100.
        EXPECT_LT(report.percent, 100);
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"/out/0.mp4", L"/out/1.mp4", L"/out/2.mp4", L"/out/3.mp4",
                                                L"/out/4.mp4", L"/out/5.mp4", L"/out/last.mp4"}));
    grid.AddBatchProgress(0, L"/out/x.mp4", 10);
    grid.ClearBatchProgress();
    EXPECT_FALSE(grid.PopBatchProgress(&report));
}

TEST(CutRequest, ChannelMask) {
    // Bit 0 stands for channel 1: 0x0005 has bits 0 and 2 set, which gives channels 1 and 3, and
    // bit 15 gives channel 16.
    EXPECT_EQ(zv::pages::CutChannels(0x0005), (std::vector<int>{1, 3}));
    EXPECT_EQ(zv::pages::CutChannels(0x8001), (std::vector<int>{1, 16}));
    EXPECT_TRUE(zv::pages::CutChannels(0).empty());
}

TEST(CutMode, ButtonsInAndOutOfCutMode) {
    // The second argument is the volume. It decides between the sound and the muted button only
    // outside cut mode; in cut mode neither is shown.
    const CutModeButtons on = zv::play::CutModeButtonsFor(true, 50);
    EXPECT_TRUE(on.ok && on.cancel);
    EXPECT_FALSE(on.cut || on.fullScreen || on.sound || on.soundClose);
    const CutModeButtons offLoud = zv::play::CutModeButtonsFor(false, 50);
    EXPECT_TRUE(offLoud.cut && offLoud.fullScreen && offLoud.sound);
    EXPECT_FALSE(offLoud.ok || offLoud.cancel || offLoud.soundClose);
    const CutModeButtons offMuted = zv::play::CutModeButtonsFor(false, 0);
    EXPECT_TRUE(offMuted.soundClose);
    EXPECT_FALSE(offMuted.sound);
}

// Job bodies as the export runs them: each job counts itself, moves the window's time and reports; with
// hold set a job runs until its window is stopped.
class FakeCutJobs final : public CutJobRunner {
public:
    explicit FakeCutJobs(PlayGridCore& grid) : grid_(grid) {}

    int CutRecordFileByType(PlayWindowWorker& window, int, const PlayJobInfo& job) override {
        // Counted before the hold, so a test can tell that a job has begun while it is still
        // running.
        ++started;
        window.AddBatchCount();
        window.SetCurrWndTime(job.recordfileinfo.start_time + 5);
        // A held job ends when its window's control is no longer the batch one, which is how it
        // notices a stop. The short sleep keeps the wait from taking a whole processor.
        while (hold && window.GetPlayControl() == PLAYCONTROL_BATCH) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        grid_.SetBatchDoneByWnds();
        grid_.AddBatchProgress(0, job.strFilePath, 100);
        // Counted last: a job that was started but is still held does not show here.
        ++ran;
        return 0;
    }

    std::atomic<bool> hold{false};
    std::atomic<int> started{0};
    std::atomic<int> ran{0};

private:
    PlayGridCore& grid_;
};

class FakeDialogs final : public CutFlowWindows {
public:
    void ShowCutButtons(const CutModeButtons& buttons) override { shown.push_back(buttons); }
    bool StopAllPlay() override { return grid->StopAllPlay(); }
    // Plays the operator at the cut dialog. The arguments are kept for the test to check; on
    // acceptance the request has to be in the flow before 1 is returned, because the flow goes on
    // with it right after.
    int RunCutDialog(int channels, uint32_t start, uint32_t end) override {
        dialog = {channels, start, end};
        if (!accept) return 0;
        flow->SetCutRequest(request);
        return 1;
    }
    // Stands for the time the progress window is open: whileOpen runs on the flow's own thread and
    // its result becomes the dialog's, 1 for a finished batch and 2 for a cancel.
    int RunCutProgress(int formatIndex, int fileRows) override {
        progressFormat = formatIndex;
        progressRows = fileRows;
        return whileOpen ? whileOpen() : 1;
    }

    PlayGridCore* grid = nullptr;
    CutFlow* flow = nullptr;
    bool accept = true;
    CutRequest request{};
    std::function<int()> whileOpen;
    struct {
        int channels;
        uint32_t start, end;
    } dialog{};
    int progressFormat = -1, progressRows = 0;
    std::vector<CutModeButtons> shown;
};

// The page's cut search: one job for each selected channel, handed out as the page does.
class CutFixture {
public:
    // The grid fixture is built before jobs, so it may only keep the address here; jobs in turn
    // needs the grid to exist. The order of the members below must stay as it is.
    CutFixture() : fixture(4, true, &jobs) {
        dialogs.grid = &fixture.grid;
        dialogs.flow = &flow;
        fixture.grid.SetTimeline(&timeline);
        // Stands in for the page's search. The default mask 0x000F selects channels 1 to 4 and
        // each gets two jobs of 10 seconds, one at the start and one directly after it, so 8 jobs
        // in all.
        timeline.search = [this](const CutRequest& request) {
            ChannelPlayJobMap found;
            for (const int channel : zv::pages::CutChannels(request.channelMask)) {
                found[channel][request.start] = CutJob(channel, request.start);
                found[channel][request.start + 10] = CutJob(channel, request.start + 10);
            }
            // The play type and the range are set before the jobs are handed over, so that a
            // window which begins at once already finds them.
            fixture.grid.SetPlayType(kPlayTypeBatch);
            fixture.state.m_sStartTime = request.start;
            fixture.state.m_sEndTime = request.end;
            fixture.grid.AddBatchFileInfo(found, 8);
            return !found.empty();
        };
        dialogs.request.start = 1000;
        dialogs.request.end = 1100;
        dialogs.request.channelMask = 0x000F;
        dialogs.request.formatIndex = 1;
    }

    // Empties the queue and returns what was in it, in order. A report is handed out once, so a
    // caller that needs the whole history has to collect the parts.
    std::vector<BatchProgressInfo> Reports() {
        std::vector<BatchProgressInfo> reports;
        BatchProgressInfo report;
        while (fixture.grid.PopBatchProgress(&report)) reports.push_back(report);
        return reports;
    }

    GridFixture fixture;
    FakeCutJobs jobs{fixture.grid};
    struct Timeline final : PlayTimelineServices {
        void LoadSingleFileToTimeline(const std::wstring&, uint32_t, uint32_t, int) override {}
        void ClearTimeline() override {}
        void GetCalendarSelectDate(int& y, int& m, int& d) override { y = year, m = month, d = day; }
        void GetTimelineSelectTime(uint32_t& s, uint32_t& e) override { s = 1000, e = 1100; }
        // With no rows on the timeline the flow offers the dialog 16 channels.
        int GetTimelineChannelCount() override { return 0; }
        bool SearchCutRecordInfo(const CutRequest& request) override { return search(request); }
        int year = 2026, month = 12, day = 17;
        // Replaceable, so that a test can watch whether the flow searches at all.
        std::function<bool(const CutRequest&)> search;
    } timeline;
    FakeDialogs dialogs;
    CutFlow flow{fixture.grid, dialogs};
};

TEST(CutFlow, OneCompletionAfterEveryWindowEndedItsList) {
    CutFixture cut;
    std::vector<BatchProgressInfo> reports;
    cut.dialogs.whileOpen = [&] {
        // The progress window reads until the completion, as its timer does.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            for (const BatchProgressInfo& report : cut.Reports()) reports.push_back(report);
            // Only the completion carries 100, since the reports before it stop at 99. Testing the
            // last report is enough, as it must be the final one.
            if (!reports.empty() && reports.back().percent == 100) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Nothing comes after the completion.
        EXPECT_TRUE(cut.fixture.WaitIdle());
        for (const BatchProgressInfo& report : cut.Reports()) reports.push_back(report);
        return 1;
    };
    // Runs the whole flow before it returns, including whileOpen above, so the checks below see a
    // finished batch.
    cut.flow.OnOk();
    EXPECT_EQ(cut.dialogs.dialog.channels, 16);  // no timeline rows
    EXPECT_EQ(cut.dialogs.dialog.start, 1000u);
    EXPECT_EQ(cut.dialogs.progressFormat, 1);
    EXPECT_EQ(cut.dialogs.progressRows, 4);
    EXPECT_EQ(cut.jobs.ran, 8);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().percent, 100);
    EXPECT_EQ(std::count_if(reports.begin(), reports.end(), [](const auto& r) { return r.percent == 100; }),
              1);
    // 8 jobs on four windows (channels 1-4 in slots 1, 2, 3, 0), one more per window.
    EXPECT_EQ(cut.fixture.grid.FilesTotal(), 12u);
    EXPECT_EQ(cut.fixture.grid.FilesDone(), 12u);
    // The windows report at the same time, yet the percent the operator sees must not go back.
    for (size_t i = 1; i < reports.size(); ++i) EXPECT_GE(reports[i].percent, reports[i - 1].percent);
}

// Starts an ffmpeg that reads endless silence at real-time speed, so it is still running whenever
// the test looks. It is spawned directly and not through ChildProcesses, which therefore knows
// nothing of it.
pid_t SpawnUnrelatedFfmpeg() {
    const char* argv[] = {"ffmpeg", "-hide_banner", "-loglevel", "quiet", "-re", "-f",   "lavfi",
                          "-i",     "anullsrc",     "-f",        "null",  "-",   nullptr};
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Its input is the null device, so ffmpeg cannot take keys from the terminal the tests run in.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    EXPECT_EQ(posix_spawnp(&pid, "ffmpeg", &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

TEST(CutFlow, CancelStopsTheWindowsAndEndsOnlyTheProgramsOwnFfmpeg) {
    CutFixture cut;
    cut.jobs.hold = true;
    // An ffmpeg this program did not start through its registry, ended by the test itself.
    const std::unique_ptr<pid_t, void (*)(pid_t*)> unrelated(new pid_t(SpawnUnrelatedFfmpeg()),
                                                             [](pid_t* pid) {
                                                                 int status = 0;
                                                                 ::kill(*pid, SIGKILL);
                                                                 ::waitpid(*pid, &status, 0);
                                                                 delete pid;
                                                             });
    std::optional<zv::ChildProcesses::Id> child;
    cut.dialogs.whileOpen = [&] {
        // Every window runs its first job when the operator cancels.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // With fewer than four jobs begun, a cancel could reach a window before its first job and
        // the count of 4 below would not hold.
        while (cut.jobs.started < 4 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        child = zv::ChildProcesses::Instance().Start(zv::ChildTag::kCut, "ffmpeg",
                                                     {"-hide_banner", "-loglevel", "quiet", "-re", "-f",
                                                      "lavfi", "-i", "anullsrc", "-f", "null", "-"});
        EXPECT_TRUE(child.has_value());
        // Two processes of that name run now, but the registry counts just the one it started.
        EXPECT_EQ(zv::ChildProcesses::Instance().CountOfName("ffmpeg"), 1);
        // The operator's cancel: the flow has to stop the windows and end the registered child.
        return 2;
    };
    cut.flow.OnOk();
    ASSERT_TRUE(child.has_value());
    // Ended already: the wait returns at once.
    const std::optional<zv::ChildProcesses::Exit> exit = zv::ChildProcesses::Instance().Wait(*child, 0);
    ASSERT_TRUE(exit.has_value());
    // The endless input would not end by itself, so an end by signal shows that the cancel caused
    // it.
    EXPECT_TRUE(exit->signalled);
    EXPECT_TRUE(cut.fixture.WaitIdle());
    // Each window's running job saw the stop; the jobs still waiting never ran.
    EXPECT_EQ(cut.jobs.ran, 4);
    int status = 0;
    // With WNOHANG a result of 0 means that the process exists and has not ended; its pid would
    // come back if the cancel had hit it.
    EXPECT_EQ(::waitpid(*unrelated, &status, WNOHANG), 0) << "the unrelated ffmpeg was ended";
}

TEST(CutFlow, ARefusedDialogLeavesCutModeAndSearchesNothing) {
    CutFixture cut;
    cut.dialogs.accept = false;
    bool searched = false;
    // The assignment is also the result: a search would be noted and would claim success.
    cut.timeline.search = [&](const CutRequest&) { return searched = true; };
    // Without a calendar date the range is the day of the play range's start.
    cut.timeline.year = cut.timeline.month = cut.timeline.day = 0;
    // Noon, so that the two ends of the range can be told apart: the start is expected to stay at
    // 12:00:00, while the end moves to 23:59:59 of the same day.
    SYSTEMTIME noon{2026, 12, 4, 17, 12, 0, 0, 0};
    uint64_t start = 0;
    SystemTimeToTime(noon, start);
    cut.fixture.state.m_sStartTime = static_cast<uint32_t>(start);
    cut.flow.OnOk();
    EXPECT_FALSE(searched);
    SYSTEMTIME lastSecond{2026, 12, 4, 17, 23, 59, 59, 0};
    uint64_t end = 0;
    SystemTimeToTime(lastSecond, end);
    EXPECT_EQ(cut.dialogs.dialog.start, start);
    EXPECT_EQ(cut.dialogs.dialog.end, end);
    ASSERT_FALSE(cut.dialogs.shown.empty());
    // The last buttons shown are those outside cut mode, so the operator can begin a cut again.
    EXPECT_TRUE(cut.dialogs.shown.back().cut);
}

}  // namespace
