// The calendar, the event filter pop-ups and the device pane without a screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "player/base/core/language_text.h"
#include "player/pages/ui/device_info.h"
#include "player/pages/ui/event_filter_wnd.h"
#include "player/pages/ui/tests/pane_frame.h"
#include "player/pages/ui/zv_calendar.h"
#include "player/play/ui/tests/program_windows.h"

namespace {

using namespace zv::win;

// Puts the number into a control name's pattern. The format needs exactly one %d, and the result
// must fit 63 characters and the terminator.
std::wstring Name(const wchar_t* format, int n) {
    wchar_t name[64];
    std::swprintf(name, 64, format, n);
    return name;
}

// The program's calendar skin less the named controls, in a file of the test run's own.
std::wstring CalendarSkinWithout(const std::vector<std::string>& names) {
    // The skin is filtered as text, line by line, so a control to be dropped must stand complete
    // on a line of its own, or the XML left over is broken.
    std::ifstream in(std::filesystem::path(ZV_PROGRAM_SKINS) / "Calendar.xml");
    std::stringstream kept;
    for (std::string line; std::getline(in, line);) {
        // Names are matched with their quotes, so dropping "Calendar_Day_Bt4" would not take
        // "Calendar_Day_Bt40" along.
        bool drop = false;
        for (const std::string& name : names)
            drop = drop || line.find("\"" + name + "\"") != std::string::npos;
        if (!drop) kept << line << "\n";
    }
    const auto path = std::filesystem::temp_directory_path() / "Calendar.xml";
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path) << kept.str();
    return path.wstring();
}

class PanesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Language 2 gives the English texts the tests expect, such as "Mar" and "Video loss".
        zv::play::test::UseProgramSkinsAndTexts(2);
        frame.Open(400, 300);
    }
    void TearDown() override {
        // The tests' handlers refer to a calendar local to the test body, gone by now. Closing the
        // frame pumps messages, so the handler is removed first.
        frame.notify = nullptr;
        frame.Close();
    }

    void Click(CControlUI* control) {
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(control, nullptr);
        control->Activate();
        PumpMessages();
    }
    // A part of a day cell by its name pattern. Cells count from 1 to 42, six weeks of seven days;
    // null when the skin lacks the control.
    CControlUI* Day(CZVCalendar& calendar, const wchar_t* part, int cell) {
        return calendar.GetRoot()->FindControlByName(Name(part, cell));
    }
    // The days the calendar marks, from its controls.
    std::set<int> MarkedDays(CZVCalendar& calendar) {
        std::set<int> days;
        for (int i = 1; i <= 42; ++i) {
            CControlUI* row = Day(calendar, L"Calendar_Day_Hor%d", i);
            CControlUI* prompt = Day(calendar, L"Calendar_Day_Prompt%d", i);
            CControlUI* button = Day(calendar, L"Calendar_Day_Bt%d", i);
            // A day counts as marked only when its row is green and its prompt shows. A cell
            // missing any of its three controls is passed over, which the cut-down skin needs.
            if (row && prompt && button && row->GetBkColor() == 0xFF00FF00 && prompt->IsVisible())
                days.insert(std::stoi(button->GetText()));
        }
        return days;
    }
    // The cell whose visible button carries the day's number, or 0 when there is none; hidden
    // buttons are ignored whatever text they hold.
    int CellOfDay(CZVCalendar& calendar, int day) {
        for (int i = 1; i <= 42; ++i) {
            CControlUI* button = Day(calendar, L"Calendar_Day_Bt%d", i);
            if (button && button->IsVisible() && button->GetText() == std::to_wstring(day)) return i;
        }
        return 0;
    }

    PaneFrame frame;
};

TEST_F(PanesTest, TheCalendarMarksTheDaysHandedInAndPicksOnlyThem) {
    CZVCalendar calendar;
    ASSERT_TRUE(calendar.LoadSkinXml(L"Calendar.xml"));
    ASSERT_TRUE(frame.Hold(calendar.GetRoot()));
    // The frame hands its notifications on to the calendar; without this the clicks below would
    // not reach it.
    frame.notify = [&](TNotifyUI& msg) { calendar.Notify(msg); };
    calendar.InitCalendar();
    EXPECT_EQ(calendar.GetRoot()->FindControlByName(L"Calendar_Month_Bt3")->GetText(), L"Mar");
    calendar.ClearData();
    // The later year is handed in first, so showing 2023 below proves that the calendar orders the
    // years itself.
    calendar.AddYear(2024, {{3, {1, 9, 31}}, {5, {20}}});
    calendar.AddYear(2023, {{12, {24}}});
    calendar.ShowData();
    EXPECT_EQ(MarkedDays(calendar), (std::set<int>{24}));  // the first year shows: 2023, December
    // The second year button is 2024, which opens at its first month with data, March.
    Click(calendar.GetRoot()->FindControlByName(L"Calendar_Year_Bt2"));
    EXPECT_EQ(MarkedDays(calendar), (std::set<int>{1, 9, 31}));
    // Weeks start on Sunday in cell 1, so Friday is cell 6 and 9 March falls in cell 14.
    EXPECT_EQ(CellOfDay(calendar, 1), 6);  // 1 March 2024 is a Friday
    EXPECT_EQ(calendar.GetRoot()->FindControlByName(L"Calendar_Hor_Month3")->GetBkColor(), 0xFF00FF00u);
    // April has no days and is disabled, while May has one and shows it by its text colour.
    EXPECT_FALSE(calendar.GetRoot()->FindControlByName(L"Calendar_Month_Bt4")->IsEnabled());
    EXPECT_EQ(calendar.GetRoot()->FindControlByName(L"Calendar_Month_Bt5")->GetTextColor(), 0x00FF0000u);

    int y = 0, m = 0, d = 0;
    EXPECT_FALSE(calendar.GetSelectDate(&y, &m, &d));
    // A day without a mark is refused, but a name that is no day button at all, as in the next
    // check, gives true. True alone therefore doesn't mean that a day was picked.
    EXPECT_FALSE(calendar.OnDayButtonDown(Name(L"Calendar_Day_Bt%d", CellOfDay(calendar, 2))));
    EXPECT_TRUE(calendar.OnDayButtonDown(L"Driving_Btn_Play"));
    EXPECT_TRUE(calendar.OnDayButtonDown(Name(L"Calendar_Day_Bt%d", CellOfDay(calendar, 9))));
    ASSERT_TRUE(calendar.GetSelectDate(&y, &m, &d));
    EXPECT_EQ(y * 10000 + m * 100 + d, 20240309);
    CControlUI* selected = Day(calendar, L"Calendar_Day_Hor%d", CellOfDay(calendar, 9));
    EXPECT_EQ(selected->GetBorderSize(), 1);
    EXPECT_EQ(selected->GetBorderColor(), 0x0000FF00u);
    EXPECT_EQ(Day(calendar, L"Calendar_Day_Hor%d", CellOfDay(calendar, 10))->GetBkColor(), 0x80000000u);

    // Changing the month drops the selected day. The pointer kept from March still names the same
    // cell, whose border must be gone.
    Click(calendar.GetRoot()->FindControlByName(L"Calendar_Month_Bt5"));
    EXPECT_FALSE(calendar.GetSelectDate(&y, &m, &d));
    EXPECT_EQ(MarkedDays(calendar), (std::set<int>{20}));
    EXPECT_EQ(selected->GetBorderSize(), 0);

    EXPECT_TRUE(calendar.ClearAll());
    EXPECT_TRUE(MarkedDays(calendar).empty());
    EXPECT_FALSE(calendar.GetRoot()->FindControlByName(L"Calendar_Year_Bt1")->IsEnabled());
}

TEST_F(PanesTest, ACalendarSkinWithoutMonth7AndDayCell40Works) {
    CZVCalendar calendar;
    ASSERT_TRUE(
        calendar.LoadSkinXml(CalendarSkinWithout({"Calendar_Month_Bt7", "Calendar_Day_Bt40"}).c_str()));
    ASSERT_TRUE(frame.Hold(calendar.GetRoot()));
    frame.notify = [&](TNotifyUI& msg) { calendar.Notify(msg); };
    calendar.InitCalendar();
    // July is the first month with data and the one whose button is missing, so showing the data
    // has to cope with that before August is clicked.
    calendar.AddYear(2024, {{7, {4}}, {8, {31}}});
    calendar.ShowData();
    Click(calendar.GetRoot()->FindControlByName(L"Calendar_Month_Bt8"));
    EXPECT_EQ(MarkedDays(calendar), (std::set<int>{31}));
    // Cell 40 is missing from this skin and 43 lies past the last cell; both are refused. August
    // 2024 starts on a Thursday, cell 5, so its 31st is in cell 35 and is unaffected.
    EXPECT_FALSE(calendar.OnDayButtonDown(L"Calendar_Day_Bt40"));
    EXPECT_FALSE(calendar.OnDayButtonDown(L"Calendar_Day_Bt43"));
    EXPECT_TRUE(calendar.OnDayButtonDown(Name(L"Calendar_Day_Bt%d", CellOfDay(calendar, 31))));
    int y = 0, m = 0, d = 0;
    ASSERT_TRUE(calendar.GetSelectDate(&y, &m, &d));
    EXPECT_EQ(y * 10000 + m * 100 + d, 20240831);
}

TEST_F(PanesTest, EachFilterClickSendsTheWholeSetOnce) {
    // The cases depend on their order, as each click toggles one option of a set kept by the
    // pop-up. The alarm set starts with bits 1, 2 and 7: the first click leaves 2 and 7, the
    // second leaves 7, and the third would empty it, which brings all three back. The second
    // G-sensor click restores bit 5, which the first took out.
    const struct Case {
        bool gsensor;
        const wchar_t* option;
        int mask;  // after the clicks so far
    } cases[] = {
        {false, L"Search_io_warn", (1 << 2) | (1 << 7)},
        {false, L"Search_vloss_warn", 1 << 7},
        {false, L"Search_urgent_warn", (1 << 1) | (1 << 2) | (1 << 7)},  // none left: all of them
        {true, L"GSensor_Option_Crash", (1 << 6) | (1 << 14) | (1 << 15) | (1 << 16)},
        {true, L"GSensor_Option_Crash", (1 << 5) | (1 << 6) | (1 << 14) | (1 << 15) | (1 << 16)},
    };
    CWarningWnd warning;
    CGSensorWnd gsensor;
    // The frame is made the target of both pop-ups, so their messages end up in frame.filters.
    warning.SetTargetPaintManager(frame.GetPaintManager());
    gsensor.SetTargetPaintManager(frame.GetPaintManager());
    warning.PlaceAbove(RECT{100, 250, 180, 280});
    warning.ShowPopup();
    gsensor.PlaceAbove(RECT{100, 250, 180, 280});
    gsensor.ShowPopup();
    PumpMessages();
    HWND first = warning.GetHWND();
    warning.PlaceAbove(RECT{100, 250, 180, 280});
    warning.ShowPopup();
    EXPECT_EQ(warning.GetHWND(), first);  // made once
    RECT placed;
    GetWindowRect(warning.GetHWND(), &placed);
    // The pop-up shares the left edge of the rectangle it was given and ends at its top, 250.
    EXPECT_EQ(placed.left, 100);
    EXPECT_EQ(placed.bottom, 250);
    EXPECT_EQ(warning.GetPaintManager()->FindControl(L"Search_vloss_warn")->GetText(), L"Video loss");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.gsensor ? "G-sensor " : "alarm ") << c.mask);
        // The cast gives both branches a common base type, so that the reference can bind to
        // either pop-up.
        CEventFilterWnd& popup = c.gsensor ? static_cast<CEventFilterWnd&>(gsensor) : warning;
        // Emptied before each click, so that a size of exactly 1 shows the click sent one message,
        // not several.
        frame.filters.clear();
        Click(popup.GetPaintManager()->FindControl(c.option));
        ASSERT_EQ(frame.filters.size(), 1u);
        EXPECT_EQ(frame.filters[0].message, c.gsensor ? WM_GSENSOR_FILTER : WM_IOWARN_FILTER);
        EXPECT_EQ(frame.filters[0].mask, c.mask);
    }
    // The last alarm option stays unticked on screen though the set holds every type.
    EXPECT_FALSE(
        static_cast<COptionUI*>(warning.GetPaintManager()->FindControl(L"Search_urgent_warn"))->IsSelected());
}

TEST_F(PanesTest, TheDevicePaneCaptionsWhatItsSkinHas) {
    // The second skin has just two labels, so SetCaptions has to pass over any others it would
    // fill.
    const auto path = std::filesystem::temp_directory_path() / "DeviceInfo.xml";
    std::ofstream(path)
        << R"(<VerticalLayout><Label name="DeviceInfo_Label_Name"/><Label name="DeviceInfo_Label_Version"/></VerticalLayout>)";
    for (const std::wstring& skin : {std::wstring(L"DeviceInfo.xml"), path.wstring()}) {
        CDeviceInfo pane;
        ASSERT_TRUE(pane.LoadSkinXml(skin.c_str()));
        pane.SetCaptions();
        EXPECT_EQ(pane.GetRoot()->FindControlByName(L"DeviceInfo_Label_Name")->GetText(), L"Device name");
        EXPECT_EQ(pane.GetRoot()->FindControlByName(L"DeviceInfo_Label_Version")->GetText(), L"Version");
        // This root was never added to a container, so the test deletes it itself.
        delete pane.GetRoot();
    }
}

}  // namespace
