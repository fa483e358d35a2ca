#pragma once
// The recording calendar of the driving-record page ("Calendar.xml"): the page hands it a device's years,
// months and days with recordings; it shows the first year and month, enables the months with recordings,
// marks their days, and lets the user pick a year, a month and a marked day, which the page reads.

#include <array>
#include <map>
#include <memory>
#include <set>

#include "player/pages/core/calendar_model.h"
#include "player/pages/ui/page_panes.h"

class CZVCalendar : public CalendarPane {
public:
    CZVCalendar();
    ~CZVCalendar() override;

    // After the skin is loaded: the current year and month, nothing marked.
    void InitCalendar() override;
    void SetLanguageTexts() override;
    void ClearData() override;
    void AddYear(int year, CalendarMonthMap months) override;
    void ShowData() override;
    void Notify(TNotifyUI& msg) override;
    // A left-button press on a skin control: true for anything but an unmarked day cell (which the page then
    // ignores); a marked day is picked.
    bool OnDayButtonDown(const std::wstring& controlName) override;
    bool GetSelectDate(int* year, int* month, int* day) override;
    void SetSelectDate(int year, int month, int day) override;
    bool ClearAll() override;

private:
    struct MonthCell {
        CControlUI* row = nullptr;
        CControlUI* prompt = nullptr;
        COptionUI* option = nullptr;
    };
    struct DayCell {
        CControlUI* row = nullptr;
        CControlUI* prompt = nullptr;
        COptionUI* option = nullptr;
    };

    CControlUI* Find(const wchar_t* format, int n) const;
    // Shows the model's state on the controls.
    void Apply();

    std::array<COptionUI*, zv::calendar::kYearButtons> m_years{};
    std::array<MonthCell, zv::calendar::kMonthCells> m_months{};
    std::array<DayCell, zv::calendar::kDayCells> m_days{};
    std::unique_ptr<zv::calendar::CalendarModel> m_model;
};
