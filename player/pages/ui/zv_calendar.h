#pragma once
// The recording calendar of the driving-record page ("Calendar.xml"): the page hands it a device's years,
// months and days with recordings; it shows the first year and month, enables the months with recordings,
// marks their days, and lets the user pick a year, a month and a marked day, which the page reads.

#include <array>
#include <map>
#include <memory>
#include <set>

#include "player/base/ui/dui_child_dlg.h"
#include "player/pages/core/calendar_model.h"

class CZVCalendar : public CDuiChildDlg {
public:
    CZVCalendar();
    ~CZVCalendar() override;

    CControlUI* GetRoot() const { return m_pRoot; }

    // After the skin is loaded: the current year and month, nothing marked.
    void InitCalendar();
    void SetLanguageTexts();
    void ClearData();
    void AddYear(int year, std::map<int, std::set<int>> months);
    void ShowData();
    void Notify(TNotifyUI& msg);
    // A left-button press on a skin control: true for anything but an unmarked day cell (which the page then
    // ignores); a marked day is picked.
    bool OnDayButtonDown(const CDuiString& controlName);
    bool GetSelectDate(int* year, int* month, int* day) const;
    void SetSelectDate(int year, int month, int day);
    bool ClearAll();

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
