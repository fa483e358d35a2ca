#pragma once
// The recording calendar's state: up to four year buttons, twelve month cells and a 6 x 7 grid of day
// cells, with the years, months and days that hold recordings. The months with recordings are enabled,
// the days with recordings marked, and only a marked day can be picked. Cells are kept by their number;
// a cell the skin lacks is an empty slot that every operation passes over.

#include <array>
#include <map>
#include <set>
#include <vector>

namespace zv::calendar {

inline constexpr int kYearButtons = 4;
inline constexpr int kMonthCells = 12;
inline constexpr int kDayCells = 42;

// Year -> month -> the days of that month that hold recordings.
using CalendarYearMap = std::map<int, std::map<int, std::set<int>>>;

struct YearButtonState {
    bool present = false;
    bool visible = true;
    bool enabled = true;
    bool selected = false;
    int year = 0;
};

struct MonthCellState {
    bool present = false;
    bool enabled = true;
    bool selected = false;  // drawn with the selection background
    int year = 0;
    int month = 0;
};

struct DayCellState {
    bool present = false;
    bool visible = true;  // the day button
    int year = 0;
    int month = 0;
    int day = 0;             // 0 for a cell outside the month
    bool hasRecord = false;  // marked: a recording that day
    bool prompt = false;     // the mark is shown
    bool selected = false;   // the selection border
};

class CalendarModel {
public:
    // Which cells the skin has, by number from 1 (index 0).
    CalendarModel(const std::array<bool, kYearButtons>& years, const std::array<bool, kMonthCells>& months,
                  const std::array<bool, kDayCells>& days);

    // The start state: the current year on the first button, the current month's days laid out.
    void Init(int year, int month);
    void ClearData() { data_.clear(); }
    // An existing year keeps its months.
    void AddYear(int year, const std::map<int, std::set<int>>& months) { data_.emplace(year, months); }
    // Shows the data's years (the newest four, oldest first) and the first shown year with its first month.
    void ShowData();
    // The year on button number n (1 to 4) was clicked.
    void ClickYear(int n);
    // Month cell n (1 to 12) was clicked.
    void ClickMonth(int n);
    // Day cell n (1 to 42) was clicked or pressed: it is picked when it is marked; false otherwise.
    bool ClickDay(int n);
    bool GetSelectDate(int& year, int& month, int& day) const;
    void SetSelectDate(int year, int month, int day);
    // Unmarks every cell and drops the selection; false when the skin has no year buttons.
    bool ClearAll();

    const YearButtonState& Year(int index) const { return years_[index]; }
    const MonthCellState& Month(int index) const { return months_[index]; }
    const DayCellState& Day(int index) const { return days_[index]; }
    int SelectedDayIndex() const { return selDayIndex_; }

private:
    bool HasYearButtons() const;
    bool HasMonthCells() const;
    bool HasDayCells() const;
    void SetYears(std::vector<int> years);
    void SetMonths(int year, const std::vector<int>& months);
    void SelectMonth(int year, int month);
    void FillDays(int year, int month);
    void MarkDays(const std::set<int>& days);
    void ShowYear(int year);
    void SelectDay(int index);

    std::array<YearButtonState, kYearButtons> years_;
    std::array<MonthCellState, kMonthCells> months_;
    std::array<DayCellState, kDayCells> days_;
    CalendarYearMap data_;
    int selYear_ = -1;
    int selMonth_ = -1;
    int selDay_ = -1;
    int selDayIndex_ = -1;
};

}  // namespace zv::calendar
