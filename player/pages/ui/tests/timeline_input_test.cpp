// The timeline pane, the calendar and a filter pop-up under the real pointer on the X server: clicks, drags
// past the edges, the scroll bar's arrows and thumb, a double click, a focus change; and screenshots.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>
#include <vector>

#include "player/base/core/language_text.h"
#include "player/pages/ui/clr_scroll_bar.h"
#include "player/pages/ui/event_filter_wnd.h"
#include "player/pages/ui/tests/pane_frame.h"
#include "player/pages/ui/tests/timeline_frame.h"
#include "player/pages/ui/tests/x11_screen.h"
#include "player/pages/ui/zv_calendar.h"
#include "player/play/ui/tests/program_windows.h"
#include "player/shell/ui/custom_messages.h"
#include "testing/pump_until.h"

namespace {

using namespace zv::win;
using namespace zv::timeline;
using zv::test::PumpUntil;

constexpr int kW = 1000;  // the timeline window
constexpr int kH = 200;

void SaveScreenshot(const std::string& name, int width, int height) {
    const QString dir = QDir(QString::fromLocal8Bit(std::getenv("ZV_BUILD_DIR"))).filePath("screenshots");
    QDir().mkpath(dir);
    QGuiApplication::primaryScreen()
        ->grabWindow(0, 0, 0, width, height)
        .save(QDir(dir).filePath(QString::fromStdString(name)));
}

// Moves the pointer and lets the windows see it.
void MoveTo(POINT screen) {
    ASSERT_TRUE(MovePointerTo(screen.x, screen.y));
    ASSERT_TRUE(PumpUntil([&] {
        const POINT at = GetCursorPos();
        return at.x == screen.x && at.y == screen.y;
    })) << "the pointer did not reach "
        << screen.x << "," << screen.y;
    PumpMessages();
}

class TimelineInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        zv::play::test::UseProgramSkinsAndTexts(2);
        ASSERT_TRUE(frame.Open());
        timeline = frame.Timeline();
        bar = frame.Host()->GetScrollBar();
        timeline->SetRepeatPeriod(20);
        bar->SetRepeatPeriod(20);
        DayRecordMap day;
        RecFileInfo r{};
        r.chnno = 2;
        r.start_time = 1709251200 + 30000;
        r.endtime = 1709251200 + 50000;
        day[2].lstRecFile = {r};
        frame.pane->ShowTimelineWndByFile(day);
        PumpMessages();
    }
    void TearDown() override {
        ReleaseLeftButton();
        PumpMessages();
        frame.Close();
    }

    POINT At(int x, int y) const { return ClientToScreen(timeline->GetHwnd(), POINT{x, y}); }
    POINT BarAt(int x, int y) const { return ClientToScreen(bar->GetHwnd(), POINT{x, y}); }
    void Press(POINT screen) {
        MoveTo(screen);
        ASSERT_TRUE(PressLeftButton());
        ASSERT_TRUE(PumpUntil([] { return IsLeftButtonDown(); }));
        PumpMessages();
    }
    void Release() {
        ASSERT_TRUE(ReleaseLeftButton());
        // The windows see the release only over one of them.
        ASSERT_TRUE(PumpUntil([] { return !IsLeftButtonDown(); }));
        PumpMessages();
    }
    int Offset(HandleKind kind) const { return timeline->Handle(kind).x; }
    int Largest() const {
        SCROLLINFO info;
        info.fMask = SIF_ALL;
        bar->GetScrollInfo(&info);
        return std::max(0, info.nMax - info.nPage - info.nMin);
    }

    TimelineFrame frame;
    CTimelineWnd* timeline = nullptr;
    ClrScrollBar* bar = nullptr;
};

TEST_F(TimelineInputTest, ClicksPlaceTheCursorAndGrabOnlyTheLabelsOnShow) {
    const struct Case {
        const char* what;
        int x, y;
        bool selectMode;
        int cursor;  // expected offset; -1: the cursor stays
    } cases[] = {
        {"a click in the rows", 500, 100, false, 480},
        {"a click left of the rows", 5, 100, false, 0},
        {"marker 2's label with the markers hidden", 372, 47, false, 352},
        // Far enough from the last press not to make a double click of it.
        {"marker 2's label with the markers shown", 392, 56, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendMessage(timeline->GetHwnd(), WM_COMMAND, 1001, 0);  // markers at 10 and 360 get their labels
        UpdateWindow(timeline->GetHwnd());
        if (!c.selectMode) SendMessage(timeline->GetHwnd(), WM_COMMAND, 1003, 0);
        const int before = Offset(HandleKind::kCursor);
        Press(At(c.x, c.y));
        EXPECT_EQ(Offset(HandleKind::kCursor), c.cursor < 0 ? before : c.cursor);
        EXPECT_EQ(timeline->Handle(HandleKind::kMark2).dragging, c.cursor < 0 ? 1 : 0);
        Release();
    }
    // Dragging marker 2's label moves marker 2.
    Press(At(380, 50));
    MoveTo(At(600, 50));
    EXPECT_EQ(Offset(HandleKind::kMark2), 580);
    Release();
    int from = 0, to = 0;
    timeline->GetSelectTime(2024, 3, 1, &from, &to);
    EXPECT_EQ(static_cast<uint32_t>(from), 1709251200u + timeline->XToTime(10));
    EXPECT_EQ(static_cast<uint32_t>(to), 1709251200u + timeline->XToTime(580));
}

TEST_F(TimelineInputTest, DraggingPastTheRightEdgeScrollsUntilTheEndAndStopsWithTheDrag) {
    for (int i = 0; i < 3; ++i) frame.Host()->ZoomIn();  // zoom 4: S 3920, largest 64800
    bar->SetScrollPos(0, true);
    Press(At(500, 100));
    MoveTo(At(kW + 2, 100));  // 10 s a tick
    ASSERT_TRUE(PumpUntil([&] { return bar->GetScrollPos() >= 50; }));
    EXPECT_EQ(bar->GetScrollPos() % 10, 0);
    EXPECT_LT(bar->GetScrollPos(), 1000);
    // The cursor sticks to the view's right edge.
    EXPECT_NEAR(Offset(HandleKind::kCursor), timeline->TimeToX(bar->GetScrollPos()) + 980 - 20, 3);
    MoveTo(At(kW + 10, 100));  // 100 s a tick, to the end
    ASSERT_TRUE(PumpUntil([&] { return bar->GetScrollPos() == Largest(); }));
    ASSERT_TRUE(PumpUntil([&] { return Offset(HandleKind::kCursor) == 3920; }));
    Release();
    EXPECT_FALSE(timeline->IsAutoScrolling());

    // Releasing inside a zone ends the scrolling there.
    bar->SetScrollPos(30000, true);
    Press(At(500, 100));
    MoveTo(At(15, 100));  // 10 s back a tick
    ASSERT_TRUE(PumpUntil([&] { return bar->GetScrollPos() < 30000; }));
    Release();
    EXPECT_FALSE(timeline->IsAutoScrolling());
    EXPECT_EQ(timeline->Handle(HandleKind::kCursor).dragging, 0);

    // Leaving the band below the window ends the drag and the scrolling.
    Press(At(500, 100));
    MoveTo(At(-5, 100));
    // On a busy machine the moves can reach the window after the pointer is there.
    ASSERT_TRUE(PumpUntil([&] { return timeline->IsAutoScrolling(); }));
    MoveTo(At(-5, kH + 30));
    EXPECT_TRUE(PumpUntil([&] { return !timeline->IsAutoScrolling(); }));
    EXPECT_EQ(timeline->Handle(HandleKind::kCursor).dragging, 0);
    MoveTo(At(500, 100));
    EXPECT_EQ(timeline->Handle(HandleKind::kCursor).dragging, 0);
    Release();
}

TEST_F(TimelineInputTest, TheScrollBarRepeatsItsArrowAndReportsTheThumb) {
    for (int i = 0; i < 3; ++i) frame.Host()->ZoomIn();
    PumpMessages();
    RECT client;
    GetClientRect(bar->GetHwnd(), &client);
    bar->SetScrollPos(Largest() - 1000, true);
    // The right arrow held: 300 s a tick up to the end, the view following.
    Press(BarAt(client.right - 5, 5));
    ASSERT_TRUE(PumpUntil([&] { return bar->GetScrollPos() == Largest(); }));
    EXPECT_EQ(timeline->XToTime(timeline->TimeToX(bar->GetScrollPos()) - 20), Largest());
    Release();

    // A click on the thumb moves nothing. The thumb at the end of the track: its middle.
    const ScrollBarModel model = [&] {
        ScrollBarModel m;
        SCROLLINFO info;
        info.fMask = SIF_ALL;
        bar->GetScrollInfo(&info);
        m.SetScrollInfo(info);
        return m;
    }();
    const Box thumb = model.Layout(client.right, client.bottom).thumb;
    const int before = bar->GetScrollPos();
    Press(BarAt((thumb.left + thumb.right) / 2, 5));
    Release();
    EXPECT_EQ(bar->GetScrollPos(), before);
    // Dragged past the start of the track it stays at 0.
    Press(BarAt((thumb.left + thumb.right) / 2, 5));
    MoveTo(POINT{0, BarAt(0, 5).y});  // the screen's left edge, left of the track's start
    EXPECT_EQ(bar->GetScrollPos(), 0);
    Release();
}

// A scroll bar on a window of its own that keeps what the bar reports, with the position at each report.
struct ScrollReports : MessageHandler {
    struct Report {
        WPARAM action;
        LPARAM position;
        int pos;
    };
    ClrScrollBar* bar = nullptr;
    std::vector<Report> reports;
    LRESULT OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TIMELINE_SCROLL) reports.push_back({wParam, lParam, bar->GetScrollPos()});
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
};

TEST_F(TimelineInputTest, TheScrollBarReportsArrowStepsThumbDragsAndAThumbClickOnce) {
    ScrollReports parent;
    ClrScrollBar own;
    parent.bar = &own;
    HWND parentWindow = CreateChildWindow(frame.GetHWND(), &parent, false);
    SetWindowPos(parentWindow, 0, 0, TimelineFrame::kWidth, 20);
    RaiseWindow(parentWindow);
    ASSERT_TRUE(own.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, TimelineFrame::kWidth, 10}, parentWindow, 1));
    own.SetRepeatPeriod(20);
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    info.nMin = 0;
    info.nMax = 86400;
    info.nPage = 21600;
    info.nPos = 64800 - 1000;
    own.SetScrollInfo(&info, true);
    PumpMessages();
    const POINT right = ClientToScreen(own.GetHwnd(), POINT{TimelineFrame::kWidth - 5, 5});
    Press(right);
    ASSERT_TRUE(PumpUntil([&] { return own.GetScrollPos() == 64800; }));
    Release();
    ASSERT_GE(parent.reports.size(), 4u);
    for (size_t i = 0; i < parent.reports.size(); ++i) {
        EXPECT_EQ(parent.reports[i].action, 1u);
        EXPECT_EQ(parent.reports[i].position, 0);
        EXPECT_EQ(parent.reports[i].pos, std::min(64800, 63800 + 300 * static_cast<int>(i + 1)));
    }

    // Thumb: 250 of a 1000-pixel track, at its end.
    const int thumbMiddle = 10 + 750 + 125;
    parent.reports.clear();
    Press(ClientToScreen(own.GetHwnd(), POINT{thumbMiddle, 5}));
    Release();
    ASSERT_EQ(parent.reports.size(), 1u);
    EXPECT_EQ(parent.reports[0].action, 4u);
    EXPECT_EQ(parent.reports[0].position, 64800);

    parent.reports.clear();
    Press(ClientToScreen(own.GetHwnd(), POINT{thumbMiddle, 5}));
    MoveTo(ClientToScreen(own.GetHwnd(), POINT{thumbMiddle - 75, 5}));
    ASSERT_FALSE(parent.reports.empty());
    EXPECT_EQ(parent.reports.back().action, 5u);
    EXPECT_EQ(parent.reports.back().position, 64800 - 75 * 64800 / 750);
    Release();
    EXPECT_EQ(parent.reports.back().action, 4u);
    EXPECT_EQ(parent.reports.back().position, own.GetScrollPos());
    DestroyWindow(parentWindow);
}

TEST_F(TimelineInputTest, ADoubleClickCallsThePageOnce) {
    const POINT p = At(300, 120);
    ASSERT_TRUE(ClickAt(p.x, p.y, 2));
    ASSERT_TRUE(PumpUntil([&] { return frame.doubleClicks >= 1; }));
    PumpMessages();
    EXPECT_EQ(frame.doubleClicks, 1);
    EXPECT_EQ(frame.lastOwnerData, &frame);
}

// The screens a user sees, in Chinese and English.
class PanesScreenTest : public ::testing::TestWithParam<int> {};

TEST_P(PanesScreenTest, CalendarTimelineAndAnOpenPopUp) {
    const int language = GetParam();
    zv::play::test::UseProgramSkinsAndTexts(static_cast<unsigned>(language));
    const std::string suffix = language == 0 ? "_zh.png" : "_en.png";

    TimelineFrame timelineFrame;
    ASSERT_TRUE(timelineFrame.Open());
    DayRecordMap day;
    for (uint8_t channel = 1; channel <= 6; ++channel) {
        for (uint32_t t = channel * 3000; t < 86400; t += 9000) {
            RecFileInfo r{};
            r.chnno = channel;
            r.start_time = 1709251200 + t;
            r.endtime = 1709251200 + t + 2400 + channel * 300;
            day[channel].lstRecFile.push_back(r);
        }
    }
    timelineFrame.pane->ShowTimelineWndByFile(day);
    timelineFrame.pane->SetSelectMode(true);
    const POINT at = ClientToScreen(timelineFrame.Timeline()->GetHwnd(), POINT{600, 100});
    ASSERT_TRUE(ClickAt(at.x, at.y, 1));
    ASSERT_TRUE(PumpUntil([&] { return timelineFrame.Timeline()->Handle(HandleKind::kCursor).x == 580; }));
    PumpMessages();
    SaveScreenshot("timeline" + suffix, TimelineFrame::kWidth, TimelineFrame::kHeight);
    timelineFrame.Close();

    PaneFrame frame;
    frame.Open(400, 300);
    CZVCalendar calendar;
    ASSERT_TRUE(calendar.LoadSkinXml(L"Calendar.xml"));
    ASSERT_TRUE(frame.Hold(calendar.GetRoot()));
    frame.notify = [&](TNotifyUI& msg) { calendar.Notify(msg); };
    calendar.InitCalendar();
    calendar.AddYear(2024, {{3, {1, 9, 15, 31}}, {5, {20}}});
    calendar.AddYear(2025, {{1, {2}}});
    calendar.ShowData();
    PumpMessages();
    // A real click on a marked day picks it.
    CControlUI* day9 = nullptr;
    for (int i = 1; i <= 42 && !day9; ++i) {
        CControlUI* b = calendar.GetRoot()->FindControlByName(L"Calendar_Day_Bt" + std::to_wstring(i));
        if (b && b->IsVisible() && b->GetText() == L"9") day9 = b;
    }
    ASSERT_NE(day9, nullptr);
    const RECT r = day9->GetPos();
    const POINT p = ClientToScreen(frame.GetHWND(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    ASSERT_TRUE(ClickAt(p.x, p.y, 1));
    int y = 0, m = 0, d = 0;
    ASSERT_TRUE(PumpUntil([&] { return calendar.GetSelectDate(&y, &m, &d); }));
    EXPECT_EQ(y * 10000 + m * 100 + d, 20240309);
    PumpMessages();
    SaveScreenshot("calendar" + suffix, 400, 300);

    // The pop-up over the frame, hidden by a real focus change, sending nothing.
    CGSensorWnd popup;
    popup.SetTargetPaintManager(frame.GetPaintManager());
    popup.PlaceAbove(RECT{20, 280, 120, 300});
    popup.ShowPopup();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(popup.GetHWND()); }));
    PumpMessages();
    SaveScreenshot("gsensor_popup" + suffix, 400, 300);
    frame.filters.clear();
    // The frame takes the focus; asked again while the pop-up shows, since the pop-up's own request for the
    // focus may reach the server after the frame's on a busy machine.
    ASSERT_TRUE(PumpUntil([&] {
        if (!IsWindowVisible(popup.GetHWND())) return true;
        frame.ShowWindow(true, true);
        return false;
    }));
    PumpMessages();
    EXPECT_TRUE(frame.filters.empty());
    frame.notify = nullptr;
    frame.Close();
}

INSTANTIATE_TEST_SUITE_P(Languages, PanesScreenTest, ::testing::Values(0, 2));

}  // namespace
