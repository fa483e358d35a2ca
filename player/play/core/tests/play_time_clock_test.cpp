// The common clock of synchronised time play: the lowest window time, the wait for windows behind, the
// 500 ms gate.
#include <gtest/gtest.h>

#include "player/play/core/tests/play_test_support.h"

namespace {

using namespace playtest;

TEST(TimePlayClock, GateLetsOneWindowPassEveryHalfSecond) {
    GridFixture fixture(0);
    PlayGridCore& grid = fixture.grid;
    EXPECT_TRUE(grid.TimePlayGate(1000));  // first call stores the tick
    EXPECT_TRUE(grid.TimePlayGate(1500));
    EXPECT_FALSE(grid.TimePlayGate(1501));
    EXPECT_TRUE(grid.TimePlayGate(1502));
    grid.SetTimePlayGateTick(3000);
    EXPECT_TRUE(grid.TimePlayGate(3400));
    EXPECT_FALSE(grid.TimePlayGate(3600));
}

TEST(TimePlayClock, CurrentTimeIsTheLowestWindowTime) {
    GridFixture fixture(4);
    EXPECT_FALSE(fixture.grid.SetCurrTimeByWnds());
    fixture.Window(1).SetCurrWndTime(5000);
    fixture.Window(3).SetCurrWndTime(4000);
    EXPECT_TRUE(fixture.grid.SetCurrTimeByWnds());
    EXPECT_EQ(fixture.state.m_sCurrTime, 4000u);
}

TEST(TimePlayClock, WaitForWindowsBehindByTheirRealChannels) {
    // Four windows in the four-window layout: channels 1, 2, 3, 4 play in slots 0, 1, 4, 5.
    GridFixture fixture(6);
    PlayGridCore& grid = fixture.grid;
    ChannelPlayJobMap jobs;
    jobs[1][1000] = TimePlayJob(L"", 1000, 1100);
    jobs[2][1000] = TimePlayJob(L"", 1000, 1050);
    jobs[2][1200] = TimePlayJob(L"", 1200, 1300);
    jobs[3][1000] = TimePlayJob(L"", 1000, 1100);
    jobs[4][1500] = TimePlayJob(L"", 1500, 1600);
    grid.SetChannelPlayJobs(jobs);
    for (int channel = 1; channel <= 4; ++channel) {
        grid.SetSlotChannel(zv::play::WindowForChannel(1, channel) - 1, channel);
    }
    // Slot 4 (channel 3) reads second 1060; slot 1 (channel 2) is behind at 1040 and has nothing at 1060:
    // it holds nobody back, and the common time moves to its next recording.
    fixture.Window(1).SetCurrReadTime(1040'000);
    EXPECT_TRUE(grid.SyncTimePlayWait(4, 1060'000));
    EXPECT_EQ(fixture.state.m_sCurrTime, 1200u);
    // Slot 0 (channel 1) behind at 1030 has a recording at 1060: wait for it.
    fixture.Window(0).SetCurrReadTime(1030'000);
    EXPECT_FALSE(grid.SyncTimePlayWait(4, 1060'000));
    // A window not behind holds nobody back; the slot's own time is not looked at.
    EXPECT_TRUE(grid.SyncTimePlayWait(0, 1030'000));
    // Slot 5 (channel 4) behind at 1020: its recording begins at 1500.
    fixture.Window(0).SetCurrReadTime(0);
    fixture.Window(1).SetCurrReadTime(0);
    fixture.Window(5).SetCurrReadTime(1020'000);
    EXPECT_TRUE(grid.SyncTimePlayWait(4, 1060'000));
    EXPECT_EQ(fixture.state.m_sCurrTime, 1500u);
    // A slot with no channel in the map holds nobody back.
    grid.ClearSlotChannels();
    fixture.Window(0).SetCurrReadTime(1030'000);
    EXPECT_TRUE(grid.SyncTimePlayWait(4, 1060'000));
}

TEST(TimePlayClock, DragKeepsTheRecordingsFromTheTarget) {
    ChannelPlayJobMap jobs;
    jobs[1][100] = TimePlayJob(L"", 100, 200);
    jobs[1][300] = TimePlayJob(L"", 300, 400);
    jobs[2][100] = TimePlayJob(L"", 100, 150);
    jobs[5][250] = TimePlayJob(L"", 250, 260);
    const ChannelPlayJobMap kept = zv::play::JobsFromTime(jobs, 180);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept.at(1).size(), 2u);
    EXPECT_EQ(kept.at(5).size(), 1u);
    EXPECT_TRUE(zv::play::JobsFromTime(jobs, 500).empty());
}

}  // namespace
