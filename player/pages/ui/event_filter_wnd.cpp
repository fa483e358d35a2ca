/*
 * Turns clicks in a pop-up of check options into one event mask for the page. A table of options
 * drives everything: InitWindow finds the control for each entry, and Notify reads all the ticks
 * and posts the resulting mask. The two concrete windows differ in their table, message and skin.
 * SetTargetPaintManager must be called first, or clicks are ignored.
 */
#include "player/pages/ui/event_filter_wnd.h"

#include "platform/win/message_payload.h"
#include "player/base/core/language_text.h"
#include "player/shell/ui/custom_messages.h"

using namespace zv::win;

CEventFilterWnd::CEventFilterWnd(std::span<const zv::filter::EventFilterOption> options, UINT message)
    : m_options(options), m_message(message) {}

CEventFilterWnd::~CEventFilterWnd() {
    if (GetHWND()) DestroyWindow(GetHWND());
}

CWarningWnd::CWarningWnd() : CEventFilterWnd(zv::filter::WarningOptions(), WM_IOWARN_FILTER) {}

CGSensorWnd::CGSensorWnd() : CEventFilterWnd(zv::filter::GSensorOptions(), WM_GSENSOR_FILTER) {}

void CEventFilterWnd::InitWindow() {
    m_controls.clear();
    for (const zv::filter::EventFilterOption& option : m_options) {
        auto* control = dynamic_cast<COptionUI*>(m_PaintManager.FindControl(option.control));
        if (control) control->SetText(GetLangString(option.textKey));
        // A missing control is stored as null, so index i means the same option in m_controls and
        // m_options.
        m_controls.push_back(control);
    }
}

void CEventFilterWnd::Notify(TNotifyUI& msg) {
    if (msg.sType == L"windowinit") {
        InitWindow();
        return;
    }
    if (msg.sType != L"click") return;
    std::vector<bool> ticked;
    int sender = -1;
    for (size_t i = 0; i < m_controls.size(); ++i) {
        ticked.push_back(m_controls[i] && m_controls[i]->IsSelected());
        // The null check stops a click without a sender from matching a missing control.
        if (m_controls[i] && m_controls[i] == msg.pSender) sender = static_cast<int>(i);
    }
    if (sender < 0 || !m_pTargetPaintManager) return;
    zv::win::PostMessage(m_pTargetPaintManager->GetPaintWindow(), m_message, 0, 0,
                         MakePayload<int>(zv::filter::MaskAfterClick(m_options, ticked, sender)));
}

LRESULT CEventFilterWnd::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled) {
    ShowWindow(false, false);
    // FALSE lets the default focus handling continue after the pop-up is hidden.
    handled = FALSE;
    return 0;
}

void CEventFilterWnd::EnsureMade() {
    if (!GetHWND()) CreateAndShow(false, SW_HIDE, 0, nullptr);
}

void CEventFilterWnd::PlaceAbove(const RECT& anchor) {
    EnsureMade();
    RECT rect;
    GetWindowRect(GetHWND(), &rect);
    // With an anchor top of 500 and a height of 120, the window's top goes to 380.
    const int height = rect.bottom - rect.top;
    SetWindowPos(GetHWND(), anchor.left, anchor.top - height, rect.right - rect.left, height);
}

void CEventFilterWnd::ShowPopup() {
    EnsureMade();
    ShowWindow(true, true);
}
