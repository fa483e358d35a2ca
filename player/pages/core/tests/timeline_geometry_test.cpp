/*
 * Checks the timeline arithmetic against worked numbers: time to pixel and back, row heights,
 * labels, bars, auto-scroll, zoom and picking. Day builds a fresh geometry wherever a test needs
 * one, and the test then overrides single fields, so no state passes between tests. The run
 * painting test works differently: it has no fixed numbers but compares the painted runs with a
 * column-by-column count over seeded random bars. Widths include the 20-pixel margin, so 1940
 * leaves 1920 pixels for the span, or 45 s a pixel for a day at zoom 1.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "player/pages/core/timeline_auto_scroll.h"
#include "player/pages/core/timeline_geometry.h"
#include "player/pages/core/timeline_rows.h"

namespace {

using namespace zv::timeline;

// scrollPos is in seconds from the start of the range, not in pixels, and nothing here limits it
// to the last page.
TimelineGeometry Day(int width, int zoom, int scrollPos = 0) {
    TimelineGeometry g;
    g.width = width;
    g.height = 200;
    g.zoom = zoom;
    g.startTime = 0;
    g.endTime = kDaySeconds;
    g.scrollPos = scrollPos;
    return g;
}

// Both directions truncate, so a round trip may come back early. With 4000 pixels at zoom 8 the
// span is 32000: 86399 s falls at 31999.6, becomes offset 31999, and that offset reads back as
// 86397 s.
TEST(TimelineGeometry, TimeAndOffsetsConvertIn64Bits) {
    const struct Case {
        int width, zoom, start, end, t, x, timeOfX;
    } cases[] = {
        {1940, 1, 0, 86400, 0, 20, 0},
        {1940, 1, 0, 86400, 43200, 980, 43200},
        {1940, 1, 0, 86400, -5, 20, 0},           // before the range: the margin
        {1940, 1, 0, 86400, 90000, 1940, 86400},  // after it: clamped to the end
        {4020, 8, 0, 86400, 86399, 32019, 86397},
        {4020, 15, 0, 86400, 86399, 60019, 86398},  // 60000 * 86399 does not fit 32 bits
        {4020, 15, 0, 86400, 86400, 60020, 86400},
        {1020, 1, 3600, 7200, 5400, 520, 5400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " zoom " << c.zoom << " t " << c.t);
        TimelineGeometry g = Day(c.width, c.zoom);
        g.startTime = c.start;
        g.endTime = c.end;
        EXPECT_EQ(g.TimeToX(c.t), c.x);
        // TimeToX answers in canvas pixels but XToTime takes an offset from the span's start, so
        // the margin has to come off in between.
        EXPECT_EQ(g.XToTime(c.x - kMargin), c.timeOfX);
    }
    const TimelineGeometry g = Day(4020, 15);
    // Offsets outside 0..60000 give the ends of the range instead of being extrapolated.
    EXPECT_EQ(g.XToTime(-1), 0);
    EXPECT_EQ(g.XToTime(60001), 86400);
    // The explicit zoom replaces the geometry's own 15, so the span here is 4000 pixels and 2000
    // is midday.
    EXPECT_EQ(g.XToTimeAtZoom(4000, 1), 86400);
    EXPECT_EQ(g.XToTimeAtZoom(2000, 1), 43200);
}

// A width of 20 is used up by the margin and smaller ones leave a negative view width, so the span
// is 0 or less. The conversions must then fall back to the range start, the margin or offset 0
// without dividing by the span.
TEST(TimelineGeometry, AWindowWithoutASpanIsNoView) {
    for (int width : {20, 10, 0, -5}) {
        SCOPED_TRACE(width);
        TimelineGeometry g = Day(width, 15);
        g.startTime = 100;
        EXPECT_FALSE(g.HasView());
        EXPECT_EQ(g.XToTime(50), 100);
        EXPECT_EQ(g.TimeToX(5000), kMargin);
        EXPECT_EQ(g.CursorOffsetOfTime(5000), 0);
        EXPECT_EQ(g.ClampOffset(30), 0);
    }
}

// The rows divide height - 44 with truncation: 100 leaves 56, or 14 for each of 4 rows. At 47 the
// 3 pixels left give 0, and 48 is the first height where 4 rows get a pixel each. Height 30 makes
// the area negative, which also has to come out as 0.
TEST(TimelineGeometry, RowsShareTheAreaAboveTheScaleAndVanishBelowAPixel) {
    const struct Case {
        int height, rows, rowHeight;
    } cases[] = {{100, 4, 14}, {100, 0, 0}, {44, 4, 0}, {30, 4, 0}, {47, 4, 0}, {48, 4, 1}, {300, 16, 16}};
    for (const Case& c : cases) {
        TimelineGeometry g = Day(1000, 1);
        g.height = c.height;
        EXPECT_EQ(g.RowHeight(c.rows), c.rowHeight) << c.height << " / " << c.rows;
    }
}

// These are offsets without the margin: 21600 s is a quarter of the day and so a quarter of 3840.
// Times outside the range stop at 0 and at the full span.
TEST(TimelineGeometry, CursorOffsetsOfTimes) {
    const TimelineGeometry g = Day(1940, 2);  // S 3840
    EXPECT_EQ(g.CursorOffsetOfTime(-1), 0);
    EXPECT_EQ(g.CursorOffsetOfTime(0), 0);
    EXPECT_EQ(g.CursorOffsetOfTime(21600), 960);
    EXPECT_EQ(g.CursorOffsetOfTime(86400), 3840);
    EXPECT_EQ(g.CursorOffsetOfTime(99999), 3840);
}

TEST(TimelineLabels, TextsReadTheClockAndTheDaysEndAs24) {
    EXPECT_EQ(HandleLabelText(0), L"00:00:00");
    EXPECT_EQ(HandleLabelText(3661), L"01:01:01");
    EXPECT_EQ(HandleLabelText(86399), L"23:59:59");
    EXPECT_EQ(HandleLabelText(86400), L"24:00:00");
    EXPECT_EQ(HandleLabelText(45296, L"CH1"), L"CH1,12:34:56");
    // The scale's last label reads the day's end whatever the range.
    TimelineGeometry g = Day(1940, 1);
    // With a range of one hour the 24 steps are 150 s each, so tick 12 reads 3600 + 1800 = 5400 s,
    // or 01:30:00.
    g.startTime = 3600;
    g.endTime = 7200;
    EXPECT_EQ(ScaleTickAt(g, 24).label, L"24:00:00");
    EXPECT_TRUE(ScaleTickAt(g, 24).labelRight);
    EXPECT_EQ(ScaleTickAt(g, 12).label, L"01:30:00");
    EXPECT_TRUE(ScaleTickAt(g, 0).label.empty());
    // Only every fourth tick after the first carries a label, so tick 6 has none although it is
    // one of the longer, even ticks.
    EXPECT_TRUE(ScaleTickAt(g, 6).label.empty());
    EXPECT_EQ(ScaleTickAt(g, 12).x, 980);
    // Even ticks end 15 pixels above the window's bottom and odd ones 10, giving 185 and 190 at
    // height 200.
    EXPECT_EQ(ScaleTickAt(g, 12).bottom, 185);
    EXPECT_EQ(ScaleTickAt(g, 13).bottom, 190);
    EXPECT_TRUE(ScaleTickAt(g, 8).major);
    EXPECT_FALSE(ScaleTickAt(g, 9).major);
}

TEST(TimelineLabels, PlacementFollowsTheViewAndStopsAtTheCanvasEnd) {
    const struct Case {
        const char* what;
        int offset, vx0, vx1, canvas;
        Box rect;
        bool right;
    } cases[] = {
        {"centred on its line", 500, 20, 1940, 1940, {495, 4, 545, 18}, false},
        {"line at the range start", 0, 20, 1940, 1940, {0, 4, 50, 18}, false},
        {"sticking out left of the view: starts at the window's left edge",
         982,
         1000,
         2920,
         28820,
         {980, 4, 1030, 18},
         false},
        {"line just left of the view", 960, 1000, 2920, 28820, {960, 4, 1010, 18}, false},
        {"sticking out right of the view", 2890, 1000, 2920, 28820, {2870, 4, 2920, 18}, false},
        {"line just right of the view", 2910, 1000, 2920, 28820, {2890, 4, 2940, 18}, false},
        {"line at the range end", 1920, 20, 1940, 1940, {1890, 4, 1940, 18}, false},
        {"past the canvas end: right-aligned against it", 1915, 100, 2020, 1940, {1890, 4, 1940, 18}, true},
    };
    // Offsets exclude the margin while vx0, vx1 and the rectangles are canvas x, so offset 982
    // means a line at 1002. Centring a 50-pixel label there would start it at 977; it is moved to
    // 980, which is window x 0 because window x 20 shows vx0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LabelPlacement p = PlaceLabel(c.offset, 50, 14, 4, c.vx0, c.vx1, c.canvas);
        EXPECT_EQ(p.rect, c.rect) << p.rect.left << "," << p.rect.right;
        EXPECT_EQ(p.alignRight, c.right);
    }
}

// The runs a row paints cover exactly the pixel columns its bars cover one by one: scattered bars of any
// length, and recordings that follow one another (some shorter than a pixel, some overlapping by a second).
TEST(TimelineRows, RunsCoverTheUnionOfTheBarsInTheWindow) {
    // The fixed seed repeats the same bars on every run of the test. Both generators draw from
    // this one engine, so adding or removing a draw changes all the bars that follow.
    std::mt19937 random(7);
    auto scattered = [&] {
        std::vector<TimelineSegment> bars;
        for (int i = 0; i < 400; ++i) {
            const int t0 = static_cast<int>(random() % 86400);
            // Every fifth bar may last hours; the others last 1 to 90 s, which at zoom 1 is about
            // two pixels or less.
            const int length =
                i % 5 == 0 ? static_cast<int>(random() % 20000) + 1 : static_cast<int>(random() % 90) + 1;
            bars.push_back({t0, std::min(86400, t0 + length), 255});
        }
        return bars;
    };
    auto chains = [&] {
        std::vector<TimelineSegment> bars;
        for (int chain = 0; chain < 60; ++chain) {
            int t = static_cast<int>(random() % 86000);
            for (int i = 0; i < 12 && t < 86400; ++i) {
                const int length = static_cast<int>(random() % (i % 3 == 0 ? 5 : 120)) + 1;
                bars.push_back({t, std::min(86400, t + length), 255});
                // The next bar starts at the previous end or one second before it, so bars touch
                // or overlap inside a chain. Separate chains may still overlap and come out of
                // time order.
                t = bars.back().t1 - static_cast<int>(random() % 2);
            }
        }
        return bars;
    };
    for (int zoom : {1, 4, 15}) {
        const TimelineGeometry g = Day(1920, zoom);
        for (std::vector<TimelineSegment> all : {scattered(), chains()}) {
            all.push_back({0, 1, 0});  // shorter than a pixel at offset 0: not drawn
            TimelineRow row;
            for (const TimelineSegment& s : all) row.Add(s);
            // The windows take in the margin, the middle and the canvas end. At zoom 1 the canvas
            // is 1920 wide, so the window from 1000 also runs past its end.
            for (int from : {0, 20, 1000, g.CanvasWidth() / 2, g.CanvasWidth() - 1900}) {
                const int to = from + 1900;
                SCOPED_TRACE(testing::Message() << "zoom " << zoom << " from " << from);
                // expected is set to 1 however many bars share a column, while painted counts the
                // fills. A column filled twice holds 2 and fails the comparison, just as a missed
                // one does.
                std::vector<int> expected(static_cast<size_t>(to - from)), painted(expected.size());
                for (const TimelineSegment& s : all) {
                    int left = 0, right = 0;
                    SegmentPixels(g, s, left, right);
                    for (int x = std::max(left, from); x < std::min(right, to); ++x) expected[x - from] = 1;
                }
                int last = -1;
                row.ForEachRun(g, from, to, [&](int left, int right) {
                    // right is exclusive, so a run starting at the previous right would touch it
                    // and should have been merged; the comparison is therefore strict.
                    EXPECT_GT(left, last) << "runs overlap or touch";
                    last = right;
                    // Runs are handed over unclipped and may reach outside the window, so the
                    // indexes must be limited here.
                    for (int x = std::max(left, from); x < std::min(right, to); ++x) ++painted[x - from];
                });
                EXPECT_EQ(painted, expected);
            }
        }
    }
}

// When both ends fall in the same column the bar is widened by one: 900 and 901 s both give offset
// 20, drawn as 40..41. At offset 0 there is no widening, so 0..1 s stays empty. The bar ending at
// 86400 needs none, since its ends already fall at 1919 and 1920.
TEST(TimelineRows, ShortBarsTakeOnePixelUnlessTheyStartTheSpan) {
    const TimelineGeometry g = Day(1940, 1);  // 45 s a pixel
    const struct Case {
        int t0, t1, left, right;
    } cases[] = {
        {0, 1, 20, 20}, {0, 45, 20, 21}, {900, 901, 40, 41}, {900, 990, 40, 42}, {86399, 86400, 1939, 1940}};
    for (const Case& c : cases) {
        int left = 0, right = 0;
        SegmentPixels(g, {c.t0, c.t1, 0}, left, right);
        EXPECT_EQ(left, c.left) << c.t0 << "-" << c.t1;
        EXPECT_EQ(right, c.right) << c.t0 << "-" << c.t1;
    }
}

TEST(TimelineRows, RowsAndDayTimesOfADay) {
    const int rows[][2] = {{0, 4}, {3, 4}, {4, 4}, {5, 8}, {6, 8}, {8, 8}, {9, 9}, {12, 12}, {16, 16}};
    for (auto [k, n] : rows) EXPECT_EQ(RowsForHighestChannel(k), n) << k;
    const uint32_t midnight = 1709251200;  // 2024-03-01 00:00:00
    int t0 = 0, t1 = 0;
    // The times are remainders of 86400, so they count from midnight only because the stamp is a
    // whole number of days.
    DaySegmentTimes(midnight + 3600, midnight + 7200, t0, t1);
    EXPECT_EQ(t0, 3600);
    EXPECT_EQ(t1, 7200);
    DaySegmentTimes(midnight + 86000, midnight + 86400 + 600, t0, t1);  // runs past midnight
    EXPECT_EQ(t0, 86000);
    EXPECT_EQ(t1, 86400);
}

TEST(TimelineAutoScroll, ZonesOfAMoveAndOfATick) {
    const int w = 1000;
    const struct Case {
        int x;
        ScrollZone move;
    } cases[] = {
        {-21, ScrollZone::kNone},       {-20, ScrollZone::kFastLeft},   {10, ScrollZone::kFastLeft},
        {11, ScrollZone::kSlowLeft},    {19, ScrollZone::kSlowLeft},    {20, ScrollZone::kNone},
        {999, ScrollZone::kNone},       {1000, ScrollZone::kSlowRight}, {1004, ScrollZone::kSlowRight},
        {1005, ScrollZone::kFastRight}, {1100, ScrollZone::kFastRight}};
    for (const Case& c : cases) EXPECT_EQ(ZoneOfMove(c.x, w), c.move) << c.x;
    // A slow left drag ends on both sides of 11..19, even at 10, where a fresh move would pick the
    // fast zone.
    EXPECT_FALSE(StillInZone(ScrollZone::kSlowLeft, 10, w));
    EXPECT_TRUE(StillInZone(ScrollZone::kSlowLeft, 19, w));
    EXPECT_FALSE(StillInZone(ScrollZone::kSlowLeft, 20, w));
    EXPECT_TRUE(StillInZone(ScrollZone::kSlowRight, 1030, w));  // a tick only looks at one side
    EXPECT_TRUE(StillInZone(ScrollZone::kFastRight, 1030, w));
    EXPECT_FALSE(StillInZone(ScrollZone::kFastRight, 1004, w));
    EXPECT_FALSE(StillInZone(ScrollZone::kFastLeft, -21, w));
    for (ScrollZone z :
         {ScrollZone::kSlowLeft, ScrollZone::kSlowRight, ScrollZone::kFastLeft, ScrollZone::kFastRight}) {
        for (HandleKind h : {HandleKind::kCursor, HandleKind::kMark1, HandleKind::kMark2}) {
            // Both start at zero, which for the zone is kNone, so the zone check passes only if
            // the call wrote its result.
            ScrollZone zone{};
            HandleKind handle{};
            ASSERT_TRUE(ZoneOfTimerId(ZoneTimerId(z, h), zone, handle));
            EXPECT_EQ(zone, z);
            EXPECT_EQ(handle, h);
        }
        // The seconds are listed separately by zone and by step identifier; this keeps the two
        // lists equal.
        EXPECT_EQ(StepIdSeconds(ZoneStepId(z)), ZoneStepSeconds(z));
    }
    EXPECT_EQ(ZoneTimerId(ScrollZone::kFastRight, HandleKind::kMark2), 6200u);
    EXPECT_EQ(ZoneStepId(ScrollZone::kSlowLeft), 20001);
    ScrollZone zone{};
    HandleKind handle{};
    EXPECT_FALSE(ZoneOfTimerId(1000, zone, handle));
}

// A pixel is 21.6 s here. From 43200, going back 10 s puts the left edge at 1999.5, cut to 1999;
// going on 100 s puts it at 2004, and the right edge 1000 further on. From 64800 the same step
// would give 4004, so the span's end limits it to 4000.
TEST(TimelineAutoScroll, AStepPutsTheHandleAtTheViewsNewEdgeWithinTheSpan) {
    TimelineGeometry g = Day(1020, 4);  // V 1000, S 4000, page 21600
    EXPECT_EQ(HandleOffsetAfterStep(g, ScrollZone::kSlowLeft), 0);
    g.scrollPos = 43200;
    EXPECT_EQ(HandleOffsetAfterStep(g, ScrollZone::kSlowLeft), 1999);
    EXPECT_EQ(HandleOffsetAfterStep(g, ScrollZone::kFastRight), 3004);
    g.scrollPos = 64800;  // the largest position
    EXPECT_EQ(HandleOffsetAfterStep(g, ScrollZone::kFastRight), 4000);
}

TEST(TimelineZoom, TheCentredPositionCountsFromTheRangeStart) {
    TimelineGeometry g = Day(1940, 2);
    g.startTime = 3600;
    g.endTime = 7200;
    const int page = ZoomPage(g, 2);
    EXPECT_EQ(page, 1800);
    // The cursor's time is 1800 s into the range, and half a page of 1800 s comes off, leaving
    // 900.
    EXPECT_EQ(CentredScrollPos(g, g.CursorOffsetOfTime(5400), page), 900);
    EXPECT_EQ(CentredScrollPos(g, 0, page), -900);  // the scroll bar clamps it
}

// Window x 0 to 19 is the row-number column and reads as the view's left edge, the same as x 20.
// At 120 the pointer is 100 pixels into the view, or 1125 s.
TEST(TimelinePick, TheSecondUnderThePointer) {
    TimelineGeometry g = Day(1940, 4, 21600);  // the view starts at 06:00, 11.25 s a pixel
    EXPECT_EQ(PickedSecond(g, 0), 21600);
    EXPECT_EQ(PickedSecond(g, 19), 21600);
    EXPECT_EQ(PickedSecond(g, 20), 21600);
    EXPECT_EQ(PickedSecond(g, 120), 21600 + 1125);
}

}  // namespace
