/*
 * Tests the calendar's state without a window: which cells carry days, which are marked, and what
 * a click selects. A model is built from three arrays telling which buttons and cells exist, then
 * takes Init, AddYear for each year and ShowData, in that order, before clicks are tried. Reads
 * through Year, Month and Day count from 0, while ClickYear, ClickMonth and ClickDay count from 1.
 * The last tests take cells or buttons away to check that missing ones are tolerated.
 */
#include <gtest/gtest.h>

#include <set>

#include "player/pages/core/calendar_model.h"

namespace {

using namespace zv::calendar;

// A value-initialized array would be all false, so it is filled to mean that each button or cell
// is present.
template <size_t N>
std::array<bool, N> All() {
    std::array<bool, N> present;
    present.fill(true);
    return present;
}

CalendarModel FullCalendar() {
    return CalendarModel(All<kYearButtons>(), All<kMonthCells>(), All<kDayCells>());
}

// Gathers the marks into a set, so a test compares days without knowing which cells they sit in.
std::set<int> MarkedDays(const CalendarModel& c) {
    std::set<int> days;
    for (int i = 0; i < kDayCells; ++i) {
        if (c.Day(i).hasRecord) days.insert(c.Day(i).day);
    }
    return days;
}

// Returns an index counted from 0, or -1 when the day is not shown. Callers add 1 for ClickDay, so
// a missing day becomes click 0, which is refused.
int CellOfDay(const CalendarModel& c, int day) {
    for (int i = 0; i < kDayCells; ++i) {
        if (c.Day(i).day == day) return i;
    }
    return -1;
}

TEST(CalendarModel, DaysSitUnderTheirWeekday) {
    const struct Case {
        int year, month, firstCell, days;
    } cases[] = {{2024, 3, 5, 31}, {2000, 2, 2, 29}, {2100, 2, 1, 28}, {2023, 10, 0, 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month);
        CalendarModel calendar = FullCalendar();
        calendar.Init(c.year, c.month);
        EXPECT_EQ(CellOfDay(calendar, 1), c.firstCell);
        EXPECT_EQ(calendar.Day(c.firstCell).day, 1);
        // For March 2024 this is cell 5 + 31 - 1 = 35, which must hold day 31.
        EXPECT_EQ(calendar.Day(c.firstCell + c.days - 1).day, c.days);
        int visible = 0;
        for (int i = 0; i < kDayCells; ++i) visible += calendar.Day(i).visible ? 1 : 0;
        EXPECT_EQ(visible, c.days);
        // A month that starts in cell 0 has no cell before it to look at.
        if (c.firstCell > 0) {
            EXPECT_EQ(calendar.Day(c.firstCell - 1).day, 0);
        }
        EXPECT_TRUE(MarkedDays(calendar).empty());
        EXPECT_FALSE(calendar.Year(1).visible);
        EXPECT_FALSE(calendar.Month(0).enabled);
    }
}

TEST(CalendarModel, ShowsTheFirstMonthMarksItsDaysAndPicksOnlyMarkedDays) {
    CalendarModel calendar = FullCalendar();
    calendar.Init(2026, 12);
    // Month keys count from 1, so March is read back as Month(2).
    calendar.AddYear(2024, {{3, {1, 15, 31}}, {4, {2}}});
    calendar.AddYear(2025, {{7, {4}}});
    calendar.ShowData();
    // Init named December 2026, which has no data; ShowData moves to the first month of the first
    // year added.
    EXPECT_EQ(MarkedDays(calendar), (std::set<int>{1, 15, 31}));
    EXPECT_TRUE(calendar.Month(2).selected);
    EXPECT_TRUE(calendar.Month(2).enabled && calendar.Month(3).enabled);
    EXPECT_FALSE(calendar.Month(0).enabled);
    EXPECT_TRUE(calendar.Year(0).visible && calendar.Year(1).visible);
    EXPECT_FALSE(calendar.Year(2).visible);
    EXPECT_EQ(calendar.Year(1).year, 2025);
    int y = 0, m = 0, d = 0;
    // Showing a month selects no day by itself.
    EXPECT_FALSE(calendar.GetSelectDate(y, m, d));

    // An unmarked day and an empty cell leave the selection alone.
    EXPECT_FALSE(calendar.ClickDay(CellOfDay(calendar, 2) + 1));
    // March 2024 begins in cell 5, so the first cell is blank.
    EXPECT_FALSE(calendar.ClickDay(1));
    EXPECT_FALSE(calendar.ClickDay(0));
    EXPECT_FALSE(calendar.ClickDay(43));
    EXPECT_TRUE(calendar.ClickDay(CellOfDay(calendar, 15) + 1));
    ASSERT_TRUE(calendar.GetSelectDate(y, m, d));
    // Folds the date into one number, so a single comparison covers year, month and day.
    EXPECT_EQ(y * 10000 + m * 100 + d, 20240315);
    EXPECT_TRUE(calendar.Day(CellOfDay(calendar, 15)).selected);
    // A refused click must not disturb the 15th chosen before.
    EXPECT_FALSE(calendar.ClickDay(CellOfDay(calendar, 2) + 1));
    ASSERT_TRUE(calendar.GetSelectDate(y, m, d));
    EXPECT_EQ(d, 15);
    EXPECT_TRUE(calendar.ClickDay(CellOfDay(calendar, 31) + 1));
    EXPECT_FALSE(calendar.Day(CellOfDay(calendar, 15)).selected);

    // Another month clears the day.
    calendar.ClickMonth(4);
    // The 15th and 31st belonged to March, so no day may stay selected in April.
    EXPECT_FALSE(calendar.GetSelectDate(y, m, d));
    EXPECT_EQ(MarkedDays(calendar), (std::set<int>{2}));
    EXPECT_FALSE(calendar.Month(2).selected);
    EXPECT_TRUE(calendar.Month(3).selected);

    // Another year shows its months.
    calendar.ClickYear(2);
    // The second button is 2025, whose only month with data is July, read as Month(6).
    EXPECT_EQ(MarkedDays(calendar), (std::set<int>{4}));
    EXPECT_TRUE(calendar.Month(6).selected && calendar.Month(6).enabled);
    EXPECT_FALSE(calendar.Month(2).enabled);
    EXPECT_TRUE(calendar.ClickDay(CellOfDay(calendar, 4) + 1));
    ASSERT_TRUE(calendar.GetSelectDate(y, m, d));
    EXPECT_EQ(y * 10000 + m * 100 + d, 20250704);

    EXPECT_TRUE(calendar.ClearAll());
    EXPECT_FALSE(calendar.GetSelectDate(y, m, d));
    EXPECT_TRUE(MarkedDays(calendar).empty());
    EXPECT_FALSE(calendar.Year(0).enabled);
    // With the marks gone the click is refused, whether or not the cell still shows a 4.
    EXPECT_FALSE(calendar.ClickDay(CellOfDay(calendar, 4) + 1));
}

TEST(CalendarModel, MoreYearsThanButtonsShowTheNewestFour) {
    for (int count : {5, 6}) {
        SCOPED_TRACE(count);
        CalendarModel calendar = FullCalendar();
        calendar.Init(2026, 1);
        // Each year gets its own month and day, so the marks tell which year is shown: 2016 has
        // only 11 February, 2017 only 12 March.
        for (int i = 0; i < count; ++i) calendar.AddYear(2015 + i, {{i + 1, {i + 10}}});
        calendar.ShowData();
        // Five years from 2015 start the buttons at 2016, six start them at 2017. The oldest year
        // shown is the selected one.
        const int first = 2015 + count - 4;
        for (int b = 0; b < kYearButtons; ++b) {
            EXPECT_TRUE(calendar.Year(b).visible);
            EXPECT_EQ(calendar.Year(b).year, first + b);
            EXPECT_EQ(calendar.Year(b).selected, b == 0);
        }
        const int i = first - 2015;
        EXPECT_TRUE(calendar.Month(i).selected);
        EXPECT_EQ(MarkedDays(calendar), (std::set<int>{i + 10}));
    }
}

TEST(CalendarModel, CellsTheSkinLacksArePassedOver) {
    auto months = All<kMonthCells>();
    auto days = All<kDayCells>();
    months[6] = false;  // July
    days[39] = false;   // cell 40
    CalendarModel calendar(All<kYearButtons>(), months, days);
    calendar.Init(2024, 3);
    calendar.AddYear(2024, {{3, {30, 31}}, {7, {1}}});  // 2024-03-31 sits in cell 36, the last one used
    calendar.ShowData();
    EXPECT_EQ(MarkedDays(calendar), (std::set<int>{30, 31}));
    // July has data but no cell. Month 13, month 0 and year 5 do not exist at all; each of these
    // clicks must leave March shown.
    calendar.ClickMonth(7);
    calendar.ClickMonth(13);
    calendar.ClickMonth(0);
    calendar.ClickYear(5);
    EXPECT_FALSE(calendar.ClickDay(40));
    EXPECT_FALSE(calendar.Day(39).hasRecord);

    EXPECT_TRUE(calendar.Month(2).selected);  // the clicks on missing cells changed nothing
    // The grid still takes clicks after the refused ones.
    EXPECT_TRUE(calendar.ClickDay(CellOfDay(calendar, 31) + 1));
}

TEST(CalendarModel, ASkinWithoutYearButtonsCannotBeCleared) {
    std::array<bool, kYearButtons> none{};
    CalendarModel calendar(none, All<kMonthCells>(), All<kDayCells>());
    calendar.Init(2024, 3);
    // The value-initialized array marks every year button as absent, and ClearAll reports that
    // with false.
    EXPECT_FALSE(calendar.ClearAll());
}

}  // namespace
