#pragma once
// A timeline and a calendar that note what the driving-record page hands them and answer what a test sets:
// the days of a device, the day shown, the picked second and date.

#include <memory>
#include <string>
#include <vector>

#include "player/pages/ui/pane_makers.h"

namespace pagetest {

struct TimelineDouble final : TimelinePane {
    std::vector<DayRecordMap> shown;  // every day shown, in order
    int clears = 0;
    int cursor = -1;  // the picked second of the day; -1: none
    TimelineDblClkCallback onDoubleClick = nullptr;
    void* owner = nullptr;

    void ShowTimelineWndByFile(const DayRecordMap& day) override { shown.push_back(day); }
    void ClearSegments() override { ++clears; }
    int GetRowCount() override { return shown.empty() ? 0 : 4; }
    bool GetCursorTime(int* second) override {
        *second = cursor;
        return cursor >= 0;
    }
    void SetSelectMode(bool) override {}
    void GetSelectTime(int, int, int, int* from, int* to) override { *from = *to = 0; }
    // The operator's double click.
    void DoubleClick() const { onDoubleClick(owner); }
};

struct CalendarDouble final : CalendarPane {
    std::map<int, CalendarMonthMap> years;
    int year = -1, month = -1, day = -1;
    int clears = 0;

    void InitCalendar() override {}
    void SetLanguageTexts() override {}
    void ClearData() override { years.clear(); }
    void AddYear(int y, CalendarMonthMap months) override { years.emplace(y, std::move(months)); }
    void ShowData() override {}
    bool OnDayButtonDown(const std::wstring&) override { return true; }
    bool GetSelectDate(int* y, int* m, int* d) override {
        if (year < 0) return false;
        *y = year;
        *m = month;
        *d = day;
        return true;
    }
    void SetSelectDate(int y, int m, int d) override {
        year = y;
        month = m;
        day = d;
    }
    bool ClearAll() override {
        ++clears;
        year = month = day = -1;
        return true;
    }
    void Notify(TNotifyUI&) override {}
};

// Makers that hand the page the two doubles, which the test keeps pointers to.
inline DayPaneMakers DoubleMakers(TimelineDouble*& timeline, CalendarDouble*& calendar) {
    DayPaneMakers makers;
    makers.timeline = [&timeline](TimelineDblClkCallback callback, CPaintManagerUI*, void* owner) {
        auto made = std::make_unique<TimelineDouble>();
        made->onDoubleClick = callback;
        made->owner = owner;
        timeline = made.get();
        return std::unique_ptr<TimelinePane>(std::move(made));
    };
    makers.calendar = [&calendar](CPaintManagerUI*) {
        auto made = std::make_unique<CalendarDouble>();
        calendar = made.get();
        return std::unique_ptr<CalendarPane>(std::move(made));
    };
    return makers;
}

}  // namespace pagetest
