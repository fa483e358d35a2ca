#pragma once
// The two event filter pop-ups of the driving-record page: the alarm types (IO, video loss, urgent) and the
// five G-sensor events, one check option each. Every click sends the whole new set of ticked types, as an
// event-type bit set, to the page's window; the pop-up hides when it loses the focus.

#include <span>
#include <vector>

#include "player/base/ui/dui_dlg.h"
#include "player/pages/core/event_filter_options.h"
#include "player/pages/ui/page_panes.h"

class CEventFilterWnd : public CDuiDlg, public FilterPopup {
public:
    ~CEventFilterWnd() override;

    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled) override;
    void SetTargetPaintManager(CPaintManagerUI* manager) override { m_pTargetPaintManager = manager; }
    // Puts the window's bottom-left corner on the anchor's top-left corner (screen coordinates), keeping its
    // size.
    void PlaceAbove(const RECT& anchor) override;
    // Shows the window with the focus.
    void ShowPopup() override;

protected:
    CEventFilterWnd(std::span<const zv::filter::EventFilterOption> options, UINT message);

private:
    // The window is made hidden the first time it is needed, and kept.
    void EnsureMade();

    std::span<const zv::filter::EventFilterOption> m_options;
    UINT m_message;
    std::vector<COptionUI*> m_controls;
    CPaintManagerUI* m_pTargetPaintManager = nullptr;
};

class CWarningWnd : public CEventFilterWnd {
public:
    CWarningWnd();
    const wchar_t* GetWindowClassName() const override { return L"GWarnMenu"; }
    CDuiString GetSkinFile() override { return L"warningMenu.xml"; }
};

class CGSensorWnd : public CEventFilterWnd {
public:
    CGSensorWnd();
    const wchar_t* GetWindowClassName() const override { return L"GSensorMenu"; }
    CDuiString GetSkinFile() override { return L"GSensorMenu.xml"; }
};
