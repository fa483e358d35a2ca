/*
 * Gives a QWidget the manner of a Win32 window: a handle, messages and a handler object. Create
 * registers the widget with this object, after which its messages enter at OnWindowMessage and go
 * on to the virtual HandleMessage; WindowImplBase sends them from there to one overridable method
 * each. WM_CREATE loads the skin. WM_NCDESTROY ends the connection: the handle is cleared, a
 * waiting ShowModal is released, and OnFinalMessage comes last because the object may delete
 * itself there.
 */
#include "platform/skin/window_wnd.h"

#include <QEventLoop>
#include <QWidget>

#include "platform/skin/dialog_builder.h"
#include "platform/skin/message_route.h"
#include "platform/win/window_qt.h"

using namespace zv::win;

// Shared between ShowModal's stack frame and modal_, so the loop and the result outlive the window
// object.
struct CWindowWnd::ModalState {
    QEventLoop loop;
    UINT result = 0;
    bool finished = false;
};

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd() {
    // The handle is null once WM_NCDESTROY has passed, so a window already gone is not destroyed
    // twice. The derived parts no longer exist here, so messages handled during this call do not
    // reach their overrides.
    if (m_hWnd) DestroyWindow(m_hWnd);
}

HWND CWindowWnd::Create(HWND parent, const wchar_t* name, DWORD style, DWORD exStyle, int x, int y, int cx,
                        int cy) {
    QWidget* owner = WidgetFromHandle(parent);
    Qt::WindowFlags flags = Qt::Widget;
    // WS_CHILD without a parent widget falls back to a top-level window, since there is nothing to
    // embed it in.
    if (!(style & WS_CHILD) || !owner) {
        flags = Qt::FramelessWindowHint | ((exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window);
        if (exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
    }
    auto* widget = new QWidget(owner, flags);
    // Closing must not delete the widget behind the handle's back; its end comes through
    // DestroyWindow and the messages.
    widget->setAttribute(Qt::WA_DeleteOnClose, false);
    widget->setFocusPolicy(Qt::StrongFocus);
    m_hWnd = RegisterWidgetWindow(widget, this);
    SetWindowClassName(m_hWnd, GetWindowClassName());
    SetWindowText(m_hWnd, name ? name : L"");
    // Position and size are each taken only as a pair: one CW_USEDEFAULT leaves both numbers of
    // the pair unused.
    if (x != CW_USEDEFAULT && y != CW_USEDEFAULT) widget->move(x, y);
    if (cx != CW_USEDEFAULT && cy != CW_USEDEFAULT) widget->resize(cx, cy);
    // The WM_CREATE handler may close the window and even delete this object. From here on only
    // locals and parameters are used, and the widget only after IsWindow has confirmed the handle.
    HWND hwnd = m_hWnd;
    SendMessage(WM_CREATE, 0, 0);
    if (IsWindow(hwnd) && (style & WS_VISIBLE)) widget->show();
    return IsWindow(hwnd) ? hwnd : nullptr;
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
    // Qualified, because the member function of the same name hides the platform's.
    zv::win::ShowWindow(m_hWnd, show ? (takeFocus ? SW_SHOW : SW_SHOWNOACTIVATE) : SW_HIDE);
    QWidget* widget = WidgetFromHandle(m_hWnd);
    if (widget && show && takeFocus) widget->activateWindow();
}

UINT CWindowWnd::ShowModal() {
    QWidget* widget = WidgetFromHandle(m_hWnd);
    if (!widget) return 0;
    auto state = std::make_shared<ModalState>();
    modal_ = state;
    // Modality takes effect only when the window is shown after it is set.
    if (widget->isVisible()) widget->hide();
    widget->setWindowModality(Qt::ApplicationModal);
    widget->show();
    widget->activateWindow();
    // Showing or activating may already have run handlers that destroyed the window. An exit given
    // to a loop that is not yet running has no effect, so exec would then wait forever.
    if (!state->finished) state->loop.exec();
    // The window may have deleted this object in OnFinalMessage: only the state is used here.
    return state->result;
}

void CWindowWnd::Close(UINT result) {
    // The value travels as wParam: OnWindowMessage keeps it in closeValue_ and ShowModal returns
    // it. As the message is posted, the calling handler finishes before the window closes.
    PostMessage(WM_CLOSE, result, 0);
}

void CWindowWnd::CenterWindow() {
    QWidget* widget = WidgetFromHandle(m_hWnd);
    if (!widget) return;
    RECT area = GetWorkArea(m_hWnd);
    QRect center(area.left, area.top, area.right - area.left, area.bottom - area.top);
    // A hidden parent is ignored and the work area used instead.
    if (QWidget* parent = widget->parentWidget(); parent && parent->isVisible()) {
        center = QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    }
    int x = center.left() + (center.width() - widget->width()) / 2;
    int y = center.top() + (center.height() - widget->height()) / 2;
    // Keeps the window inside the work area even when its parent is partly outside. The outer max
    // wins if the window is too large: 2000 wide in an area of 0 to 1920, min gives -80 and max
    // lifts it to 0, so the top-left corner stays reachable.
    x = std::max(area.left, std::min(x, area.right - widget->width()));
    y = std::max(area.top, std::min(y, area.bottom - widget->height()));
    widget->move(x, y);
}

void CWindowWnd::ResizeClient(int cx, int cy) {
    QWidget* widget = WidgetFromHandle(m_hWnd);
    if (!widget) return;
    // A negative size keeps the current one, so width and height can be changed separately.
    widget->resize(cx < 0 ? widget->width() : cx, cy < 0 ? widget->height() : cy);
}

LRESULT CWindowWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return zv::win::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWindowWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return zv::win::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWindowWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(m_hWnd, message, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

LRESULT CWindowWnd::OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Noted before the handler runs, as handling WM_CLOSE may destroy the window at once. If the
    // window stays open, the next WM_CLOSE overwrites the value.
    if (message == WM_CLOSE) closeValue_ = static_cast<UINT>(wParam);
    if (message != WM_NCDESTROY) return HandleMessage(message, wParam, lParam);
    LRESULT result = HandleMessage(message, wParam, lParam);
    // Cleared only after the handler has run, so that the handler can still use the handle.
    m_hWnd = nullptr;
    // The move empties modal_ and keeps the state alive in a local. The result is stored before
    // the loop is told to exit, since ShowModal reads it next.
    if (auto state = std::move(modal_)) {
        state->result = closeValue_;
        state->finished = true;
        state->loop.exit(0);
    }
    // Nothing after this may touch a member; the result is a local for that reason.
    OnFinalMessage(hwnd);
    return result;
}

LRESULT CaptionHitTest(CPaintManagerUI& manager, HWND hwnd, LPARAM screenPoint) {
    POINT pt = ScreenToClient(hwnd, POINT{XFromLParam(screenPoint), YFromLParam(screenPoint)});
    RECT client{};
    GetClientRect(hwnd, &client);
    const RECT& caption = manager.GetCaptionRect();
    // The caption's left and right are margins from the client edges, while top and bottom are
    // plain y positions. Left 10, top 0, right 10 and bottom 32 in a client 800 wide cover x 10 to
    // 789 and y 0 to 31.
    bool inCaption = pt.x >= client.left + caption.left && pt.x < client.right - caption.right &&
                     pt.y >= caption.top && pt.y < caption.bottom;
    if (!inCaption) return HTCLIENT;
    CControlUI* control = manager.FindControl(pt);
    if (!control) return HTCLIENT;
    std::wstring kind = control->GetClass();
    if (kind == L"ButtonUI" || kind == L"OptionUI" || kind == L"TextUI") return HTCLIENT;
    return HTCAPTION;
}

void ApplyRoundCorner(CPaintManagerUI& manager, HWND hwnd) {
    SIZE corner = manager.GetRoundCorner();
    // A minimized window is skipped; a corner size of 0 by 0 means square corners.
    if (IsMinimized(hwnd) || (corner.cx == 0 && corner.cy == 0)) return;
    RECT rc{};
    GetClientRect(hwnd, &rc);
    SetWindowRegion(hwnd, RECT{0, 0, rc.right + 1, rc.bottom + 1}, corner.cx, corner.cy);
}

LRESULT WindowImplBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The entries point to virtual methods, so a derived window changes the handling of a listed
    // message by overriding its method and leaves the table alone.
    static constexpr MessageRoute<WindowImplBase> kRoutes[] = {
        {WM_CREATE, &WindowImplBase::OnCreate},
        {WM_CLOSE, &WindowImplBase::OnClose},
        {WM_DESTROY, &WindowImplBase::OnDestroy},
        {WM_NCACTIVATE, &WindowImplBase::OnNcActivate},
        {WM_NCCALCSIZE, &WindowImplBase::OnNcCalcSize},
        {WM_NCPAINT, &WindowImplBase::OnNcPaint},
        {WM_NCHITTEST, &WindowImplBase::OnNcHitTest},
        {WM_GETMINMAXINFO, &WindowImplBase::OnGetMinMaxInfo},
        {WM_MOUSEWHEEL, &WindowImplBase::OnMouseWheel},
        {WM_SIZE, &WindowImplBase::OnSize},
        {WM_CHAR, &WindowImplBase::OnChar},
        {WM_SYSCOMMAND, &WindowImplBase::OnSysCommand},
        {WM_KEYDOWN, &WindowImplBase::OnKeyDown},
        {WM_KILLFOCUS, &WindowImplBase::OnKillFocus},
        {WM_SETFOCUS, &WindowImplBase::OnSetFocus},
        {WM_LBUTTONUP, &WindowImplBase::OnLButtonUp},
        {WM_LBUTTONDOWN, &WindowImplBase::OnLButtonDown},
        {WM_MOUSEMOVE, &WindowImplBase::OnMouseMove},
        {WM_MOUSEHOVER, &WindowImplBase::OnMouseHover},
    };
    return RouteMessage<WindowImplBase>(*this, kRoutes, &WindowImplBase::HandleCustomMessage, m_PaintManager,
                                        message, wParam, lParam);
}

void WindowImplBase::Notify(TNotifyUI& msg) {
    // A derived class that overrides Notify has to pass clicks on to keep the caption buttons
    // working.
    if (msg.sType == L"click") OnClick(msg);
}

void WindowImplBase::OnClick(TNotifyUI& msg) {
    const CDuiString& name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (name == L"closebtn") {
        Close(IDCANCEL);
    } else if (name == L"minbtn") {
        // Sent as a system command, so an override of OnSysCommand sees the button as well.
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (name == L"maxbtn") {
        SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    } else if (name == L"restorebtn") {
        SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    }
}

bool WindowImplBase::LoadSkin(const CDuiString& skinFile, IDialogBuilderCallback* callback) {
    return LoadSkinInto(m_PaintManager, skinFile.c_str(), callback, this);
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
    // The order matters: the manager needs the window before the skin is built, and InitWindow
    // comes last so that it can look up the skin's controls.
    m_PaintManager.Init(m_hWnd);
    LoadSkin(GetSkinFolder() + GetSkinFile(), this);
    InitWindow();
    handled = TRUE;
    return 0;
}

LRESULT WindowImplBase::OnNcActivate(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (IsMinimized(m_hWnd)) return NotHandled(handled);
    // TRUE on deactivation lets the change go ahead; FALSE would refuse it.
    return wParam == 0 ? TRUE : FALSE;
}

LRESULT WindowImplBase::OnNcCalcSize(UINT, WPARAM, LPARAM, BOOL&) {
    return 0;
}

LRESULT WindowImplBase::OnNcPaint(UINT, WPARAM, LPARAM, BOOL&) {
    return 0;
}

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL&) {
    return CaptionHitTest(m_PaintManager, m_hWnd, lParam);
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    // The region is cut for one size, so it is made anew at each change. The message still counts
    // as not handled, since this only adds to the usual treatment.
    ApplyRoundCorner(m_PaintManager, m_hWnd);
    return NotHandled(handled);
}

LRESULT WindowImplBase::OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    // Names the base class explicitly: the virtual HandleMessage would route the message straight
    // back here.
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    // The key counts as handled only if the derived window says so; by default none is.
    handled = ResponseDefaultKeyEvent(wParam) ? TRUE : FALSE;
    return 0;
}
