#include "player/base/ui/dui_dlg.h"

using namespace zv::win;

int CDuiDlg::CreateAndShow(bool show, DWORD style, DWORD exStyle, CPaintManagerUI* parentManager) {
    const wchar_t* name = GetWindowClassName();
    if (parentManager) {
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
    if (!IsWindow(m_hWnd)) return 1;
    BOOL handled = TRUE;
    LRESULT result = 0;
    switch (message) {
        case WM_CREATE:
            result = OnCreate(message, wParam, lParam, handled);
            break;
        case WM_DESTROY:
            result = OnDestroy(message, wParam, lParam, handled);
            break;
        case WM_SIZE:
            result = OnSize(message, wParam, lParam, handled);
            break;
        case WM_KILLFOCUS:
            result = OnKillFocus(message, wParam, lParam, handled);
            break;
        case WM_CLOSE:
            result = OnClose(message, wParam, lParam, handled);
            break;
        case WM_NCCALCSIZE:
            result = OnNcCalcSize(message, wParam, lParam, handled);
            break;
        case WM_NCHITTEST:
            result = OnNcHitTest(message, wParam, lParam, handled);
            break;
        case WM_NCPAINT:
            result = OnNcPaint(message, wParam, lParam, handled);
            break;
        case WM_NCACTIVATE:
            result = OnNcActivate(message, wParam, lParam, handled);
            break;
        case WM_NCLBUTTONDBLCLK:
            result = OnNcLButtonDblClk(message, wParam, lParam, handled);
            break;
        case WM_SYSCOMMAND:
            result = OnSysCommand(message, wParam, lParam, handled);
            break;
        case WM_KEYDOWN:
            OnKeyDownEvent(handled, wParam, lParam);
            break;
        case WM_TIMER:
            handled = OnTime(wParam, lParam);
            break;
        default:
            handled = m_pfnHook ? m_pfnHook(message, wParam, lParam, m_pHookData) : FALSE;
            break;
    }
    if (handled) return result;
    if (m_PaintManager.MessageHandler(message, wParam, lParam, result)) return result;
    return CWindowWnd::HandleMessage(message, wParam, lParam);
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
    if (!m_pParentManager && !m_bSystemClosed) PostQuitMessage(0);
    handled = TRUE;
    return 0;
}

LRESULT CDuiDlg::OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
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
