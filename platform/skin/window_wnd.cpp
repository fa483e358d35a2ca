#include "platform/skin/window_wnd.h"

#include <QEventLoop>
#include <QWidget>

#include "platform/skin/dialog_builder.h"
#include "platform/win/window_qt.h"

using namespace zv::win;

struct CWindowWnd::ModalState {
    QEventLoop loop;
    UINT result = 0;
    bool finished = false;
};

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd() {
    if (m_hWnd) DestroyWindow(m_hWnd);
}

HWND CWindowWnd::Create(HWND parent, const wchar_t* name, DWORD style, DWORD exStyle, int x, int y, int cx,
                        int cy) {
    QWidget* owner = WidgetFromHandle(parent);
    Qt::WindowFlags flags = Qt::Widget;
    if (!(style & WS_CHILD) || !owner) {
        flags = Qt::FramelessWindowHint | ((exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window);
    }
    auto* widget = new QWidget(owner, flags);
    widget->setAttribute(Qt::WA_DeleteOnClose, false);
    widget->setFocusPolicy(Qt::StrongFocus);
    m_hWnd = RegisterWidgetWindow(widget, this);
    SetWindowClassName(m_hWnd, GetWindowClassName());
    SetWindowText(m_hWnd, name ? name : L"");
    if (x != CW_USEDEFAULT && y != CW_USEDEFAULT) widget->move(x, y);
    if (cx != CW_USEDEFAULT && cy != CW_USEDEFAULT) widget->resize(cx, cy);
    HWND hwnd = m_hWnd;
    SendMessage(WM_CREATE, 0, 0);
    if (IsWindow(hwnd) && (style & WS_VISIBLE)) widget->show();
    return IsWindow(hwnd) ? hwnd : nullptr;
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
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
    if (!state->finished) state->loop.exec();
    // The window may have deleted this object in OnFinalMessage: only the state is used here.
    return state->result;
}

void CWindowWnd::Close(UINT result) {
    PostMessage(WM_CLOSE, result, 0);
}

void CWindowWnd::CenterWindow() {
    QWidget* widget = WidgetFromHandle(m_hWnd);
    if (!widget) return;
    RECT area = GetWorkArea(m_hWnd);
    QRect center(area.left, area.top, area.right - area.left, area.bottom - area.top);
    if (QWidget* parent = widget->parentWidget(); parent && parent->isVisible()) {
        center = QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    }
    int x = center.left() + (center.width() - widget->width()) / 2;
    int y = center.top() + (center.height() - widget->height()) / 2;
    x = std::max(area.left, std::min(x, area.right - widget->width()));
    y = std::max(area.top, std::min(y, area.bottom - widget->height()));
    widget->move(x, y);
}

void CWindowWnd::ResizeClient(int cx, int cy) {
    QWidget* widget = WidgetFromHandle(m_hWnd);
    if (!widget) return;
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
    if (message == WM_CLOSE) closeValue_ = static_cast<UINT>(wParam);
    if (message != WM_NCDESTROY) return HandleMessage(message, wParam, lParam);
    LRESULT result = HandleMessage(message, wParam, lParam);
    m_hWnd = nullptr;
    if (auto state = std::move(modal_)) {
        state->result = closeValue_;
        state->finished = true;
        state->loop.exit(0);
    }
    OnFinalMessage(hwnd);
    return result;
}

LRESULT CaptionHitTest(CPaintManagerUI& manager, HWND hwnd, LPARAM screenPoint) {
    POINT pt = ScreenToClient(hwnd, POINT{XFromLParam(screenPoint), YFromLParam(screenPoint)});
    RECT client{};
    GetClientRect(hwnd, &client);
    const RECT& caption = manager.GetCaptionRect();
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
    if (IsMinimized(hwnd) || (corner.cx == 0 && corner.cy == 0)) return;
    RECT rc{};
    GetClientRect(hwnd, &rc);
    SetWindowRegion(hwnd, RECT{0, 0, rc.right + 1, rc.bottom + 1}, corner.cx, corner.cy);
}

LRESULT WindowImplBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    BOOL handled = TRUE;
    switch (message) {
        case WM_CREATE:
            result = OnCreate(message, wParam, lParam, handled);
            break;
        case WM_CLOSE:
            result = OnClose(message, wParam, lParam, handled);
            break;
        case WM_DESTROY:
            result = OnDestroy(message, wParam, lParam, handled);
            break;
        case WM_NCACTIVATE:
            result = OnNcActivate(message, wParam, lParam, handled);
            break;
        case WM_NCCALCSIZE:
            result = OnNcCalcSize(message, wParam, lParam, handled);
            break;
        case WM_NCPAINT:
            result = OnNcPaint(message, wParam, lParam, handled);
            break;
        case WM_NCHITTEST:
            result = OnNcHitTest(message, wParam, lParam, handled);
            break;
        case WM_GETMINMAXINFO:
            result = OnGetMinMaxInfo(message, wParam, lParam, handled);
            break;
        case WM_MOUSEWHEEL:
            result = OnMouseWheel(message, wParam, lParam, handled);
            break;
        case WM_SIZE:
            result = OnSize(message, wParam, lParam, handled);
            break;
        case WM_CHAR:
            result = OnChar(message, wParam, lParam, handled);
            break;
        case WM_SYSCOMMAND:
            result = OnSysCommand(message, wParam, lParam, handled);
            break;
        case WM_KEYDOWN:
            result = OnKeyDown(message, wParam, lParam, handled);
            break;
        case WM_KILLFOCUS:
            result = OnKillFocus(message, wParam, lParam, handled);
            break;
        case WM_SETFOCUS:
            result = OnSetFocus(message, wParam, lParam, handled);
            break;
        case WM_LBUTTONUP:
            result = OnLButtonUp(message, wParam, lParam, handled);
            break;
        case WM_LBUTTONDOWN:
            result = OnLButtonDown(message, wParam, lParam, handled);
            break;
        case WM_MOUSEMOVE:
            result = OnMouseMove(message, wParam, lParam, handled);
            break;
        case WM_MOUSEHOVER:
            result = OnMouseHover(message, wParam, lParam, handled);
            break;
        default:
            result = HandleCustomMessage(message, wParam, lParam, handled);
            break;
    }
    if (handled) return result;
    if (m_PaintManager.MessageHandler(message, wParam, lParam, result)) return result;
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

void WindowImplBase::Notify(TNotifyUI& msg) {
    if (msg.sType == L"click") OnClick(msg);
}

void WindowImplBase::OnClick(TNotifyUI& msg) {
    const CDuiString& name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (name == L"closebtn") {
        Close(IDCANCEL);
    } else if (name == L"minbtn") {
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
    m_PaintManager.Init(m_hWnd);
    LoadSkin(GetSkinFolder() + GetSkinFile(), this);
    InitWindow();
    handled = TRUE;
    return 0;
}

LRESULT WindowImplBase::OnNcActivate(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (IsMinimized(m_hWnd)) return NotHandled(handled);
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
    ApplyRoundCorner(m_PaintManager, m_hWnd);
    return NotHandled(handled);
}

LRESULT WindowImplBase::OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    handled = ResponseDefaultKeyEvent(wParam) ? TRUE : FALSE;
    return 0;
}
