/*
 * Stacks a timeline above a thin scroll bar in one child window and passes zoom, size and repaint
 * requests to them. Create makes the outer window, then CreateChildren fills it; until both
 * children have live windows, zooming and layout do nothing. The outer window paints only its
 * background. A double-click message is passed to the owner's callback with the owner's data.
 */
#include "player/pages/ui/my_timeline_wnd.h"

#include "platform/win/draw_surface.h"
#include "player/pages/core/timeline_geometry.h"
#include "player/pages/ui/clr_scroll_bar.h"
#include "player/pages/ui/timeline_painter.h"
#include "player/pages/ui/timeline_wnd.h"
#include "player/shell/ui/custom_messages.h"

using namespace zv::win;

namespace {

constexpr int kScrollBarHeight = 10;
constexpr int kTimelineId = 1000;
constexpr int kScrollBarId = 10090;

}  // namespace

CMyTimelineWnd::CMyTimelineWnd(DoubleClickCallback callback, void* ownerData)
    : m_pfnDblClk(callback),
      m_pOwnerData(ownerData),
      m_pScrollBar(std::make_unique<ClrScrollBar>()),
      m_pTimeline(std::make_unique<CTimelineWnd>(this)) {}

CMyTimelineWnd::~CMyTimelineWnd() {
    // The children go first, while their parent window still exists; messages arriving meanwhile
    // find ChildrenReady false.
    m_pTimeline->DestroyWindow();
    m_pTimeline.reset();
    m_pScrollBar->DestroyWindow();
    m_pScrollBar.reset();
    if (m_hWnd) DestroyWindow(m_hWnd);
}

bool CMyTimelineWnd::Create(DWORD, RECT rect, HWND parent, int) {
    // A second call is refused while the window exists, so the first handle is not lost.
    if (m_hWnd) return false;
    m_hWnd = CreateChildWindow(parent, this, false);
    SetWindowText(m_hWnd, L"playback_drawtimeline");
    SetWindowPos(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    return m_hWnd != nullptr;
}

bool CMyTimelineWnd::CreateChildren() {
    if (!m_pTimeline || !m_pScrollBar || !m_hWnd) return false;
    RECT client;
    GetClientRect(m_hWnd, &client);
    // For a client height of 100, the timeline gets 0 to 90 and the scroll bar 90 to 100.
    const int bottom = client.bottom - kScrollBarHeight;
    m_pTimeline->Create(m_hWnd, RECT{zv::timeline::kMargin, 0, client.right, bottom}, kTimelineId);
    m_pScrollBar->Create(WS_CHILD | WS_VISIBLE, RECT{0, bottom, client.right, bottom + kScrollBarHeight},
                         m_hWnd, kScrollBarId);
    // The bar starts hidden although it is created with WS_VISIBLE.
    ShowWindow(m_pScrollBar->GetHwnd(), SW_HIDE);
    return true;
}

// The handles are tested as well as the pointers, because both objects exist from construction,
// before they have windows.
bool CMyTimelineWnd::ChildrenReady() const {
    return m_pTimeline && m_pScrollBar && IsWindow(m_pTimeline->GetHwnd()) &&
           IsWindow(m_pScrollBar->GetHwnd());
}

void CMyTimelineWnd::ZoomIn() {
    if (!ChildrenReady()) return;
    const int zoom = m_pTimeline->GetZoom() + 1;
    if (zoom > zv::timeline::kMaxZoom) return;
    // SetZoom takes the new level and then the old one: going from 2 to 3 passes 3 and 2.
    m_pTimeline->SetZoom(zoom, zoom - 1);
    InvalidateRect(m_pTimeline->GetHwnd());
    // UpdateWindow paints at once instead of waiting for the next paint message.
    UpdateWindow(m_pTimeline->GetHwnd());
}

void CMyTimelineWnd::ZoomOut() {
    if (!ChildrenReady()) return;
    const int zoom = m_pTimeline->GetZoom() - 1;
    if (zoom < zv::timeline::kMinZoom) return;
    m_pTimeline->SetZoom(zoom, zoom + 1);
    // At the lowest zoom the scroll bar is hidden again.
    if (zoom == zv::timeline::kMinZoom) ShowWindow(m_pScrollBar->GetHwnd(), SW_HIDE);
    InvalidateRect(m_pTimeline->GetHwnd());
    UpdateWindow(m_pTimeline->GetHwnd());
}

void CMyTimelineWnd::Layout(int width, int height) {
    if (!ChildrenReady()) return;
    // SetWindowPos takes a width, not a right edge, so the left margin is subtracted to end at the
    // window's edge.
    SetWindowPos(m_pTimeline->GetHwnd(), zv::timeline::kMargin, 0, width - zv::timeline::kMargin,
                 height - kScrollBarHeight);
    SetWindowPos(m_pScrollBar->GetHwnd(), 0, height - kScrollBarHeight, width, kScrollBarHeight);
    InvalidateRect(m_pTimeline->GetHwnd());
    InvalidateRect(m_pScrollBar->GetHwnd());
    InvalidateRect(m_hWnd);
}

LRESULT CMyTimelineWnd::OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            // The handle is stored during creation, so it is set before CreateChildWindow returns.
            m_hWnd = hwnd;
            return 0;
        case WM_NCDESTROY:
            // Clearing the handle keeps the destructor from destroying a window that has already
            // gone, for example with its parent.
            m_hWnd = nullptr;
            return 0;
        case WM_PAINT: {
            RECT client;
            GetClientRect(hwnd, &client);
            DrawSurface surface(hwnd);
            surface.FillRect(client, zv::timeline::kBackground);
            return 0;
        }
        case WM_SIZE:
            // A size message can arrive before CreateChildren; Layout then returns without doing
            // anything.
            Layout(XFromLParam(lParam), YFromLParam(lParam));
            return 0;
        case WM_TIMELINE_SCROLL:
            if (ChildrenReady()) {
                InvalidateRect(m_pScrollBar->GetHwnd());
                UpdateWindow(m_pScrollBar->GetHwnd());
                InvalidateRect(m_pTimeline->GetHwnd());
                UpdateWindow(m_pTimeline->GetHwnd());
            }
            return 0;
        case WM_TIMELINE_DBLCLK:
            if (m_pfnDblClk) m_pfnDblClk(m_pOwnerData);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
