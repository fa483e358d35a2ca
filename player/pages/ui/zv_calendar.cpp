/*
 * Ties a calendar model to the named controls of a skin. InitCalendar finds the controls, tells
 * the model which of them exist and creates it; until then, calls that need the model do nothing
 * or return false. Data and clicks go into the model, and Apply copies the model's state back to
 * the controls. ClearData, AddYear and SetSelectDate change the model without that copy, so their
 * effect shows at the next Apply, for example through ShowData.
 */
#include "player/pages/ui/zv_calendar.h"

#include <cstdio>
#include <ctime>
#include <cwchar>
#include <string>

#include "player/base/core/language_text.h"

using namespace zv::calendar;

namespace {

constexpr DWORD kIdle = 0x80000000;
constexpr DWORD kMarked = 0xFF00FF00;
constexpr DWORD kSelectedBorder = 0x0000FF00;
constexpr DWORD kYearText = 0x00FFFFFF;
constexpr DWORD kMonthText = 0x00FF0000;
constexpr RECT kMarkedInset{-9, 0, 0, 0};
constexpr RECT kPlainInset{1, 0, 0, 0};

const wchar_t* const kMonthKeys[kMonthCells] = {
    L"Calendar_Jan", L"Calendar_Feb", L"Calendar_Mar", L"Calendar_Apr", L"Calendar_May", L"Calendar_Jun",
    L"Calendar_Jul", L"Calendar_Aug", L"Calendar_Sep", L"Calendar_Oct", L"Calendar_Nov", L"Calendar_Dec"};

// The number after the prefix in a control name; 0 when the name does not hold the prefix.
int NumberAfter(const CDuiString& name, const wchar_t* prefix) {
    // The prefix may stand anywhere in the name, and the number ends at the first character that
    // cannot belong to it: "Calendar_Day_Bt12" gives 12. A prefix with no digits after it also
    // gives 0.
    const size_t at = name.find(prefix);
    if (at == CDuiString::npos) return 0;
    return static_cast<int>(std::wcstol(name.c_str() + at + std::wcslen(prefix), nullptr, 10));
}

}  // namespace

CZVCalendar::CZVCalendar() = default;
CZVCalendar::~CZVCalendar() = default;

// Puts n into the format's single %d and looks the name up below the root. The skin numbers its
// controls from 1 while the arrays here start at 0, so callers pass index + 1.
CControlUI* CZVCalendar::Find(const wchar_t* format, int n) const {
    if (!m_pRoot) return nullptr;
    wchar_t name[64];
    std::swprintf(name, 64, format, n);
    return m_pRoot->FindControlByName(name);
}

void CZVCalendar::InitCalendar() {
    std::array<bool, kYearButtons> years{};
    std::array<bool, kMonthCells> months{};
    std::array<bool, kDayCells> days{};
    for (int i = 0; i < kYearButtons; ++i) {
        // The cast gives null both for a missing control and for one of another type, so either
        // counts as absent.
        m_years[i] = dynamic_cast<COptionUI*>(Find(L"Calendar_Year_Bt%d", i + 1));
        years[i] = m_years[i] != nullptr;
        if (m_years[i]) m_years[i]->SetTextColor(kYearText);
    }
    for (int i = 0; i < kMonthCells; ++i) {
        MonthCell cell{Find(L"Calendar_Hor_Month%d", i + 1), Find(L"Calendar_Month_Prompt%d", i + 1),
                       dynamic_cast<COptionUI*>(Find(L"Calendar_Month_Bt%d", i + 1))};
        // A cell is kept only whole.
        m_months[i] = cell.row && cell.prompt && cell.option ? cell : MonthCell{};
        // Since a cell is whole or empty, its row alone tells whether all three pointers are set;
        // Apply relies on this when it tests just the row.
        months[i] = m_months[i].row != nullptr;
        if (months[i]) {
            m_months[i].option->SetTextColor(kMonthText);
            m_months[i].prompt->SetVisible(false);
        }
    }
    for (int i = 0; i < kDayCells; ++i) {
        DayCell cell{Find(L"Calendar_Day_Hor%d", i + 1), Find(L"Calendar_Day_Prompt%d", i + 1),
                     dynamic_cast<COptionUI*>(Find(L"Calendar_Day_Bt%d", i + 1))};
        m_days[i] = cell.row && cell.prompt && cell.option ? cell : DayCell{};
        days[i] = m_days[i].row != nullptr;
    }
    // The model is built from the lists of controls found, so this must follow the three loops. A
    // repeated call starts over with a new model and drops the data of the old one.
    m_model = std::make_unique<CalendarModel>(years, months, days);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0: July 2024 is held as 124 and 6 and is passed on
    // as 2024 and 7.
    m_model->Init(local.tm_year + 1900, local.tm_mon + 1);
    SetLanguageTexts();
    Apply();
}

void CZVCalendar::SetLanguageTexts() {
    for (int i = 0; i < kMonthCells; ++i) {
        if (m_months[i].option) m_months[i].option->SetText(GetLangString(kMonthKeys[i]));
    }
}

void CZVCalendar::Apply() {
    if (!m_model) return;
    for (int i = 0; i < kYearButtons; ++i) {
        COptionUI* button = m_years[i];
        if (!button) continue;
        const YearButtonState& state = m_model->Year(i);
        button->SetVisible(state.visible);
        button->SetEnabled(state.enabled);
        button->SetText(std::to_wstring(state.year));
        if (state.selected) button->Selected(true, false);
    }
    for (int i = 0; i < kMonthCells; ++i) {
        const MonthCell& cell = m_months[i];
        if (!cell.row) continue;
        const MonthCellState& state = m_model->Month(i);
        cell.row->SetBkColor(state.selected ? kMarked : kIdle);
        cell.option->SetEnabled(state.enabled);
    }
    for (int i = 0; i < kDayCells; ++i) {
        const DayCell& cell = m_days[i];
        if (!cell.row) continue;
        const DayCellState& state = m_model->Day(i);
        cell.option->SetVisible(state.visible);
        // A hidden day keeps its old text, which does no harm because it is set again before the
        // day is next seen.
        if (state.visible) cell.option->SetText(std::to_wstring(state.day));
        cell.option->SetTextPadding(state.hasRecord ? kMarkedInset : kPlainInset);
        cell.prompt->SetVisible(state.prompt);
        // A recording shows in the background and the selection in the border, so a selected day
        // with recordings shows both.
        cell.row->SetBkColor(state.hasRecord ? kMarked : kIdle);
        cell.row->SetBorderSize(state.selected ? 1 : 0);
        cell.row->SetBorderColor(state.selected ? kSelectedBorder : kIdle);
    }
}

void CZVCalendar::ClearData() {
    if (m_model) m_model->ClearData();
}

void CZVCalendar::AddYear(int year, CalendarMonthMap months) {
    if (m_model) m_model->AddYear(year, months);
}

void CZVCalendar::ShowData() {
    if (!m_model) return;
    m_model->ShowData();
    Apply();
}

void CZVCalendar::Notify(TNotifyUI& msg) {
    if (!m_model || msg.sType != L"click" || !msg.pSender) return;
    const CDuiString& name = msg.pSender->GetName();
    // Control numbers start at 1, so 0 means "not this kind" and the next prefix is tried. The
    // model's click methods take this 1-based number, whereas Apply reads the model by 0-based
    // index.
    if (const int n = NumberAfter(name, L"Calendar_Year_Bt")) {
        m_model->ClickYear(n);
    } else if (const int month = NumberAfter(name, L"Calendar_Month_Bt")) {
        m_model->ClickMonth(month);
    } else if (const int day = NumberAfter(name, L"Calendar_Day_Bt")) {
        m_model->ClickDay(day);
    } else {
        return;
    }
    Apply();
}

bool CZVCalendar::OnDayButtonDown(const std::wstring& controlName) {
    if (controlName.find(L"Calendar_Day_Bt") == CDuiString::npos) return true;
    // The model decides whether the day can be picked; when it refuses, nothing is redrawn and the
    // caller gets false.
    if (!m_model || !m_model->ClickDay(NumberAfter(controlName, L"Calendar_Day_Bt"))) return false;
    Apply();
    return true;
}

bool CZVCalendar::GetSelectDate(int* year, int* month, int* day) {
    int y = 0, m = 0, d = 0;
    // On false the caller's variables stay untouched; on true, null pointers are skipped, so a
    // caller may ask for just some of the parts.
    if (!m_model || !m_model->GetSelectDate(y, m, d)) return false;
    if (year) *year = y;
    if (month) *month = m;
    if (day) *day = d;
    return true;
}

void CZVCalendar::SetSelectDate(int year, int month, int day) {
    if (m_model) m_model->SetSelectDate(year, month, day);
}

bool CZVCalendar::ClearAll() {
    if (!m_model || !m_model->ClearAll()) return false;
    Apply();
    return true;
}
