/*
 * ShowData passes the stored years to the buttons and opens the first one shown; ShowYear then
 * enables that year's months, selects the earliest and marks its days. Clicks enter the same chain
 * further down, at the year, the month or the day. Laying out a month wipes the marks, so MarkDays
 * has to follow SelectMonth. The selection lives in the sel fields, where -1 means none, apart
 * from the flags the cells are drawn by.
 */
#include "player/pages/core/calendar_model.h"

#include <algorithm>

#include "player/base/core/record_time.h"

namespace zv::calendar {

CalendarModel::CalendarModel(const std::array<bool, kYearButtons>& years,
                             const std::array<bool, kMonthCells>& months,
                             const std::array<bool, kDayCells>& days) {
    for (int i = 0; i < kYearButtons; ++i) years_[i].present = years[i];
    for (int i = 0; i < kMonthCells; ++i) months_[i].present = months[i];
    for (int i = 0; i < kDayCells; ++i) days_[i].present = days[i];
}

bool CalendarModel::HasYearButtons() const {
    return std::any_of(years_.begin(), years_.end(), [](const YearButtonState& b) { return b.present; });
}

bool CalendarModel::HasMonthCells() const {
    return std::any_of(months_.begin(), months_.end(), [](const MonthCellState& c) { return c.present; });
}

bool CalendarModel::HasDayCells() const {
    return std::any_of(days_.begin(), days_.end(), [](const DayCellState& c) { return c.present; });
}

// Lays the month out without selecting it: the sel fields are not touched, and years and months
// stay disabled until data is shown.
void CalendarModel::Init(int year, int month) {
    for (int i = 0; i < kYearButtons; ++i) {
        years_[i].selected = i == 0;
        years_[i].visible = i == 0;
        years_[i].enabled = false;
        years_[i].year = year;
    }
    for (int i = 0; i < kMonthCells; ++i) {
        months_[i].enabled = false;
        months_[i].selected = false;
        months_[i].year = year;
        months_[i].month = i + 1;
    }
    for (DayCellState& cell : days_) {
        cell.prompt = false;
        cell.hasRecord = false;
    }
    FillDays(year, month);
}

void CalendarModel::SetYears(std::vector<int> years) {
    if (!HasYearButtons() || years.empty()) return;
    // More years than buttons: the newest ones.
    if (years.size() > kYearButtons) years.erase(years.begin(), years.end() - kYearButtons);
    // Buttons beyond the number of years stay hidden.
    for (YearButtonState& button : years_) button.visible = false;
    for (size_t i = 0; i < years.size(); ++i) {
        YearButtonState& button = years_[i];
        button.visible = true;
        button.enabled = true;
        button.year = years[i];
        button.selected = i == 0;
    }
    selYear_ = years.front();
}

void CalendarModel::SetMonths(int year, const std::vector<int>& months) {
    // An unusable list leaves the cells as they were; front() below also relies on the list not
    // being empty.
    if (!HasMonthCells() || months.empty() || months.size() > kMonthCells) return;
    for (MonthCellState& cell : months_) {
        cell.selected = false;
        cell.enabled = false;
    }
    for (int m : months) {
        if (m < 1 || m > kMonthCells) continue;
        months_[m - 1].enabled = true;
        months_[m - 1].year = year;
        months_[m - 1].month = m;
    }
    selMonth_ = months.front();
}

void CalendarModel::SelectMonth(int year, int month) {
    if (!HasMonthCells() || month <= 0 || month > kMonthCells) return;
    // selMonth_ may be -1 or whatever SetSelectDate was given, so it is checked before it serves
    // as an index.
    if (selMonth_ >= 1 && selMonth_ <= kMonthCells) months_[selMonth_ - 1].selected = false;
    months_[month - 1].selected = true;
    selYear_ = year;
    selMonth_ = month;
    // The old day belongs to the month being left. Until a new one is picked, GetSelectDate
    // returns false.
    selDay_ = -1;
    selDayIndex_ = -1;
    FillDays(year, month);
}

void CalendarModel::FillDays(int year, int month) {
    if (year == 0 || !HasDayCells()) return;
    const int count = DaysInMonth(year, month);
    const int first = DayOfWeek(year, month, 1);
    for (int i = 0; i < kDayCells; ++i) {
        DayCellState& cell = days_[i];
        cell.visible = false;
        cell.selected = false;
        cell.prompt = false;
        cell.hasRecord = false;
        // With first 3 and count 30, cells 3 to 32 show days 1 to 30: cell 3 gives 3 - 3 + 1 = 1.
        if (i >= first && i < first + count) {
            cell.visible = true;
            cell.day = i - first + 1;
            cell.year = year;
            cell.month = month;
        } else {
            // Day 0 keeps MarkDays off the cells outside the month.
            cell.day = cell.year = cell.month = 0;
        }
    }
}

void CalendarModel::MarkDays(const std::set<int>& days) {
    for (DayCellState& cell : days_) {
        if (cell.present && cell.day != 0 && days.count(cell.day)) {
            cell.prompt = true;
            cell.hasRecord = true;
        }
    }
}

void CalendarModel::ShowYear(int year) {
    auto found = data_.find(year);
    if (found == data_.end() || found->second.empty()) return;
    std::vector<int> months;
    for (const auto& [month, days] : found->second) months.push_back(month);
    SetMonths(year, months);
    SelectMonth(year, months.front());
    // The map is ordered by month, so its first entry is the month just selected.
    MarkDays(found->second.begin()->second);
}

void CalendarModel::ShowData() {
    if (data_.empty()) return;
    std::vector<int> years;
    for (const auto& [year, months] : data_) years.push_back(year);
    SetYears(years);
    // SetYears trimmed its own copy, so the same cut is worked out again here. With 2019 to 2024
    // stored, first is 2 and 2021 opens, the year on the first button.
    const size_t first = years.size() > kYearButtons ? years.size() - kYearButtons : 0;
    ShowYear(years[first]);
}

void CalendarModel::ClickYear(int n) {
    if (n < 1 || n > kYearButtons || !years_[n - 1].present) return;
    for (YearButtonState& button : years_) button.selected = false;
    years_[n - 1].selected = true;
    selYear_ = years_[n - 1].year;
    ShowYear(selYear_);
}

void CalendarModel::ClickMonth(int n) {
    if (n < 1 || n > kMonthCells || !months_[n - 1].present) return;
    // A month without recordings is laid out too, just without marks.
    SelectMonth(selYear_, n);
    auto year = data_.find(selYear_);
    if (year == data_.end()) return;
    auto month = year->second.find(n);
    if (month != year->second.end()) MarkDays(month->second);
}

bool CalendarModel::ClickDay(int n) {
    if (n < 1 || n > kDayCells || !days_[n - 1].present || !days_[n - 1].hasRecord) return false;
    SelectDay(n - 1);
    return true;
}

void CalendarModel::SelectDay(int index) {
    // Takes the border off the previously picked cell; the new index was checked by ClickDay.
    if (selDayIndex_ >= 0 && selDayIndex_ < kDayCells) days_[selDayIndex_].selected = false;
    selDayIndex_ = index;
    selDay_ = days_[index].day;
    days_[index].prompt = true;
    days_[index].selected = true;
}

bool CalendarModel::GetSelectDate(int& year, int& month, int& day) const {
    // A partial selection counts as none, and the outputs are then left untouched.
    if (selYear_ == -1 || selMonth_ == -1 || selDay_ == -1) return false;
    year = selYear_;
    month = selMonth_;
    day = selDay_;
    return true;
}

// selDayIndex_ stays as it is, so the next pick still finds the cell whose border must go.
void CalendarModel::SetSelectDate(int year, int month, int day) {
    selYear_ = year;
    selMonth_ = month;
    selDay_ = day;
}

bool CalendarModel::ClearAll() {
    // The recordings in data_ are kept, so ShowData can bring the calendar back afterwards.
    if (!HasYearButtons()) return false;
    for (YearButtonState& button : years_) button.enabled = false;
    for (MonthCellState& cell : months_) {
        cell.selected = false;
        cell.enabled = false;
    }
    for (DayCellState& cell : days_) {
        cell.selected = false;
        cell.prompt = false;
        cell.hasRecord = false;
    }
    selYear_ = selMonth_ = selDay_ = selDayIndex_ = -1;
    return true;
}

}  // namespace zv::calendar
