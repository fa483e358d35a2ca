/*
 * Keeps a native window in step with its control. Each setter first offers itself to the UI thread
 * and returns if it was queued; otherwise it updates the control, then the window.
 */
#include "hwnd_to_control_ui.h"

using namespace zv::win;

bool CZVHwndToControlUI::Attach(HWND window) {
    if (!IsWindow(window)) return false;
    m_hWnd = window;
    RaiseWindow(m_hWnd);
    ShowHosted();
    return true;
}

void CZVHwndToControlUI::SetPos(RECT rc) {
    if (QueueToUiThread([this, rc] { SetPos(rc); })) return;
    CControlUI::SetPos(rc);
    // The window wants a width and height: edges 10 and 110 give 100.
    if (m_hWnd) SetWindowPos(m_hWnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

void CZVHwndToControlUI::SetInternVisible(bool visible) {
    if (QueueToUiThread([this, visible] { SetInternVisible(visible); })) return;
    CControlUI::SetInternVisible(visible);
    ShowHosted();
}

void CZVHwndToControlUI::SetVisible(bool visible) {
    if (QueueToUiThread([this, visible] { SetVisible(visible); })) return;
    CControlUI::SetVisible(visible);
    ShowHosted();
}

void CZVHwndToControlUI::ShowHosted() {
    if (m_hWnd) ShowWindow(m_hWnd, IsVisible() ? SW_SHOWNORMAL : SW_HIDE);
}
