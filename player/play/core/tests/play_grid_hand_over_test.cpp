// The grid's hand-over of jobs to its windows, its transport commands and the slider drag.
#include <gtest/gtest.h>

#include "player/play/core/tests/play_test_support.h"

namespace {

using namespace playtest;

TEST(PlayGridHandOver, ChannelsGoToTheirWindowsInTheLayout) {
    GridFixture fixture(16);
    ChannelPlayJobMap jobs;
    for (const int channel : {1, 3, 6})
        jobs[channel][100] = TimePlayJob(L"ch" + std::to_wstring(channel), 100, 200);
    // Channels 1 and 3 land in windows 1 and 5, because window numbers run four to a row even when
    // the layout shows two. Channel 6 has no window here, so only two plays start, yet its job
    // stays in the grid's map.
    fixture.grid.SetLayout(1);
    EXPECT_EQ(fixture.grid.AddFileInfo(jobs, PLAYCONTROL_TIMEPLAY), (std::vector<int>{1, 5}));
    ASSERT_TRUE(fixture.WaitIdle());
    EXPECT_EQ(fixture.played.started().size(), 2u);
    EXPECT_EQ(fixture.grid.ChannelPlayJobs()->size(), 3u);

    // Layout 0 gives no channel a window, so the same jobs are handed to nobody.
    fixture.grid.SetLayout(0);
    EXPECT_TRUE(fixture.grid.AddFileInfo(jobs, PLAYCONTROL_TIMEPLAY).empty());
    fixture.grid.SetLayout(3);
    // In the sixteen-window layout the channel number and the window number are the same.
    EXPECT_EQ(fixture.grid.AddFileInfo(jobs, PLAYCONTROL_TIMEPLAY), (std::vector<int>{1, 3, 6}));
    ASSERT_TRUE(fixture.WaitIdle());
}

TEST(PlayGridHandOver, PlayControlByMode) {
    GridFixture fixture(4);
    const Stream stream = LoadStream("h264");
    const std::wstring file = WriteContainer(SpecOf(stream, {.frames = 10}), "control.krd");
    PlayGridCore& grid = fixture.grid;

    // One-file mode: window 1 takes the command; after its list ended it plays its last file again.
    grid.SetPlayType(kPlayTypeFile);
    // The gate is closed before the job is handed over and opened after the switches, so that the
    // ten frames don't run out between the checks.
    fixture.state.playPauseGate.Close();
    fixture.Window(0).SetPlayFileInfo({{0, fixture.Job(file)}}, PLAYCONTROL_PLAY, false);
    // The commands wait until the window has shown itself, so that they meet a play already under
    // way.
    ASSERT_TRUE(fixture.recorder->WaitFor([](const Recorder& r) { return r.Count(Event::kShowWnd) == 1; }));
    PlayGridCore::PlayControlResult result = grid.SwitchPlayPause();
    EXPECT_EQ(result.showPlaying, false);
    EXPECT_EQ(fixture.Window(0).GetPlayControl(), PLAYCONTROL_PAUSE);
    EXPECT_EQ(grid.SwitchPlayPause().showPlaying, true);
    EXPECT_EQ(fixture.Window(0).GetPlayControl(), PLAYCONTROL_PLAY);
    fixture.state.playPauseGate.Open();
    ASSERT_TRUE(fixture.WaitIdle());
    // The list has ended by now, so a play command has nothing to continue and starts the last
    // file afresh. That makes two starts and 10 + 10 = 20 decoded frames.
    result = grid.SetPlayControl(PLAYCONTROL_PLAY);
    EXPECT_TRUE(result.replayed);
    ASSERT_TRUE(fixture.WaitIdle());
    EXPECT_EQ(fixture.played.started().size(), 2u);
    EXPECT_EQ(fixture.recorder->Count(Event::kDecode), 20u);

    // Batch mode: nothing.
    grid.SetPlayType(kPlayTypeBatch);
    EXPECT_FALSE(grid.SetPlayControl(PLAYCONTROL_PLAY).showPlaying);

    // Time play: a step goes to every window.
    grid.SetPlayType(kPlayTypeTimePlay);
    fixture.state.playPauseGate.Close();
    for (int slot = 0; slot < 4; ++slot) {
        fixture.Window(slot).SetPlayFileInfo({{0, fixture.Job(file)}}, PLAYCONTROL_TIMEPLAY, false);
    }
    EXPECT_FALSE(grid.SetPlayControl(PLAYCONTROL_STEP).showPlaying);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(fixture.Window(slot).GetPlayControl(), PLAYCONTROL_STEP) << slot;
    // The stop is asked for while the gate is still closed, so it has to succeed without the files
    // being played out first.
    EXPECT_TRUE(grid.StopAllPlay());
    fixture.state.playPauseGate.Open();
}

// The Space key pauses and continues a time play, whose windows play under the time-play control, also when
// window 1 has no channel.
TEST(PlayGridHandOver, TheSpaceKeyPausesAndContinuesATimePlay) {
    GridFixture fixture(4);
    const std::wstring file = WriteContainer(SpecOf(LoadStream("h264"), {.frames = 10}), "space.krd");
    PlayGridCore& grid = fixture.grid;
    grid.SetPlayType(kPlayTypeTimePlay);
    fixture.state.playPauseGate.Close();
    // Slot 0 is window 1 and stays without a job, so the grid can't take its state from the first
    // window alone.
    for (int slot = 1; slot < 4; ++slot)
        fixture.Window(slot).SetPlayFileInfo({{0, fixture.Job(file)}}, PLAYCONTROL_TIMEPLAY, false);
    // The first press pauses and the second continues. Afterwards the windows hold the plain play
    // control, not the time-play control they started with.
    for (const auto& [playing, control] :
         {std::pair{false, PLAYCONTROL_PAUSE}, std::pair{true, PLAYCONTROL_PLAY}}) {
        EXPECT_EQ(grid.SwitchPlayPause().showPlaying, playing);
        for (int slot = 1; slot < 4; ++slot)
            EXPECT_EQ(fixture.Window(slot).GetPlayControl(), control) << slot;
    }
    EXPECT_TRUE(grid.StopAllPlay());
    fixture.state.playPauseGate.Open();
}

TEST(PlayGridHandOver, ADragSeeksThePlayingFile) {
    GridFixture fixture;
    const Stream stream = LoadStream("h264");
    const std::wstring file = WriteContainer(SpecOf(stream, {.attachBytes = 0}), "drag.krd");
    // Paused on the first frame, dragged to the end of the 1 s range: play resumes at the key frame of 1 s.
    fixture.grid.SetPlayType(kPlayTypeFile);
    fixture.Window().SetPlayFileInfo({{0, fixture.Job(file)}}, PLAYCONTROL_PAUSE, false);
    // Frame 0 must be on show before the drag, otherwise the count of decoded frames below would
    // not be fixed.
    ASSERT_TRUE(fixture.recorder->WaitFor([](const Recorder& r) { return r.Count(Event::kShowLast) > 0; }));
    // The slider runs from 0 to 100, so 100 is the end of the range: 1000 ms, or one second after
    // the start time.
    const PlayGridCore::SliderRelease release = fixture.grid.ReleasedcaptureSlider(100);
    EXPECT_EQ(release.target.offsetMs, 1000u);
    EXPECT_EQ(release.target.second, fixture.state.m_sStartTime + 1);
    ASSERT_TRUE(fixture.Window().ChangePlayControl(PLAYCONTROL_PLAY));
    ASSERT_TRUE(fixture.WaitIdle());
    const std::vector<Event> decodes = fixture.recorder->Of(Event::kDecode);
    // Frames 1 to 24 are skipped by the seek, which leaves 1 + 25 = 26 decodes.
    ASSERT_EQ(decodes.size(), 26u);  // frame 0, then frames 25 to 49
    // The test rests on the sample stream having a key frame at index 25. The assertion stops it
    // here if the sample changes.
    const Packet& key = stream.packets[25];
    ASSERT_TRUE(key.key);
    EXPECT_EQ(decodes[1].value, 3);
    // Comparing the bytes shows that decoding resumed with exactly this packet, and with the whole
    // of it.
    EXPECT_TRUE(decodes[1].data ==
                std::vector<uint8_t>(stream.bytes.begin() + static_cast<ptrdiff_t>(key.pos),
                                     stream.bytes.begin() + static_cast<ptrdiff_t>(key.pos + key.size)));
}

TEST(PlayGridHandOver, ATimePlayDragKeepsWhatLiesAtOrAfterTheTarget) {
    GridFixture fixture(16);
    PlayGridCore& grid = fixture.grid;
    grid.SetPlayType(kPlayTypeTimePlay);
    grid.SetLayout(1);
    fixture.state.m_sStartTime = 1000;
    fixture.state.m_sEndTime = 2000;
    ChannelPlayJobMap jobs;
    // The range is 1000 to 2000, so a drag to 50 aims at 1500. The job of channel 1 ends at 1400
    // and drops out, that of channel 2 spans the target, and that of channel 6 starts after it.
    jobs[1][1000] = TimePlayJob(L"a", 1000, 1400);
    jobs[2][1000] = TimePlayJob(L"b", 1000, 1600);
    jobs[6][1800] = TimePlayJob(L"c", 1800, 1900);
    grid.AddFileInfo(jobs, PLAYCONTROL_TIMEPLAY);
    // Slots count from 0. The selection is made before the drag to check that it survives the
    // change of layout.
    fixture.Window(4).SetSelected(true);
    const PlayGridCore::SliderRelease release = grid.ReleasedcaptureSlider(50);
    EXPECT_EQ(release.target.second, 1500u);
    EXPECT_TRUE(release.timePlayRebuilt);
    // The highest channel number decides the layout, not how many channels are left: two remain,
    // but four windows would not reach channel 6.
    EXPECT_EQ(release.layout, 2);  // channel 6 is the highest: nine windows
    EXPECT_EQ(release.selectedSlot, 4);
    EXPECT_EQ(release.windows, (std::vector<int>{2, 7}));  // channels 2 and 6 in the nine-window layout
    EXPECT_EQ(fixture.state.m_sCurrTime, 1500u);
    ASSERT_TRUE(fixture.WaitIdle());

    // Past every recording: nothing plays.
    const PlayGridCore::SliderRelease late = grid.ReleasedcaptureSlider(100);
    EXPECT_FALSE(late.timePlayRebuilt);
    EXPECT_TRUE(late.windows.empty());
}

}  // namespace
