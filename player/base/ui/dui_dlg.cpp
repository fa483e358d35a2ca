/*
 * Creates a top-level skinned window and steers its messages. CreateAndShow makes the window
 * either modal over a parent or free-standing; during creation OnCreate ties the paint manager to
 * the window and loads the skin, and "windowinit" later leads to InitWindow. HandleMessage sends
 * messages with a row in its table to handlers and the rest to the optional hook. The parent
 * manager and the system-close flag together decide in OnDestroy whether the message loop ends.
 */
#include "player/base/ui/dui_dlg.h"

#include "platform/skin/message_route.h"

using namespace zv::win;

int CDuiDlg::CreateAndShow(bool show, DWORD style, DWORD exStyle, CPaintManagerUI* parentManager) {
    const wchar_t* name = GetWindowClassName();
    if (parentManager) {
        // Stored before the window exists because OnDestroy reads it: a modal window must not end
        // the program's message loop.
        m_pParentManager = parentManager;
        Create(parentManager->GetPaintWindow(), name, style, exStyle);
        CenterWindow();
        return static_cast<int>(ShowModal());
    }
    Create(nullptr, name, style, exStyle);
    CenterWindow();
    zv::win::ShowWindow(m_hWnd, show ? static_cast<int>(style) : SW_HIDE);
    return 1;
}

LRESULT CDuiDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // While m_hWnd names no live window, a message ends here with 1 and reaches neither a handler
    // nor the hook.
    if (!IsWindow(m_hWnd)) return 1;
    static constexpr MessageRoute<CDuiDlg> kRoutes[] = {
        {WM_CREATE, &CDuiDlg::OnCreate},
        {WM_DESTROY, &CDuiDlg::OnDestroy},
        {WM_SIZE, &CDuiDlg::OnSize},
        {WM_KILLFOCUS, &CDuiDlg::OnKillFocus},
        {WM_CLOSE, &CDuiDlg::OnClose},
        {WM_NCCALCSIZE, &CDuiDlg::OnNcCalcSize},
        {WM_NCHITTEST, &CDuiDlg::OnNcHitTest},
        {WM_NCPAINT, &CDuiDlg::OnNcPaint},
        {WM_NCACTIVATE, &CDuiDlg::OnNcActivate},
        {WM_NCLBUTTONDBLCLK, &CDuiDlg::OnNcLButtonDblClk},
        {WM_SYSCOMMAND, &CDuiDlg::OnSysCommand},
        {WM_KEYDOWN, &CDuiDlg::RouteKeyDown},
        {WM_TIMER, &CDuiDlg::RouteTimer},
    };
    return RouteMessage<CDuiDlg>(*this, kRoutes, &CDuiDlg::RouteToHook, m_PaintManager, message, wParam,
                                 lParam);
}

LRESULT CDuiDlg::RouteKeyDown(UINT, WPARAM key, LPARAM lParam, BOOL& handled) {
    OnKeyDownEvent(handled, key, lParam);
    return 0;
}

LRESULT CDuiDlg::RouteTimer(UINT, WPARAM timerId, LPARAM lParam, BOOL& handled) {
    handled = OnTime(timerId, lParam);
    return 0;
}

LRESULT CDuiDlg::RouteToHook(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    // Without a hook the message counts as not handled.
    handled = m_pfnHook ? m_pfnHook(message, wParam, lParam, m_pHookData) : FALSE;
    return 0;
}

void CDuiDlg::Notify(TNotifyUI& msg) {
    if (msg.sType == L"windowinit") InitWindow();
    WindowImplBase::Notify(msg);
}

LRESULT CDuiDlg::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_PaintManager.Init(m_hWnd);
    LoadSkin(GetSkinFile(), this);
    handled = TRUE;
    return 0;
}

LRESULT CDuiDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    // OnSysCommand sets m_bSystemClosed before it calls Close, so the flag is already valid here.
    if (!m_pParentManager && !m_bSystemClosed) PostQuitMessage(0);
    handled = TRUE;
    return 0;
}

LRESULT CDuiDlg::OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    // The system uses the low four bits of wParam itself, so they are masked off: 0xF063 becomes
    // 0xF060, which is SC_CLOSE.
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        m_bSystemClosed = true;
        Close(IDCANCEL);
        handled = TRUE;
        return 0;
    }
    return WindowImplBase::OnSysCommand(message, wParam, lParam, handled);
}

LRESULT CDuiDlg::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = TRUE;
    return 0;
}

void CDuiDlg::OnKeyDownEvent(BOOL&, WPARAM, LPARAM) {}

BOOL CDuiDlg::OnTime(WPARAM, LPARAM) {
    return FALSE;
}
