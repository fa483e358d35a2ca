// The timeline pane without a screen: what it paints, at places computed by hand and against a plain paint
// of the whole zoomed canvas; its rows for a day; zoom, selection and the double click.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>

#include "platform/win/draw_surface.h"
#include "player/pages/core/timeline_auto_scroll.h"
#include "player/pages/ui/clr_scroll_bar.h"
#include "player/pages/ui/tests/timeline_frame.h"
#include "player/play/ui/tests/program_windows.h"
#include "player/shell/ui/custom_messages.h"

namespace {

using namespace zv::win;
using namespace zv::timeline;

constexpr COLORREF kBar = RGB(10, 99, 198);
constexpr COLORREF kDark = RGB(30, 30, 30);
// Every place computed by hand rests on this size. The row numbers take 20 pixels, leaving 980 for
// the day at zoom 1. The height loses 44 to the labels above and the scale below, so four rows get
// (200 - 44) / 4 = 39 pixels each.
constexpr int kW = 1000;  // the timeline window
constexpr int kH = 200;

// The canvas as the timeline always drew it: every step over the whole zoomed span, bar by bar.
class PlainCanvas {
public:
    // Paints in a fixed order, later steps covering earlier ones: background, scale, rows with
    // their bars, bottom line, then the cursor and markers. The comparison is exact to the pixel,
    // so changing the order changes the expected picture.
    PlainCanvas(const TimelineGeometry& g, int rowCount,
                const std::vector<std::vector<TimelineSegment>>& rows, std::array<TimelineHandle, 3> handles,
                bool selectMode)
        : canvas_(g.CanvasWidth(), g.height) {
        DrawSurface s(canvas_);
        s.FillRect(RECT{0, 0, g.CanvasWidth(), g.height}, kDark);
        if (rowCount == 0 || !g.HasView()) return;
        const Pen grid{RGB(100, 100, 100), 2, false};
        s.Line({19, 24}, {19, g.height}, grid);
        const int r = g.RowHeight(rowCount);
        const int strip = 24 + rowCount * r;
        // Once the view is scrolled right of the number column, tick 0 is left out. The ticks are
        // one for each hour, 0 to 24.
        for (int i = g.ViewX0() > 20 ? 1 : 0; i <= 24; ++i) {
            const ScaleTick t = ScaleTickAt(g, i);
            s.Line({t.x, strip}, {t.x, t.bottom},
                   {i % 4 == 0 ? RGB(187, 2, 80) : RGB(43, 132, 103), 2, false});
            // Tested before the multiple-of-four branch, which 24 would also satisfy. This label
            // ends at its tick instead of being centred on it, because the canvas ends there and
            // would cut off the right half.
            if (i == 24) {
                s.DrawText(L"24:00:00", RECT{t.x - 200, strip, t.x, g.height},
                           DT_RIGHT | DT_VCENTER | DT_SINGLELINE, RGB(150, 150, 150));
            } else if (i % 4 == 0 && i > 0) {
                s.DrawText(t.label, RECT{t.x - 100, strip, t.x + 100, g.height},
                           DT_CENTER | DT_VCENTER | DT_SINGLELINE, RGB(150, 150, 150));
            }
        }
        for (int row = 0; row < rowCount; ++row) {
            const int y = 24 + row * r;
            s.Line({0, y}, {g.CanvasWidth(), y}, grid);
            s.DrawText(std::to_wstring(row + 1), RECT{0, y, 20, y + r},
                       DT_CENTER | DT_VCENTER | DT_SINGLELINE, RGB(150, 150, 150));
            for (const TimelineSegment& seg : rows[row]) {
                // TimeToX counts the 20-pixel number column in, while handle positions and XToTime
                // do not. Taking the 20 off gives the offset within the day, which the next checks
                // need.
                const int a = g.TimeToX(seg.t0) - 20;
                int b = g.TimeToX(seg.t1) - 20;
                // A bar that rounds to no width gets one pixel, except at the very start of the
                // day, where it is dropped. At zoom 1 a bar from second 0 to 1 has both ends at
                // offset 0 and is skipped, while 100 to 101 has both at 1 and is drawn.
                if (b == a && a == 0) continue;
                if (b == a) b = a + 1;
                // Leaves the two-pixel row lines uncovered: with y 24 and 39-pixel rows the fill
                // runs from y 25 to 61, and the next line takes 62 and 63.
                s.FillRect(RECT{a + 20, y + 1, b + 20, y + r - 1}, kBar);
            }
        }
        s.Line({0, strip}, {g.CanvasWidth(), strip}, grid);
        // At most one handle counts as dragged, the first in the order cursor, first marker,
        // second marker. It stays -1 when none is.
        int dragged = -1;
        for (int i = 0; i < 3 && dragged < 0; ++i) {
            if (handles[i].dragging) dragged = i;
        }
        const Pen marker{RGB(255, 255, 255), 2, true};
        // The first pass draws the handles at rest and the second the dragged one, so that the
        // dragged one lies on top. With dragged at -1 all of them match in the first pass and none
        // in the second.
        for (int pass = 0; pass < 2; ++pass) {
            auto in = [&](int i) { return (dragged == i) == (pass == 1); };
            if (in(0)) {
                s.Line({handles[0].x + 20, 20}, {handles[0].x + 20, g.height},
                       {RGB(255, 255, 255), 2, false});
                Label(s, g, handles[0].x, 4, RGB(57, 125, 243));
            }
            if (!selectMode) continue;
            if (in(1)) s.Line({handles[1].x + 20, 24}, {handles[1].x + 20, strip}, marker);
            if (in(2)) {
                s.Line({handles[2].x + 20, 24}, {handles[2].x + 20, strip}, marker);
                // The band belongs to the second marker's step, so it is blended exactly once; a
                // second blend would darken it. The min and max allow for markers that have been
                // dragged past each other.
                s.BlendRect(RECT{std::min(handles[1].x, handles[2].x) + 20, 24,
                                 std::max(handles[1].x, handles[2].x) + 20, strip},
                            RGB(51, 129, 17), 63);
            }
            // Labels come after the band of the same pass, otherwise the blend would tint them.
            // Their tops differ, 24 and 44, so that two markers close together do not hide each
            // other's time.
            if (in(1)) Label(s, g, handles[1].x, 24, RGB(51, 129, 17));
            if (in(2)) Label(s, g, handles[2].x, 44, RGB(51, 129, 17));
        }
    }

    // The window's three copies out of the canvas.
    Bitmap WindowView(const TimelineGeometry& g) const {
        Bitmap view(g.width, g.height);
        DrawSurface s(view);
        const int vx0 = g.ViewX0();
        // The number column is taken from the canvas's left edge whatever the scroll position, so
        // it stays put. It starts at y 23 because the two-pixel line at y 24 also covers the row
        // above it.
        s.DrawImage(canvas_, RECT{0, 23, 20, g.height}, RECT{0, 23, 20, g.height});
        s.DrawImage(canvas_, RECT{vx0, 0, vx0 + g.width - 20, g.height}, RECT{20, 0, g.width, g.height});
        // The corner above the numbers shows the canvas just left of the view instead, so a label
        // reaching over the view's left edge is continued there and not cut.
        s.DrawImage(canvas_, RECT{vx0 - 20, 0, vx0, 23}, RECT{0, 0, 20, 23});
        return view;
    }

private:
    // The text is the time under the handle, so x must be an offset without the number column. The
    // text is measured first because its size decides where PlaceLabel puts the box within the
    // view and which side it is aligned to.
    static void Label(DrawSurface& s, const TimelineGeometry& g, int x, int top, COLORREF fill) {
        const std::wstring text = HandleLabelText(g.XToTime(x));
        const SIZE e = s.TextExtent(text);
        const LabelPlacement p = PlaceLabel(x, e.cx, e.cy, top, g.ViewX0(), g.ViewX1(), g.CanvasWidth());
        const RECT rect{p.rect.left, p.rect.top, p.rect.right, p.rect.bottom};
        s.FillRect(rect, fill);
        s.DrawText(text, rect, (p.alignRight ? DT_RIGHT : DT_LEFT) | DT_SINGLELINE, RGB(255, 255, 255));
    }

    Bitmap canvas_;
};

// Blended colours may be off by one in each channel, which leaves room for different rounding of
// the alpha arithmetic.
bool Near(COLORREF c, int r, int g, int b) {
    return std::abs(GetRValue(c) - r) <= 1 && std::abs(GetGValue(c) - g) <= 1 &&
           std::abs(GetBValue(c) - b) <= 1;
}

class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        zv::play::test::UseProgramSkinsAndTexts(2);
        ASSERT_TRUE(frame.Open());
        timeline = frame.Timeline();
        RECT client;
        GetClientRect(timeline->GetHwnd(), &client);
        // The tests' pixel positions hold only for this client size. A failed assertion here keeps
        // the test body from running, while TearDown still closes the frame.
        ASSERT_EQ(client.right, kW);
        ASSERT_EQ(client.bottom, kH);
    }
    void TearDown() override { frame.Close(); }

    Bitmap Paint() {
        Bitmap image(kW, kH);
        timeline->PaintInto(image);
        return image;
    }
    // Fills rows 0 to 3 with the bars.
    void Fill(const std::vector<std::vector<TimelineSegment>>& rows) {
        timeline->ClearSegments();
        // The row count follows the outer vector, and an empty inner vector still makes a row, so
        // {bars, bars, {}, {}} gives four rows of which two stay blank.
        timeline->SetRowCount(static_cast<uint8_t>(rows.size()), true);
        for (size_t r = 0; r < rows.size(); ++r) {
            for (const TimelineSegment& s : rows[r])
                timeline->AddSegment(static_cast<uint8_t>(r), s.t0, s.t1, 255, false);
        }
    }
    // Describes a whole day from second 0 in the fixed window size. The scroll position is read at
    // the time of the call, so set the zoom and the position first.
    TimelineGeometry Geometry(int zoom) const {
        TimelineGeometry g;
        g.width = kW;
        g.height = kH;
        g.zoom = zoom;
        g.startTime = 0;
        g.endTime = 86400;
        g.scrollPos = frame.Host()->GetScrollBar()->GetScrollPos();
        return g;
    }
    // Steps until the zoom is reached, so the value must be one that ZoomIn and ZoomOut arrive at;
    // the tests stay within 1 to 15.
    void ZoomTo(int zoom) {
        while (timeline->GetZoom() < zoom) frame.Host()->ZoomIn();
        while (timeline->GetZoom() > zoom) frame.Host()->ZoomOut();
    }

    TimelineFrame frame;
    // Taken from the frame in SetUp once it is open; the fixture does not delete it.
    CTimelineWnd* timeline = nullptr;
};

TEST_F(TimelineTest, BarsCursorAndBandLandWhereTheGeometrySaysAtZoom1) {
    Fill({{{21600, 43200, 0}}, {{43200, 43201, 0}}, {}, {}});
    timeline->SetCurTime(64800, false);  // offset 735, window x 755
    const Bitmap image = Paint();
    // Rows of 39 pixels from y 24; a bar from offset 245 to 490 fills window x 265 to 509, y 25 to 61.
    EXPECT_EQ(image.Pixel(300, 40), kBar);
    EXPECT_EQ(image.Pixel(265, 25), kBar);
    EXPECT_EQ(image.Pixel(509, 61), kBar);
    EXPECT_EQ(image.Pixel(264, 40), kDark);
    EXPECT_EQ(image.Pixel(510, 40), kDark);
    // The line at y 63 is two pixels thick and so starts at 62, directly below the bar's last row
    // of pixels.
    EXPECT_NE(image.Pixel(300, 62), kBar);  // the next row's line
    // The one-second bar is one pixel wide.
    EXPECT_EQ(image.Pixel(510, 80), kBar);
    EXPECT_EQ(image.Pixel(509, 80), kDark);
    EXPECT_EQ(image.Pixel(511, 80), kDark);
    // The cursor's white line and its blue label at the top.
    EXPECT_TRUE(image.Pixel(754, 120) == RGB(255, 255, 255) || image.Pixel(755, 120) == RGB(255, 255, 255));
    EXPECT_EQ(image.Pixel(740, 4), RGB(57, 125, 243));

    // Selection mode by command keeps the markers where they were made (offsets 10 and 360): the band
    // between their lines, window x 30 to 379, is blended over what lies under it.
    SendMessage(timeline->GetHwnd(), WM_COMMAND, 1001, 0);
    const Bitmap selected = Paint();
    // The band's colour at 63 of 255 over the dark background: red is (51 * 63 + 30 * 192) / 255 =
    // 35. The next check has the same band over a bar, where red is (51 * 63 + 10 * 192) / 255 =
    // 20.
    EXPECT_TRUE(Near(selected.Pixel(200, 150), 35, 54, 27)) << std::hex << selected.Pixel(200, 150);
    EXPECT_TRUE(Near(selected.Pixel(300, 40), 20, 106, 153)) << std::hex << selected.Pixel(300, 40);
    EXPECT_EQ(selected.Pixel(400, 150), kDark);
    EXPECT_EQ(selected.Pixel(400, 40), kBar);
}

TEST_F(TimelineTest, WithoutRowsOrRoomOnlyTheBackgroundIsPainted) {
    const struct Case {
        const char* what;
        int width, height;
        bool addRows;
    } cases[] = {
        {"no rows yet", 520, 110, false},
        {"a window too narrow for a span", 30, 110, true},
        {"rows lower than a pixel", 520, 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a host of its own size as a child of the open frame, because the
        // fixture's timeline is fixed at 1000 by 200.
        CMyTimelineWnd host(nullptr, nullptr);
        ASSERT_TRUE(host.Create(WS_CHILD, RECT{0, 0, c.width, c.height}, frame.GetHWND(), 7));
        ASSERT_TRUE(host.CreateChildren());
        CTimelineWnd* bare = host.GetTimeline();
        bare->SetTimeRange(0, 86400, false);
        if (c.addRows) {
            bare->SetRowCount(4, true);
            // The first and the last row are filled for the whole day, so a bar painted by mistake
            // would show at whatever width the window has.
            bare->AddSegment(0, 0, 86400, 255, false);
            bare->AddSegment(3, 0, 86400, 255, false);
        }
        RECT client;
        GetClientRect(bare->GetHwnd(), &client);
        Bitmap image(std::max(1, client.right), client.bottom);
        bare->PaintInto(image);
        for (int y = 0; y < image.Height(); ++y) {
            for (int x = 0; x < image.Width(); ++x) {
                const COLORREF p = image.Pixel(x, y);
                // True for the third case only. The other two, no rows and 30 pixels of width,
                // must leave every pixel dark.
                if (c.addRows && c.width > 100) {
                    ASSERT_NE(p, kBar) << x << "," << y;  // the scale and cursor may show, never a bar
                } else {
                    ASSERT_EQ(p, kDark) << x << "," << y;
                }
            }
        }
    }
}

// Painting only the slice the window shows gives the pixels the window showed when the whole zoomed canvas
// was painted and cut.
TEST_F(TimelineTest, TheSlicePaintEqualsTheWholeCanvasCut) {
    std::vector<std::vector<TimelineSegment>> rows(6);
    rows[0] = {{0, 86400, 0}};                                              // one long bar
    rows[1] = {{3600, 7200, 0}, {5000, 9000, 0}, {8000, 8500, 0}};          // overlapping
    for (int t = 0; t < 86400; t += 617) rows[2].push_back({t, t + 1, 0});  // one-second bars
    // At zoom 1 such a bar is 0.68 pixels wide, so neighbours share columns; at zoom 15 it is
    // about 10. Rounding of touching edges is thus tried both ways.
    for (int t = 0; t < 86400; t += 60) rows[3].push_back({t, t + 60, 0});  // a minute each, touching
    rows[4] = {{43000, 43200, 0}, {86399, 86400, 0}, {100, 101, 0}};
    // Lengths vary from 900 to at most 1599 seconds, less than the 1800 between starts, so these
    // bars never overlap and gaps of differing width remain.
    for (int t = 30; t < 86400; t += 1800) rows[5].push_back({t, t + 900 + t % 700, 0});
    Fill(rows);
    timeline->SetCurTime(50000, false);
    SendMessage(timeline->GetHwnd(), WM_COMMAND, 1001, 0);  // markers shown at their own places
    for (int zoom : {1, 4, 15}) {
        ZoomTo(zoom);
        ClrScrollBar* bar = frame.Host()->GetScrollBar();
        SCROLLINFO info;
        info.fMask = SIF_ALL;
        bar->GetScrollInfo(&info);
        // The furthest position at which a full page still fits. The max keeps it from going below
        // 0 when the page covers the whole range.
        const int largest = std::max(0, info.nMax - info.nPage - info.nMin);
        for (int pos : {0, largest / 2, largest}) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << " at " << pos);
            bar->SetScrollPos(pos, false);
            const TimelineGeometry g = Geometry(zoom);
            // The handles are read from the timeline itself, so both pictures have them at the
            // same offsets and a difference can only come from the painting.
            std::array<TimelineHandle, 3> handles{timeline->Handle(HandleKind::kCursor),
                                                  timeline->Handle(HandleKind::kMark1),
                                                  timeline->Handle(HandleKind::kMark2)};
            const Bitmap expected = PlainCanvas(g, 6, rows, handles, true).WindowView(g);
            const Bitmap painted = Paint();
            if (!(painted == expected)) {
                int differing = 0;
                for (int y = 0; y < kH; ++y) {
                    for (int x = 0; x < kW; ++x)
                        differing += painted.Pixel(x, y) != expected.Pixel(x, y) ? 1 : 0;
                }
                const std::string dir = std::string(std::getenv("ZV_BUILD_DIR")) + "/screenshots/";
                std::filesystem::create_directories(dir);
                painted.SavePng(dir + "timeline_slice_" + std::to_string(zoom) + "_" + std::to_string(pos) +
                                ".png");
                expected.SavePng(dir + "timeline_whole_" + std::to_string(zoom) + "_" + std::to_string(pos) +
                                 ".png");
                // Does not end the test, so the remaining zooms and positions are still compared
                // after a mismatch.
                ADD_FAILURE() << differing << " pixels differ";
            }
        }
    }
}

TEST_F(TimelineTest, TheThumbHasItsCapsAndAStretchedMiddle) {
    ZoomTo(4);
    ClrScrollBar* bar = frame.Host()->GetScrollBar();
    EXPECT_TRUE(IsWindowVisible(bar->GetHwnd()));
    bar->SetScrollPos(0, false);
    Bitmap image(TimelineFrame::kWidth, 10);
    bar->PaintInto(image);
    // Track 1000, thumb 250 from x 10: 2-pixel darker caps of the normal frame, its middle between.
    const COLORREF cap = RGB(35, 39, 47), middle = RGB(70, 74, 82);
    // At zoom 4 a quarter of the day is in view, so the thumb takes 250 of the track's 1000 pixels
    // and covers x 10 to 259. The pixel at 260 is already bare track.
    for (int x : {10, 11, 258, 259}) EXPECT_EQ(image.Pixel(x, 5), cap) << x;
    for (int x : {12, 100, 257}) EXPECT_EQ(image.Pixel(x, 5), middle) << x;
    EXPECT_EQ(image.Pixel(260, 5), kDark);
    EXPECT_EQ(image.Pixel(1, 1), middle);  // the left arrow's normal frame
    ZoomTo(1);
    EXPECT_FALSE(IsWindowVisible(bar->GetHwnd()));
}

TEST_F(TimelineTest, ADayGetsItsRowsItsBarsAndTheCursorOnItsFirstStart) {
    const uint32_t midnight = 1709251200;  // 2024-03-01
    auto record = [&](uint8_t channel, uint32_t start, uint32_t end) {
        RecFileInfo r{};
        r.chnno = channel;
        r.start_time = midnight + start;
        r.endtime = midnight + end;
        return r;
    };
    // The highest channel with a recording decides the rows, in steps of four here: channel 3
    // gives 4 rows, 6 gives 8, and 12 stays 12.
    const struct Case { int highest, rows; } cases[] = {{3, 4}, {6, 8}, {12, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.highest);
        DayRecordMap day;
        day[1].lstRecFile = {record(1, 36000, 37800),
                             record(1, 86000, 86400 + 900)};  // the last runs past midnight
        day[static_cast<uint8_t>(c.highest)].lstRecFile = {
            record(static_cast<uint8_t>(c.highest), 7200, 9000)};
        frame.pane->ShowTimelineWndByFile(day);
        EXPECT_EQ(frame.pane->GetRowCount(), c.rows);
        EXPECT_EQ(timeline->GetRowCount(), c.rows);
        int cursor = 0;
        EXPECT_TRUE(frame.pane->GetCursorTime(&cursor));
        // The earliest start of the day counts, though it belongs to the highest channel and not
        // to channel 1. The tolerance is one pixel, 86400 / 980 = 88 seconds, plus one for
        // rounding.
        EXPECT_NEAR(cursor, 7200, 86400 / 980 + 1);
        const Bitmap image = Paint();
        const int rowHeight = (kH - 44) / c.rows;
        const int y = 24 + rowHeight / 2;
        EXPECT_EQ(image.Pixel(999, y), kBar);  // up to 24:00:00
        EXPECT_EQ(image.Pixel(20 + 980 * 36000 / 86400 + 5, y), kBar);
        // Channels count from 1 and rows from 0, hence the minus one. The 5 pixels added keep the
        // sample inside the bar and clear of the cursor line at its start.
        EXPECT_EQ(image.Pixel(20 + 980 * 7200 / 86400 + 5, 24 + (c.highest - 1) * rowHeight + rowHeight / 2),
                  kBar);
    }
    // An empty day: four empty rows, the cursor where it was.
    int before = 0, after = 0;
    frame.pane->GetCursorTime(&before);
    frame.pane->ShowTimelineWndByFile({});
    frame.pane->GetCursorTime(&after);
    EXPECT_EQ(frame.pane->GetRowCount(), 4);
    EXPECT_EQ(after, before);
    // The same pixel held the bar running up to midnight a moment ago, so this also shows that the
    // old bars were cleared.
    EXPECT_EQ(Paint().Pixel(999, 24 + 39 / 2), kDark);
}

TEST_F(TimelineTest, TheWheelZoomsKeepingHandleTimesAndCentringTheCursor) {
    timeline->SetCurTime(43200, false);
    SendMessage(timeline->GetHwnd(), WM_COMMAND, 1001, 0);
    const int mark2 = timeline->XToTime(timeline->Handle(HandleKind::kMark2).x);
    // The wheel's movement sits in the high word, 120 for one notch. Going through uint16_t keeps
    // the sign bits of -120 out of the upper half: it becomes 65416, which reads back as -120 in
    // 16 bits.
    const WPARAM forward = static_cast<WPARAM>(120) << 16,
                 back = static_cast<WPARAM>(static_cast<uint16_t>(-120)) << 16;
    ClrScrollBar* bar = frame.Host()->GetScrollBar();
    SendMessage(timeline->GetHwnd(), WM_MOUSEWHEEL, forward, 0);
    EXPECT_EQ(timeline->GetZoom(), 2);
    EXPECT_NEAR(timeline->XToTime(timeline->Handle(HandleKind::kMark2).x), mark2, 86400 / 980);
    EXPECT_TRUE(IsWindowVisible(bar->GetHwnd()));
    EXPECT_EQ(timeline->GetCursorTime(), 43200);
    // At zoom 2 the view spans 43200 seconds, so centring the cursor puts the left edge 21600
    // before it. At zoom 15 the span is 5760, which gives 43200 - 2880 = 40320.
    EXPECT_EQ(bar->GetScrollPos(), 43200 - 21600);
    for (int i = 0; i < 20; ++i) SendMessage(timeline->GetHwnd(), WM_MOUSEWHEEL, forward, 0);
    EXPECT_EQ(timeline->GetZoom(), 15);
    // Each step may lose up to a pixel of the zoom it leaves.
    EXPECT_NEAR(timeline->XToTime(timeline->Handle(HandleKind::kMark2).x), mark2, 250);
    EXPECT_NEAR(timeline->GetCursorTime(), 43200, 250);
    EXPECT_NEAR(bar->GetScrollPos(), 43200 - 86400 / 15 / 2, 250);
    for (int i = 0; i < 20; ++i) SendMessage(timeline->GetHwnd(), WM_MOUSEWHEEL, back, 0);
    EXPECT_EQ(timeline->GetZoom(), 1);
    EXPECT_FALSE(IsWindowVisible(bar->GetHwnd()));
    EXPECT_EQ(bar->GetScrollPos(), 0);
}

// A resize of the frame (restored, maximised) keeps the cursor and the markers at their times: their labels
// and the selection a cut reads stay what they were, within a pixel's seconds of the narrower window.
TEST_F(TimelineTest, AResizeKeepsTheCursorAndTheMarkersAtTheirTimes) {
    timeline->SetCurTime(64800, false);
    SendMessage(timeline->GetHwnd(), WM_COMMAND, 1001, 0);  // the markers jump to the cursor's neighbours
    const auto times = [this] {
        return std::array<int, 3>{timeline->GetCursorTime(),
                                  timeline->XToTime(timeline->Handle(HandleKind::kMark1).x),
                                  timeline->XToTime(timeline->Handle(HandleKind::kMark2).x)};
    };
    // Taken once, before any resize, so rounding must not build up: after the 620 wide window,
    // with 149 seconds allowed, the return to the full width must again be within 89.
    const std::array<int, 3> before = times();
    for (const int width : {620, TimelineFrame::kWidth, 1600}) {
        SCOPED_TRACE(width);
        SetWindowPos(frame.GetHWND(), 0, 0, width, TimelineFrame::kHeight);
        PumpMessages();
        RECT client;
        GetClientRect(timeline->GetHwnd(), &client);
        ASSERT_EQ(client.right, width - 20);
        // The seconds one pixel stands for, rounded up. The 40 is 20 for the frame around the
        // timeline and 20 for the number column: a width of 620 leaves 580 pixels, 148 + 1
        // seconds.
        const int pixelSeconds = 86400 / (width - 40) + 1;
        for (int handle = 0; handle < 3; ++handle)
            EXPECT_NEAR(times()[handle], before[handle], pixelSeconds) << "handle " << handle;
    }
}

TEST_F(TimelineTest, TheSelectionOfADayEndsAtTheNextMidnight) {
    timeline->SetCurTime(86400, false);
    timeline->SetSelectMode(true);
    int from = 0, to = 0;
    timeline->GetSelectTime(2024, 3, 1, &from, &to);
    // With the cursor at the very end of the day both markers fall on 86400, and the result must
    // be the next day's first second, 1709251200 + 86400, not a wrap to the start of the same day.
    EXPECT_EQ(static_cast<uint32_t>(from), 1709337600u);  // 2024-03-02 00:00:00
    EXPECT_EQ(static_cast<uint32_t>(to), 1709337600u);
    SendMessage(timeline->GetHwnd(), WM_COMMAND, 1003, 0);
    EXPECT_FALSE(timeline->GetSelectMode());
}

TEST_F(TimelineTest, ADoubleClickCallsThePageOnceWithItsDataAndPicksTheViewsLeftTimeLeftOfTheRows) {
    ZoomTo(4);
    frame.Host()->GetScrollBar()->SetScrollPos(30000, false);
    SendMessage(timeline->GetHwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(5, 60));
    EXPECT_EQ(frame.doubleClicks, 1);
    EXPECT_EQ(frame.lastOwnerData, &frame);
    int picked = -1;
    timeline->GetPickedSecond(&picked, POINT{5, 60});
    EXPECT_EQ(picked, 30000);
    timeline->GetPickedSecond(&picked, POINT{20 + 245, 60});
    // At zoom 4 the day is 4 * 980 = 3920 pixels, so 245 pixels right of the number column are
    // 5400 seconds, and the pick is 35400.
    EXPECT_EQ(picked, 30000 + 245 * 86400 / 3920);
}

}  // namespace
