// The arithmetic of play: frame rate, codec and audio type, pacing, speed, attach records, slider pages,
// progress records and the windows of a layout.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "player/play/core/krd_play_rules.h"
#include "player/play/core/media_attach_info.h"
#include "player/play/core/media_info.h"
#include "player/play/core/play_grid_core.h"
#include "player/play/core/play_progress.h"
#include "player/play/core/play_speed.h"
#include "player/play/core/progress_pages.h"

namespace {

using namespace zv::play;

// Copies the four characters in memory order, so the code has the same bytes as a tag read
// straight from a file. The text must hold at least four characters.
uint32_t FourCc(const char* text) {
    uint32_t code = 0;
    std::memcpy(&code, text, 4);
    return code;
}

TEST(KrdPlayRules, FrameRateShown) {
    // Each row holds a frame count, the start and end second and the rate expected. The average is
    // brought down to one of the rates 25, 20, 15, 10 or 8: 96 frames in 4 s are 24 a second and
    // give 20. A range without length gives 25 instead of a division by zero.
    struct Case {
        uint32_t frames, start, end;
        int fps;
    } const cases[] = {
        {100, 1000, 1000, 25},                                   // end not after start
        {100, 1000, 900, 25},                                    // end before start
        {108, 0, 4, 25},                                         // 27
        {96, 0, 4, 20},                                          // 24
        {48, 0, 4, 10},                                          // 12
        {60, 0, 4, 15},        {32, 0, 4, 8}, {165, 0, 10, 15},  // 16 with 5 frames over: 17, cut to 15
        {104, 0, 10, 10},                                        // 10 with 4 over
    };
    for (const Case& c : cases) {
        // All rows fail on the same line, so the trace tells which one it was.
        SCOPED_TRACE(testing::Message() << c.frames << " frames " << c.start << ".." << c.end);
        EXPECT_EQ(KrdFrameRate(c.frames, c.start, c.end), c.fps);
    }
}

TEST(KrdPlayRules, AudioTypeAndCodec) {
    EXPECT_EQ(AudioTypeOf(FourCc("711A")), 11);
    EXPECT_EQ(AudioTypeOf(FourCc("711u")), 12);
    EXPECT_EQ(AudioTypeOf(FourCc("GRAW")), 0);
    EXPECT_EQ(AudioTypeOf(FourCc("AAC ")), 3);
    EXPECT_EQ(CodecFlagOf(FourCc("H265")), 1);
    EXPECT_EQ(CodecFlagOf(FourCc("H264")), 0);
    // Tags are matched with their case, so the lower-case form is not taken for H265.
    EXPECT_EQ(CodecFlagOf(FourCc("h265")), 0);
    EXPECT_EQ(AudioCodecDisplayName(11), L"G711A");
    EXPECT_EQ(AudioCodecDisplayName(3), L"MG726_32K");
}

TEST(KrdPlayRules, PacingDelayAndSleep) {
    // This variable carries the previous pts, in microseconds, from call to call, so the order of
    // the calls is part of the test. A refused step still moves it: after the jump to 7'000'000
    // and the return to 6'000'000, the next 7'000'000 is exactly 1000 ms on and is accepted.
    uint64_t last = 0;
    EXPECT_EQ(PacingDelayMs(40, 0, last), 40u);            // no pts: the reader's duration
    EXPECT_EQ(PacingDelayMs(40, 5'000'000, last), 40u);    // first pts: the duration
    EXPECT_EQ(PacingDelayMs(40, 5'040'000, last), 40u);    // the pts step
    EXPECT_EQ(PacingDelayMs(40, 7'000'000, last), 33u);    // a jump over 1 s
    EXPECT_EQ(PacingDelayMs(40, 6'000'000, last), 33u);    // backwards
    EXPECT_EQ(PacingDelayMs(40, 7'000'000, last), 1000u);  // exactly 1 s
    EXPECT_EQ(PacingDelayMs(-5, 0, last), 33u);            // a broken duration

    // What is left of the delay is scaled by the speed: at -5, 40 - 5 = 35 ms become 35 * 32 =
    // 1120, and at 1, 40 ms are halved to 20. When the elapsed time has reached or passed the
    // delay, the sleep is 1 ms and is not stretched, even at -5.
    struct Case {
        uint32_t delay;
        uint64_t elapsed;
        int speed;
        uint32_t sleep;
    } const cases[] = {
        {40, 5, 6, 0},  {40, 5, -5, 1120}, {40, 5, 0, 35},       {40, 0, 1, 20},
        {40, 40, 0, 1}, {40, 90, -5, 1},   {1000, 0, -5, 32000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delay << "/" << c.elapsed << " at " << c.speed);
        EXPECT_EQ(PacingSleepMs(c.delay, c.elapsed, c.speed), c.sleep);
    }
}

TEST(PlaySpeed, CyclesAndLabels) {
    int speed = 0;
    // The speed is a power of two, so five steps from 0 give 5, shown as X32. One more gives X64,
    // and the step after that wraps round to 0.
    for (int i = 0; i < 5; ++i) speed = ChangePlaySpeed(speed, true);
    EXPECT_EQ(speed, 5);
    EXPECT_EQ(PlaySpeedText(speed), L" X32");
    speed = ChangePlaySpeed(speed, true);
    EXPECT_EQ(PlaySpeedText(speed), L" X64");
    EXPECT_EQ(ChangePlaySpeed(speed, true), 0);
    EXPECT_EQ(ChangePlaySpeed(2, false), 0);  // slow from X4 gives X1
    // A step against the current direction goes straight back to normal speed, not to the
    // neighbouring step.
    EXPECT_EQ(ChangePlaySpeed(-3, true), 0);
    speed = 0;
    for (int i = 0; i < 5; ++i) speed = ChangePlaySpeed(speed, false);
    EXPECT_EQ(PlaySpeedText(speed), L" X1/32");
    // The slow side ends at -5, one step sooner than the fast side, and wraps to 0 as well.
    EXPECT_EQ(ChangePlaySpeed(speed, false), 0);
    // A value outside the range is labelled as normal speed.
    EXPECT_EQ(PlaySpeedText(9), L" X1");
}

TEST(MediaAttachInfo, StoredLengths) {
    // The short record is 27 leading bytes and six slots of 8, 27 + 48 = 75. Filling it with its
    // own indexes makes a shifted byte visible in the comparison below.
    std::vector<uint8_t> short75(75);
    for (size_t i = 0; i < short75.size(); ++i) short75[i] = static_cast<uint8_t>(i);
    for (int slot = 0; slot < 6; ++slot) {
        // Eight bytes take in the closing zero. The digit sits at offset 6 of the slot, hence 27 +
        // 6 = 33 in the next line.
        std::memcpy(&short75[27 + 8 * slot], "EVENT-0", 8);
        short75[33 + 8 * slot] = static_cast<uint8_t>('0' + slot);
    }
    const auto widened = ReadAttachRecord(short75.data(), 75);
    ASSERT_TRUE(widened);
    EXPECT_EQ(std::memcmp(&*widened, short75.data(), 27), 0);
    for (int slot = 0; slot < 6; ++slot) {
        EXPECT_EQ(EventSlotText(*widened, slot), "EVENT-" + std::to_string(slot)) << slot;
    }
    // The widened record has twelve slots of 16 bytes, and the six that the short form lacks read
    // as empty.
    for (int slot = 6; slot < 12; ++slot) EXPECT_EQ(EventSlotText(*widened, slot), "") << slot;

    // The full record is 27 + 12 * 16 = 219 bytes, so a longer input is cut there. The last slot
    // then has no closing zero.
    std::vector<uint8_t> full(300, 'x');
    const auto cut = ReadAttachRecord(full.data(), 300);
    ASSERT_TRUE(cut);
    EXPECT_EQ(EventSlotText(*cut, 11), std::string(16, 'x'));  // a full slot is read within its 16 bytes

    // Of 40 bytes, 27 are the leading part, which leaves 13 for slot 0 and none for slot 1.
    const auto partial = ReadAttachRecord(full.data(), 40);
    ASSERT_TRUE(partial);
    EXPECT_EQ(EventSlotText(*partial, 0), std::string(13, 'x'));  // zeros past what was stored
    EXPECT_EQ(EventSlotText(*partial, 1), "");

    // One byte less than the leading part is refused, and so is a null pointer, whatever length
    // comes with it.
    EXPECT_FALSE(ReadAttachRecord(full.data(), 26));
    EXPECT_FALSE(ReadAttachRecord(nullptr, 219));
}

TEST(ProgressPages, TwelveMinutesInFiveMinutePages) {
    ProgressPages pages;
    pages.Reset(5 * 60);
    // The 720 s split into pages of 300, 300 and 120 s. Page times count from the start of the
    // range, not from second 1000.
    pages.SetRange(1000, 1000 + 720);
    const std::vector<ProgressTimeRange> list = pages.Pages();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].start, 0u);
    EXPECT_EQ(list[1].start, 300u);
    EXPECT_EQ(list[2].start, 600u);
    EXPECT_EQ(list[2].end, 720u);
    EXPECT_EQ(list[2].length, 120u);

    // The position is a percentage of the current page, not of the recording: 150 of 300 s is 50.
    // The call can also turn the page, so these lines depend on their order.
    EXPECT_EQ(pages.RelativeSliderPosition(720000, 150000), 50);
    EXPECT_EQ(pages.RelativeSliderPosition(720000, 330000), 10);  // past page 0: on to page 1
    EXPECT_EQ(pages.Index(), 1u);
    // On page 1 the middle is 300 s plus half of 300 s, which is 450000 ms.
    EXPECT_DOUBLE_EQ(pages.DragTimeMs(50), 450000);
    // The last page is only 120 s long, so 60 s into it is already 50.
    EXPECT_EQ(pages.RelativeSliderPosition(720000, 660000), 50);
    EXPECT_EQ(pages.RelativeSliderPosition(720000, 730000), 0);  // past the last page
}

TEST(ProgressPages, NoPagesWithoutPagingOrRange) {
    ProgressPages pages;
    pages.Reset(0);
    pages.SetRange(0, 600);
    EXPECT_TRUE(pages.Pages().empty());
    // Paging is on again here, so the empty lists that follow come from the range alone.
    pages.Reset(300);
    pages.SetRange(600, 600);
    EXPECT_TRUE(pages.Pages().empty());
    pages.SetRange(600, 100);
    EXPECT_TRUE(pages.Pages().empty());
    EXPECT_EQ(pages.RelativeSliderPosition(1000, 500), 0);
    EXPECT_DOUBLE_EQ(pages.DragTimeMs(50), 0);
}

TEST(PlayProgress, RecordsOfFrames) {
    SharedPlayState state;
    ProgressPages pages;
    state.m_sStartTime = 1000;
    state.m_sEndTime = 1600;
    struct Case {
        int type;
        uint32_t current, frame, total, drag;
        uint32_t played;
        int position;
    } const cases[] = {
        {kPlayTypeFile, 0, 150000, 600000, 0, 150000, 25},
        {kPlayTypeFolder, 0, 150000, 600000, 300000, 300000, 50},  // drag offset not reached yet
        {kPlayTypeFile, 0, 150000, 600000, 100000, 150000, 25},
        {kPlayTypeTimePlay, 1300, 5, 600000, 0, 300000, 50},  // the common time, not the frame's
        {kPlayTypeTimePlay, 900, 5, 600000, 0, 0, 0},         // current before start
        {kPlayTypeFile, 0, 0, 0, 0, 0, 0},                    // a reset
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " frame " << c.frame);
        // Set anew for each row, because for file and folder play the call itself writes the
        // current time: 150000 ms played make it 1000 + 150 = 1150.
        state.m_sCurrTime = c.current;
        const PlayProgress record = MakePlayProgress(state, pages, c.type, c.frame, c.total, c.drag);
        EXPECT_EQ(record.played, c.played);
        EXPECT_EQ(record.position, c.position);
        if (c.total != 0 && (c.type == kPlayTypeFile || c.type == kPlayTypeFolder)) {
            EXPECT_EQ(state.m_sCurrTime, 1000 + c.played / 1000);
        }
    }
    state.m_sEndTime = 1000;  // end not after start: position 0
    state.m_sCurrTime = 1000;
    EXPECT_EQ(MakePlayProgress(state, pages, kPlayTypeTimePlay, 0, 1000, 0).position, 0);
}

TEST(PlayProgress, QueueNeverGoesBackAndShowsTheNewest) {
    PlayProgressQueue queue;
    EXPECT_EQ(queue.Push({1000, 10000, 0}).position, -1);  // 0 leaves the slider where it is
    queue.Push({5000, 10000, 50});
    // The push returns the record that counts, so an older one gets back the values of the newer
    // one still queued.
    const PlayProgress behind = queue.Push({4000, 10000, 40});
    EXPECT_EQ(behind.played, 5000u);
    EXPECT_EQ(behind.position, 50);
    // Taking the newest empties the queue, so the second take finds nothing and a lower position
    // is accepted again.
    const auto newest = queue.TakeNewest();
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->played, 5000u);
    EXPECT_FALSE(queue.TakeNewest());
    EXPECT_EQ(queue.Push({4000, 10000, 40}).position, 40);  // nothing queued to hold it back
}

TEST(PlayProgress, SliderViewAndDrag) {
    SharedPlayState state;
    ProgressPages pages;
    // A record with a total of 0 puts the slider at 0, although its position of -1 otherwise means
    // that the slider is left alone.
    EXPECT_EQ(*SliderViewFor(state, {0, 0, -1}).label, L"00:00:00/00:00:00 X1");
    EXPECT_EQ(*SliderViewFor(state, {0, 0, -1}).position, 0);

    state.m_sStartTime = 1000;
    state.m_sEndTime = 1000 + 3723;
    state.m_sCurrTime = 1000 + 61;
    state.m_sPlaySpeed = -1;
    // The length of 3723 s is 1 h 2 min 3 s. The 61.5 s played show as 62, although the current
    // time is 61 s after the start.
    SliderView view = SliderViewFor(state, {61'500, 3'723'000, -1});
    EXPECT_FALSE(view.position);
    EXPECT_EQ(*view.label, L"00:01:02/01:02:03 X1/2");
    state.g_lastAttachTime = 1000 + 60;  // within a second of the current time: the attach time shows
    EXPECT_EQ(*SliderViewFor(state, {61'500, 3'723'000, 2}).label, L"00:01:00/01:02:03 X1/2");
    // Cleared so that the attach time can't decide the label of the next case.
    state.g_lastAttachTime = 0;
    state.m_sEndTime = 1003;  // a recording of 3.96 s at its end: never past its length
    state.m_sCurrTime = 1003;
    EXPECT_EQ(*SliderViewFor(state, {3'960, 3'960, 100}).label, L"00:00:03/00:00:03 X1/2");
    state.m_sEndTime = 1000 + 3723;
    // A current time before the start yields no label, but the slider position is still passed on.
    state.m_sCurrTime = 999;
    view = SliderViewFor(state, {61'500, 3'723'000, 2});
    EXPECT_EQ(*view.position, 2);
    EXPECT_FALSE(view.label);

    state.m_sStartTime = 5000;
    state.m_sEndTime = 5600;
    // The pages were never given a range, so the drag covers the whole recording: half of 600 s is
    // 300000 ms. With the end before the start, the target falls back to the start.
    const DragTarget target = DragTargetFor(state, pages, 50);
    EXPECT_EQ(target.offsetMs, 300000u);
    EXPECT_EQ(target.second, 5300u);
    state.m_sEndTime = 4000;
    EXPECT_EQ(DragTargetFor(state, pages, 50).second, 5000u);
}

TEST(PlayGridLayout, WindowsOfChannels) {
    struct Case {
        // Window numbers run four to a row in every layout, and 0 means no window. In the
        // three-column layout 2, channel 4 opens the second row as window 5, and channel 9 closes
        // the third as 8 + 3 = 11.
        int layout, channel, window;
    } const cases[] = {
        {1, 1, 1},  {1, 3, 5},  {1, 6, 0},   {0, 1, 0},  {2, 4, 5},
        {2, 9, 11}, {2, 10, 0}, {3, 16, 16}, {3, 17, 0}, {3, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowForChannel(c.layout, c.channel), c.window) << c.layout << "/" << c.channel;
    }
    // Layouts 1, 2 and 3 hold 4, 9 and 16 windows, so 5 and 10 are the first values that need the
    // next one.
    EXPECT_EQ(LayoutForChannels(4), 1);
    EXPECT_EQ(LayoutForChannels(5), 2);
    EXPECT_EQ(LayoutForChannels(10), 3);
}

}  // namespace
