/*
 * Shows a pop-up menu window that belongs to a control and lives on its own until it closes.
 * ShowToolWindow stores the owner, the position and the skin name, and then creates the window;
 * OnCreate uses them to load the skin and place the window. Notify passes item clicks back to the
 * owner through the owner's paint manager. Choosing an item, losing the focus or pressing Esc
 * closes the window, and OnFinalMessage then deletes the object.
 */
#include "player/base/ui/dui_tool_window_dlg.h"

#include "platform/skin/message_route.h"

using namespace zv::win;

void CDuiToolWindowDlg::ShowToolWindow(CControlUI* owner, const CDuiString& skinFile, POINT screenPos) {
    if (!owner || !owner->GetManager()) return;
    // These fields must be set before Create, since WM_CREATE arrives while Create is still
    // running and OnCreate reads the skin name and the position.
    m_pOwner = owner;
    m_ptPos = screenPos;
    m_strSkinFile = skinFile;
    m_bCreated = true;
    HWND ownerWindow = owner->GetManager()->GetPaintWindow();
    Create(ownerWindow, L"", WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW);
    if (!m_hWnd) return;
    ShowWindow(true, true);
    // The owner keeps its active look while the pop-up has the focus.
    HWND outermost = ownerWindow;
    while (GetParent(outermost)) outermost = GetParent(outermost);
    zv::win::SendMessage(outermost, WM_NCACTIVATE, TRUE, 0);
}

LRESULT CDuiToolWindowDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    static constexpr MessageRoute<CDuiToolWindowDlg> kRoutes[] = {
        {WM_CREATE, &CDuiToolWindowDlg::OnCreate},   {WM_MOVE, &CDuiToolWindowDlg::OnMove},
        {WM_SIZE, &CDuiToolWindowDlg::OnSize},       {WM_KILLFOCUS, &CDuiToolWindowDlg::OnKillFocus},
        {WM_KEYDOWN, &CDuiToolWindowDlg::OnKeyDown}, {WM_MOUSEWHEEL, &CDuiToolWindowDlg::OnMouseWheel},
    };
    return RouteMessage<CDuiToolWindowDlg>(*this, kRoutes, nullptr, m_PaintManager, message, wParam, lParam);
}

void CDuiToolWindowDlg::OnFinalMessage(HWND) {
    // The flag stays false when ShowToolWindow turned the owner down, so the caller still owns an
    // object that was never opened.
    if (m_bCreated) delete this;
}

void CDuiToolWindowDlg::Notify(TNotifyUI& msg) {
    if (msg.sType == L"itemselect") {
        Close(1);
    } else if (msg.sType == L"itemclick" && m_pOwner && msg.pSender) {
        CPaintManagerUI* ownerManager = m_pOwner->GetManager();
        if (ownerManager) ownerManager->SendNotify(m_pOwner, msg.pSender->GetName(), 0, 0, true);
    }
}

LRESULT CDuiToolWindowDlg::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    m_PaintManager.Init(m_hWnd);
    // The order counts: InitWindow can find only controls that the skin has already made, and
    // AdjustPosition measures the window last, after both steps that may change its size.
    LoadSkinInto(m_PaintManager, m_strSkinFile.c_str(), nullptr, this);
    m_PaintManager.SetRoundCorner(3, 3);
    InitWindow();
    AdjustPosition();
    return 0;
}

LRESULT CDuiToolWindowDlg::OnKillFocus(UINT, WPARAM, LPARAM, BOOL&) {
    Close(1);
    return 0;
}

LRESULT CDuiToolWindowDlg::OnKeyDown(UINT, WPARAM key, LPARAM, BOOL&) {
    if (key == VK_ESCAPE) Close(1);
    return 0;
}

LRESULT CDuiToolWindowDlg::OnSize(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (wParam != SIZE_MINIMIZED) {
        RECT rc{};
        GetClientRect(m_hWnd, &rc);
        // Cuts the 8-pixel margin off each side: a client area of 200 by 300 keeps the region from
        // (8,8) to (192,292). A minimized window keeps its earlier region.
        SetWindowRegion(m_hWnd, RECT{8, 8, rc.right - 8, rc.bottom - 8}, 0, 0);
    }
    handled = FALSE;
    return 0;
}

LRESULT CDuiToolWindowDlg::OnMouseWheel(UINT, WPARAM, LPARAM, BOOL&) {
    return 0;
}

LRESULT CDuiToolWindowDlg::OnMove(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    return 0;
}

void CDuiToolWindowDlg::AdjustPosition() {
    RECT window{};
    GetWindowRect(m_hWnd, &window);
    int width = window.right - window.left;
    int height = window.bottom - window.top;
    RECT rc{m_ptPos.x, m_ptPos.y, m_ptPos.x + width, m_ptPos.y + height};
    RECT work = GetWorkArea(m_hWnd);
    if (rc.bottom > work.bottom) {
        // With a work area from 0 to 1040, a window 300 high opened at y 900 would end at 1200, so
        // its top moves to 740. One higher than the work area starts at 0. The width below follows
        // the same rule.
        rc.top = height > work.bottom - work.top ? 0 : work.bottom - height;
    }
    if (rc.right > work.right) {
        rc.left = width > work.right - work.left ? 0 : work.right - width;
    }
    SetWindowPos(m_hWnd, rc.left, rc.top, width, height);
}
