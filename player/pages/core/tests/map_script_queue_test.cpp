/*
 * Checks the queue that hands script calls, queued by one or more threads, to the map browser. A
 * timer tick trims a queue of more than 100 calls even while the browser is not ready; once it is,
 * a tick runs all waiting calls as one text and returns how many there were. The kind decides what
 * trimming may take: positions go first, other calls next, and settings stay.
 */
#include "player/pages/core/map_script_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using zv::maps::MapScript;
using zv::maps::MapScriptKind;
using zv::maps::MapScriptQueue;

// The members need no lock because only the test's own thread runs ScriptTimerProc, also while
// other threads queue.
class FakeBrowser : public zv::maps::MapScriptRunner {
public:
    bool IsBrowserReady() const override { return ready; }
    void ExecuteScript(const std::wstring& text) override { runs.push_back(text); }

    bool ready = false;
    std::vector<std::wstring> runs;
};

MapScript Position(int i) {
    return {L"MoveCar(" + std::to_wstring(i) + L")", MapScriptKind::kPosition};
}

TEST(MapScriptQueue, NothingRunsBeforeTheReadyPageThenOneBatchPerTickInOrder) {
    MapScriptQueue queue;
    FakeBrowser browser;
    queue.QueueScript({L"SetConvertCoorFlag(1)", MapScriptKind::kSetting});
    queue.QueueScript(Position(1));
    EXPECT_EQ(queue.ScriptTimerProc(browser), 0u);
    EXPECT_TRUE(browser.runs.empty());
    EXPECT_EQ(queue.Size(), 2u);

    browser.ready = true;
    EXPECT_EQ(queue.ScriptTimerProc(browser), 2u);
    ASSERT_EQ(browser.runs.size(), 1u);
    // Each call has its own try block, so one that throws doesn't stop those after it.
    EXPECT_EQ(browser.runs[0], L"try{SetConvertCoorFlag(1)}catch(e){}\ntry{MoveCar(1)}catch(e){}\n");
    EXPECT_EQ(queue.ScriptTimerProc(browser), 0u);
    EXPECT_EQ(browser.runs.size(), 1u) << "an empty queue runs nothing";

    queue.QueueScript(Position(2));
    queue.QueueScript(Position(3));
    queue.ScriptTimerProc(browser);
    ASSERT_EQ(browser.runs.size(), 2u);
    EXPECT_EQ(browser.runs[1], L"try{MoveCar(2)}catch(e){}\ntry{MoveCar(3)}catch(e){}\n");
}

TEST(MapScriptQueue, AnOverfullQueueDropsPositionsFirstAndKeepsFlagAndLanguage) {
    MapScriptQueue queue;
    FakeBrowser browser;
    queue.QueueScript({L"SetConvertCoorFlag(0)", MapScriptKind::kSetting});
    for (int i = 0; i < 50; ++i) queue.QueueScript(Position(i));
    queue.QueueScript({L"setMapLanguage(\"en\")", MapScriptKind::kSetting});
    for (int i = 50; i < 99; ++i) queue.QueueScript(Position(i));
    // 1 + 50 + 1 + 49 calls, one more than the limit. The next tick removes all 99 positions, not
    // just the surplus one, which leaves the two settings in their order.
    ASSERT_EQ(queue.Size(), 101u);
    EXPECT_EQ(queue.ScriptTimerProc(browser), 0u);
    EXPECT_EQ(queue.Size(), 2u);
    browser.ready = true;
    queue.ScriptTimerProc(browser);
    ASSERT_EQ(browser.runs.size(), 1u);
    EXPECT_EQ(browser.runs[0],
              L"try{SetConvertCoorFlag(0)}catch(e){}\ntry{setMapLanguage(\"en\")}catch(e){}\n");

    // Exactly at the limit nothing is dropped; other calls go oldest first once positions are gone.
    for (int i = 0; i < 100; ++i) queue.QueueScript({L"clearHistorylines(\" \")", MapScriptKind::kOther});
    browser.ready = false;
    queue.ScriptTimerProc(browser);
    EXPECT_EQ(queue.Size(), 100u);
    // The 100 other calls and this setting make 101, so the tick drops one call and 100 remain.
    queue.QueueScript({L"SetConvertCoorFlag(1)", MapScriptKind::kSetting});
    queue.ScriptTimerProc(browser);
    EXPECT_EQ(queue.Size(), 100u);
}

TEST(MapScriptQueue, ClearDropsTheCarCallsAndKeepsTheSettingsForThePage) {
    MapScriptQueue queue;
    FakeBrowser browser;
    queue.QueueScript({L"SetConvertCoorFlag(0)", MapScriptKind::kSetting});
    queue.QueueScript(Position(1));
    queue.QueueScript({L"setMapLanguage(\"en\")", MapScriptKind::kSetting});
    queue.QueueScript({L"clearHistorylines(\" \")", MapScriptKind::kOther});
    queue.ClearScriptQueue();
    browser.ready = true;
    EXPECT_EQ(queue.ScriptTimerProc(browser), 2u);
    ASSERT_EQ(browser.runs.size(), 1u);
    EXPECT_EQ(browser.runs[0],
              L"try{SetConvertCoorFlag(0)}catch(e){}\ntry{setMapLanguage(\"en\")}catch(e){}\n");

    queue.QueueScript(Position(2));
    queue.ClearScriptQueue();
    EXPECT_EQ(queue.ScriptTimerProc(browser), 0u);
}

TEST(MapScriptQueue, SixteenThreadsQueueWhileTicksDrain) {
    MapScriptQueue queue;
    FakeBrowser browser;
    browser.ready = true;
    constexpr int kThreads = 16;
    constexpr int kEach = 500;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&queue, &running, t] {
            for (int i = 0; i < kEach; ++i) {
                // Queued as settings because the queue can pass 100 between ticks, and calls of
                // another kind could then be dropped and spoil the count of 8000.
                queue.QueueScript(
                    {L"s(" + std::to_wstring(t) + L"," + std::to_wstring(i) + L")", MapScriptKind::kSetting});
            }
            // Comes after the thread's last QueueScript, so once the count reads 0 all calls have
            // been queued.
            running.fetch_sub(1);
        });
    }
    size_t ran = 0;
    while (running.load() > 0) ran += queue.ScriptTimerProc(browser);
    for (auto& th : threads) th.join();
    // Calls may arrive between the loop's last drain and its reading 0, so one more tick collects
    // them.
    ran += queue.ScriptTimerProc(browser);
    EXPECT_EQ(ran, size_t{kThreads * kEach}) << "settings are never dropped";
    // Each thread's calls arrive in the order it queued them.
    std::vector<int> next(kThreads, 0);
    for (const std::wstring& batch : browser.runs) {
        // In s(3,17) the first stoi stops at the comma with 3 and the second at the bracket with
        // 17, which must equal next[3]. The catch(e) around each call holds no s( that could
        // match.
        for (size_t at = batch.find(L"s("); at != std::wstring::npos; at = batch.find(L"s(", at + 1)) {
            const int t = std::stoi(batch.substr(at + 2));
            const int i = std::stoi(batch.substr(batch.find(L',', at) + 1));
            EXPECT_EQ(i, next[t]++);
        }
    }
}

}  // namespace
