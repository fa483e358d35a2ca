/*
 * Drives a card search that runs beside the test, with the test deciding when each disk's count
 * may return. The fixture sets up two cards, one per disk, and hands the search a count function
 * that blocks on a shared gate. A test waits until the search has entered the gate, then starts
 * again, stops or releases it, and reads what the callbacks stored under resultMutex.
 */
#include "player/export/core/analysis_search_run.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "player/search/core/tests/search_test_support.h"
#include "testing/wait_until.h"

namespace zv::analysis {
namespace {

namespace fs = std::filesystem;

// An index search that holds each count until the test lets it go, and finds one record per card.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    int entered = 0;
    // A running total, not a number of permits: call n, counted from 0, passes once released is
    // above n. It therefore has to include the calls of earlier searches in the same test.
    int released = 0;
};
// The search takes plain functions, which carry no context, so HeldCount reaches the fixture's
// gate through this pointer. Each run is local to its test body and ends before TearDown clears
// it.
Gate* g_gate = nullptr;

int HeldCount(char**, int, RecSearchParam*) {
    std::unique_lock lock(g_gate->mutex);
    const int call = g_gate->entered++;
    g_gate->changed.notify_all();
    g_gate->changed.wait(lock, [&] { return g_gate->released > call; });
    return 1;
}

int OneRecord(char**, int, RecSearchParam*, RecFileInfo* records, int) {
    records[0].fileno = 1;
    return 1;
}

class AnalysisSearchRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_gate = &gate;
        for (int disk = 1; disk <= 2; ++disk) {
            const fs::path root = fs::temp_directory_path() / ("card" + std::to_string(disk));
            fs::create_directories(root / "ZIVAZAD");
            std::ofstream(root / "INDEX00.bin") << "0";
            std::ofstream(root / "INDEX01.bin") << "1";
            volumes.Add(root.string(), disk);
            volumes.rows.push_back({"Removable Media", "", "", std::to_string(disk), "1", ""});
        }
    }
    void TearDown() override { g_gate = nullptr; }

    void WaitEntered(int calls) {
        std::unique_lock lock(gate.mutex);
        ASSERT_TRUE(gate.changed.wait_for(lock, test::kWaitBound, [&] { return gate.entered >= calls; }));
    }
    void Release(int calls) {
        std::lock_guard lock(gate.mutex);
        gate.released = calls;
        gate.changed.notify_all();
    }

    Gate gate;
    search::test::FakeVolumes volumes;
    // SYSTEMTIME has the weekday third, so the 4 is Thursday and the day is the 17th, at 20:30:05.
    SYSTEMTIME now{2026, 12, 4, 17, 20, 30, 5, 0};
    std::mutex resultMutex;
    std::vector<AnalysisResult> results;
    std::vector<int> progress;
    bool stopped = false;
    std::atomic<int> finishedCalls{0};

    AnalysisSearchRun::Finished Finished() {
        return [this](std::vector<AnalysisResult> found, bool wasStopped) {
            std::lock_guard lock(resultMutex);
            results = std::move(found);
            stopped = wasStopped;
            // Raised after the results are stored, so a test that sees the new count finds them in
            // place.
            ++finishedCalls;
        };
    }
    RecorderCardSearch::Progress Progress() {
        return [this](int done) {
            std::lock_guard lock(resultMutex);
            progress.push_back(done);
        };
    }
};

TEST_F(AnalysisSearchRunTest, ASearchRunsBesideTheCallerAndHandsOverItsResultsOnce) {
    AnalysisSearchRun run(RecorderCardSearch(&volumes, {&OneRecord, &HeldCount}));
    ASSERT_TRUE(run.Start(DefaultSearchRange(now), Progress(), Finished()));
    WaitEntered(1);
    EXPECT_TRUE(run.Running());
    EXPECT_FALSE(run.Start(DefaultSearchRange(now), Progress(), Finished()));  // one at a time
    Release(2);
    ASSERT_TRUE(zv::test::WaitUntil([&] { return finishedCalls.load() == 1; }));
    // The count rises inside the callback, so this holds reliably only if the run stops counting
    // as running before it calls Finished.
    EXPECT_FALSE(run.Running());
    std::lock_guard lock(resultMutex);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(results.size(), 2u);
    EXPECT_EQ(progress, (std::vector<int>{1, 2}));
}

TEST_F(AnalysisSearchRunTest, AStopEndsTheSearchBeforeItsNextDiskAndListsNothing) {
    AnalysisSearchRun run(RecorderCardSearch(&volumes, {&OneRecord, &HeldCount}));
    ASSERT_TRUE(run.Start(DefaultSearchRange(now), Progress(), Finished()));
    WaitEntered(1);
    // The gate still holds the search here and is opened by this same thread afterwards, so Stop
    // has to return without waiting for the search to end.
    run.Stop();
    Release(1);
    ASSERT_TRUE(zv::test::WaitUntil([&] { return finishedCalls.load() == 1; }));
    {
        std::lock_guard lock(resultMutex);
        EXPECT_TRUE(stopped);
        EXPECT_TRUE(results.empty());
        EXPECT_EQ(gate.entered, 1);  // the second disk was never searched
    }

    // The next search runs whole.
    ASSERT_TRUE(run.Start(DefaultSearchRange(now), Progress(), Finished()));
    // The stopped search used call 0; this one makes calls 1 and 2, and call 2 needs a total of 3.
    Release(3);
    ASSERT_TRUE(zv::test::WaitUntil([&] { return finishedCalls.load() == 2; }));
    std::lock_guard lock(resultMutex);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(results.size(), 2u);
}

TEST_F(AnalysisSearchRunTest, EndingTheRunWaitsForASearchThatIsUnderWay) {
    {
        AnalysisSearchRun run(RecorderCardSearch(&volumes, {&OneRecord, &HeldCount}));
        ASSERT_TRUE(run.Start(DefaultSearchRange(now), Progress(), Finished()));
        WaitEntered(1);
        // Opened before the block ends: the run's destructor waits for the search, and nobody else
        // would let it go. The count below is then read without polling.
        Release(2);
    }
    EXPECT_EQ(finishedCalls.load(), 1);
}

}  // namespace
}  // namespace zv::analysis
