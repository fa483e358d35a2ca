#pragma once
// What the driving-record page asks of its month calendar: the days that hold recordings per year and month,
// and the date the operator picked. UI thread.

#include <map>
#include <set>
#include <string>

// Month (1-12) -> the days of that month that hold recordings.
using CalendarMonthMap = std::map<int, std::set<int>>;

class CalendarView {
public:
    virtual ~CalendarView() = default;

    // After the skin is built: the current year and month, nothing marked.
    virtual void InitCalendar() = 0;
    // The month names again, after a language change.
    virtual void SetLanguageTexts() = 0;
    virtual void ClearData() = 0;
    // A year with its months; an existing year keeps its entry.
    virtual void AddYear(int year, CalendarMonthMap months) = 0;
    // The first year held, its first month and that month's marked days.
    virtual void ShowData() = 0;
    // A left-button press on a control of that name: true unless it is a day button without recordings
    // (then the page ignores the press); a day button with recordings becomes the selected day.
    virtual bool OnDayButtonDown(const std::wstring& controlName) = 0;
    // False until a marked day is picked.
    virtual bool GetSelectDate(int* year, int* month, int* day) = 0;
    // Keeps the date without touching the buttons (a single file's day).
    virtual void SetSelectDate(int year, int month, int day) = 0;
    // Every button idle and unmarked, nothing selected; false when the skin has no year buttons.
    virtual bool ClearAll() = 0;
};
