// The play window's worker: job hand-over, play control, stops that wake every wait, the end of a list.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "player/play/core/tests/play_test_support.h"
#include "testing/wait_until.h"

namespace {

using namespace playtest;
using namespace std::chrono_literals;

class PlayWindowWorkerTest : public testing::Test {
protected:
    void SetUp() override {
        const Stream stream = LoadStream("h264");
        for (int i = 0; i < 4; ++i) {
            files.push_back(
                WriteContainer(SpecOf(stream, {.frames = 10}), "job" + std::to_string(i) + ".krd"));
        }
    }
    // Waits until the window's loop has begun its file (its decoder is set up) and stands at the gate.
    void WaitForLoop(size_t inits = 1) {
        ASSERT_TRUE(
            fixture.recorder->WaitFor([&](const Recorder& r) { return r.Count(Event::kShowWnd) >= inits; }));
    }

    GridFixture fixture;
    std::vector<std::wstring> files;
};

TEST_F(PlayWindowWorkerTest, ListsHandedOverWhileOneRunsWaitAndReplaceOrAdd) {
    fixture.state.playPauseGate.Close();
    PlayWindowWorker& window = fixture.Window();
    window.SetPlayFileInfo({{10, fixture.Job(files[0], 10)}}, PLAYCONTROL_PLAY, false);
    WaitForLoop();
    window.SetPlayFileInfo({{20, fixture.Job(files[1], 20)}}, PLAYCONTROL_PLAY, false);
    window.SetPlayFileInfo({{30, fixture.Job(files[2], 30)}}, PLAYCONTROL_PLAY, false);  // replaces file 1
    window.AddPlayFileInfo(fixture.Job(files[3], 40), PLAYCONTROL_PLAY);
    window.AddPlayFileInfo(fixture.Job(files[1], 30), PLAYCONTROL_PLAY);  // time 30 is taken: stays file 2
    fixture.state.playPauseGate.Open();
    ASSERT_TRUE(fixture.WaitIdle());
    EXPECT_EQ(fixture.played.started(), (std::vector<std::wstring>{files[0], files[2], files[3]}));
    EXPECT_EQ(fixture.recorder->Count(Event::kDecode), 30u);
    EXPECT_EQ(fixture.played.lists, 2);
    // The picture switch of the first list's end is skipped while the second waits.
    EXPECT_EQ(fixture.poster.pictures(), std::vector<int>{1});
}

TEST_F(PlayWindowWorkerTest, ChangePlayControlOnlyWhilePlaying) {
    PlayWindowWorker& window = fixture.Window();
    EXPECT_FALSE(window.ChangePlayControl(PLAYCONTROL_PAUSE));  // idle
    EXPECT_EQ(window.GetPlayControl(), PLAYCONTROL_IDLE);
    fixture.state.playPauseGate.Close();
    struct Case {
        int control;
        bool accepted;
    } const cases[] = {{PLAYCONTROL_PLAY, true},
                       {PLAYCONTROL_PAUSE, true},
                       {PLAYCONTROL_TIMEPLAY, true},
                       {PLAYCONTROL_BATCH, false},
                       {PLAYCONTROL_STEP, false}};
    size_t inits = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        window.SetPlayFileInfo({{1, fixture.Job(files[0], 1)}}, c.control, false);
        WaitForLoop(++inits);
        fixture.Window().ReleaseDecoder();  // the next file sets its decoder up again
        EXPECT_EQ(window.ChangePlayControl(PLAYCONTROL_STEP), c.accepted);
        EXPECT_EQ(window.GetPlayControl(), c.accepted ? PLAYCONTROL_STEP : c.control);
        window.CloasPlay();
        EXPECT_FALSE(window.ChangePlayControl(PLAYCONTROL_PLAY));
        ASSERT_TRUE(fixture.WaitIdle());
    }
}

TEST_F(PlayWindowWorkerTest, AStepWhilePausedShowsExactlyOneFrame) {
    PlayWindowWorker& window = fixture.Window();
    window.SetPlayFileInfo({{1, fixture.Job(files[0], 1)}}, PLAYCONTROL_PAUSE, false);
    Recorder& r = *fixture.recorder;
    // Paused from the start: the first frame shows, then the last frame is shown again while paused.
    ASSERT_TRUE(r.WaitFor([](const Recorder& rec) { return rec.Count(Event::kShowLast) >= 3; }));
    EXPECT_EQ(r.Count(Event::kDecode), 1u);
    ASSERT_TRUE(window.ChangePlayControl(PLAYCONTROL_STEP));
    ASSERT_TRUE(r.WaitFor([](const Recorder& rec) { return rec.Count(Event::kDecode) == 2; }));
    const size_t shown = r.Count(Event::kShowLast);
    ASSERT_TRUE(r.WaitFor([&](const Recorder& rec) { return rec.Count(Event::kShowLast) >= shown + 3; }));
    EXPECT_EQ(r.Count(Event::kDecode), 2u);
    EXPECT_EQ(window.GetPlayControl(), PLAYCONTROL_PAUSE);
    ASSERT_TRUE(window.ChangePlayControl(PLAYCONTROL_PLAY));
    ASSERT_TRUE(fixture.WaitIdle());
    EXPECT_EQ(r.Count(Event::kDecode), 10u);
}

// Sixteen paused windows: each shows its picture once on its own worker as it pauses; from then on one
// thread, none of the workers, shows all of them again while the workers wait.
TEST(PlayWindowWorkerPause, SixteenPausedWindowsAreShownAgainByOneThread) {
    GridFixture fixture(16);
    const std::wstring file = WriteContainer(SpecOf(LoadStream("h264"), {.frames = 3}), "paused.krd");
    std::mutex lock;
    std::map<int, std::vector<std::thread::id>> shows;
    std::set<std::thread::id> workers;
    fixture.recorder->observer = [&](const Event& event) {
        std::lock_guard hold(lock);
        if (event.kind == Event::kShowLast) shows[event.window].push_back(std::this_thread::get_id());
        if (event.kind == Event::kDecode) workers.insert(std::this_thread::get_id());
    };
    for (int slot = 0; slot < 16; ++slot)
        fixture.Window(slot).SetPlayFileInfo({{1, fixture.Job(file, 1)}}, PLAYCONTROL_PAUSE, false);
    ASSERT_TRUE(zv::test::WaitUntil([&] {
        std::lock_guard hold(lock);
        return shows.size() == 16 && std::all_of(shows.begin(), shows.end(), [](const auto& window) {
                   return window.second.size() >= 4;
               });
    }));
    {
        std::lock_guard hold(lock);
        EXPECT_EQ(workers.size(), 16u);
        std::set<std::thread::id> again;
        for (const auto& [window, threads] : shows) {
            SCOPED_TRACE(window);
            EXPECT_EQ(workers.count(threads.front()), 1u);
            again.insert(threads.begin() + 1, threads.end());
        }
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(workers.count(*again.begin()), 0u);
    }
    for (int slot = 0; slot < 16; ++slot)
        ASSERT_TRUE(fixture.Window(slot).ChangePlayControl(PLAYCONTROL_PLAY));
    ASSERT_TRUE(fixture.WaitIdle());
    EXPECT_EQ(fixture.recorder->Count(Event::kDecode), 48u);
}

// Plays a recording whose second frame lies 1 s after the first at X1/32, on the machine's clock with its
// long waits held (only a wake ends one), and returns once the window waits for that frame.
void PlayIntoALongPacingWait(GridFixture& fixture) {
    const Stream stream = LoadStream("h264");
    krdfix::Spec spec = SpecOf(stream, {.frames = 3, .audio = false, .attachBytes = 0});
    spec.segments[0].records[1].pts = spec.segments[0].records[0].pts + 1'000'000;
    spec.segments[0].records[2].pts = spec.segments[0].records[1].pts + 40'000;
    fixture.state.m_sPlaySpeed = -5;
    fixture.machineClock.HoldWaitsLongerThan(10'000);
    fixture.Window().SetPlayFileInfo({{0, fixture.Job(WriteContainer(spec, "long.krd"))}}, PLAYCONTROL_PLAY,
                                     false);
    ASSERT_TRUE(fixture.recorder->WaitFor([](const Recorder& r) { return r.Count(Event::kDecode) == 1; }));
    ASSERT_TRUE(zv::test::WaitUntil([&] { return fixture.machineClock.Holding() == 1; }));
}

TEST(PlayWindowWorkerStop, AStopWakesALongPacingWaitAndTheFileNeverPlaysOn) {
    GridFixture fixture(1, false);
    PlayIntoALongPacingWait(fixture);
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_TRUE(fixture.grid.StopAllPlay(20s));
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 10s);
    EXPECT_EQ(fixture.recorder->Count(Event::kDecode), 1u);
    EXPECT_EQ(fixture.Window().GetPlayControl(), PLAYCONTROL_IDLE);
}

// A window resized or painted over between two frames gets its last frame drawn again at once, each time
// it asks, and then goes on waiting for the next frame.
TEST(PlayWindowWorkerRedraw, ARedrawAskedForDuringAPacingWaitShowsTheLastFrameAndTheWaitGoesOn) {
    GridFixture fixture(1, false);
    PlayIntoALongPacingWait(fixture);
    Recorder& r = *fixture.recorder;
    EXPECT_EQ(r.Count(Event::kShowLast), 0u);
    for (size_t asked = 1; asked <= 2; ++asked) {
        fixture.Window().RedrawLastFrame();
        ASSERT_TRUE(r.WaitFor([&](const Recorder& rec) { return rec.Count(Event::kShowLast) == asked; }));
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(fixture.machineClock.Holding(), 1);  // in its wait, the next frame not decoded
    EXPECT_EQ(r.Count(Event::kShowLast), 2u);
    EXPECT_EQ(r.Count(Event::kDecode), 1u);
    EXPECT_EQ(fixture.Window().GetPlayControl(), PLAYCONTROL_PLAY);
    EXPECT_TRUE(fixture.grid.StopAllPlay(20s));
}

TEST(PlayWindowWorkerStop, AStopWakesThePauseAfterAFolderFile) {
    GridFixture fixture(1, false);
    UseSettings([](PlaySettings& s) { s.delayTimeMs = 60'000; });
    const Stream stream = LoadStream("h264");
    PlayJobInfo job =
        fixture.Job(WriteContainer(SpecOf(stream, {.frames = 2}), "folder.krd"), 1, kPlayJobFolderFile);
    fixture.Window().SetPlayFileInfo({{1, job}, {2, job}}, PLAYCONTROL_PLAY, false);
    ASSERT_TRUE(fixture.recorder->WaitFor([](const Recorder& r) { return r.Count(Event::kFlush) == 1; }));
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_TRUE(fixture.grid.StopAllPlay(20s));
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 10s);
    EXPECT_EQ(fixture.played.started().size(), 1u);
}

TEST_F(PlayWindowWorkerTest, AStopBeforePickUpLeavesTheWindowIdle) {
    PlayWindowWorker& window = fixture.Window();
    // A list that waits behind a running one is dropped by the stop and never plays.
    fixture.state.playPauseGate.Close();
    window.SetPlayFileInfo({{1, fixture.Job(files[0], 1)}}, PLAYCONTROL_PLAY, false);
    WaitForLoop();
    window.AddPlayFileInfo(fixture.Job(files[1], 2), PLAYCONTROL_PLAY);
    EXPECT_TRUE(fixture.grid.StopAllPlay(20s));
    EXPECT_EQ(fixture.played.started(), std::vector<std::wstring>{files[0]});
    EXPECT_EQ(fixture.recorder->Count(Event::kDecode), 0u);
    fixture.state.playPauseGate.Open();

    // Handed over and stopped at once: idle whether or not the worker took the jobs.
    for (int i = 0; i < 20; ++i) {
        window.AddPlayFileInfo(fixture.Job(files[2], 3), PLAYCONTROL_PLAY);
        window.CloasPlay();
        ASSERT_TRUE(fixture.WaitIdle()) << i;
    }
}

TEST_F(PlayWindowWorkerTest, AThrowingJobStillEndsItsList) {
    RecordingEngine::throwOnBind = true;
    ASSERT_TRUE(fixture.PlayAndWait({{1, fixture.Job(files[0], 1)}, {2, fixture.Job(files[1], 2)}}));
    EXPECT_EQ(fixture.played.started(), std::vector<std::wstring>{files[0]});
    EXPECT_EQ(fixture.played.ended(), std::vector<std::wstring>{files[0]});
    EXPECT_EQ(fixture.played.lists, 1);
    EXPECT_EQ(fixture.poster.pictures(), std::vector<int>{1});
    RecordingEngine::throwOnBind = false;
    // The failed set-up left no size behind: the next file builds the decoder again.
    ASSERT_TRUE(fixture.PlayAndWait({{1, fixture.Job(files[0], 1)}}));
    EXPECT_EQ(fixture.recorder->Count(Event::kDecode), 10u);
}

class CountingCuts final : public CutJobRunner {
public:
    int CutRecordFileByType(PlayWindowWorker& window, int, const PlayJobInfo& job) override {
        window.AddBatchCount();
        if (job.nCutType == 9) throw std::runtime_error("cut");
        return 0;
    }
};

TEST(PlayWindowWorkerBatch, OneHundredPercentOncePerList) {
    GridFixture fixture;
    CountingCuts cuts;
    PlayWindowWorker::Services services;
    services.grid = &fixture.grid;
    services.cuts = &cuts;
    services.makeEngine = [recorder = fixture.recorder] {
        return std::make_unique<RecordingEngine>(recorder);
    };
    PlayWindowWorker window(1, services);
    fixture.grid.SetWindow(1, &window);
    PlayJobMap jobs;
    for (uint32_t i = 1; i <= 3; ++i) {
        jobs[i] = fixture.Job(L"cut", i, kPlayJobCut);
        jobs[i].nCutType = i == 2 ? 9 : 0;  // a throwing cut: the list goes on
    }
    window.SetPlayFileInfo(jobs, PLAYCONTROL_BATCH, false);
    ASSERT_TRUE(fixture.WaitIdle());
    EXPECT_EQ(window.GetBatchCount(), 4);
    EXPECT_EQ(fixture.poster.batchDone(), std::vector<int>{100});
    fixture.grid.SetWindow(1, nullptr);
}

}  // namespace
