/*
 * Draws the scroll bar and turns mouse and timer messages into position changes. The model holds
 * the position and works out the boxes of arrows and thumb; painting and hit tests both take them
 * from Layout, so they agree. An arrow press starts a repeat timer, while a press on the thumb
 * starts a drag under mouse capture. Each user step stores the new position in the model, asks for
 * a repaint and then tells the parent.
 */
#include "player/pages/ui/clr_scroll_bar.h"

#include "player/pages/core/timeline_auto_scroll.h"
#include "player/pages/ui/timeline_painter.h"
#include "player/shell/ui/custom_messages.h"

// Registers the strips built into the program (made by the resource compiler).
int qInitResources_scroll_bar_images();

using namespace zv::win;
using zv::timeline::Box;
using zv::timeline::ScrollBarLayout;

namespace {

constexpr UINT_PTR kLeftTimer = 1000;
constexpr UINT_PTR kRightTimer = 2000;
constexpr int kCap = 2;  // the thumb's ends, drawn unstretched

RECT ToRect(const Box& b) {
    return RECT{b.left, b.top, b.right, b.bottom};
}

bool InBox(const Box& b, POINT p) {
    return b.Contains(p.x, p.y);
}

// Frame state (0 to 2) of a three-frame strip.
RECT Frame(const Bitmap& strip, int state) {
    const unsigned width = static_cast<unsigned>(strip.Width());
    // Multiplies before dividing, so a width that is no multiple of 3 loses little: in a strip 50
    // wide, state 2 starts at 100 / 3 = 33 and is 16 wide.
    const int x = static_cast<int>(width * static_cast<unsigned>(state) / 3);
    return RECT{x, 0, x + static_cast<int>(width / 3), strip.Height()};
}

// The constructor tests this before it loads its first strip, which ties loading to the
// registration.
const bool kImagesRegistered = qInitResources_scroll_bar_images() != 0;

}  // namespace

ClrScrollBar::ClrScrollBar()
    : m_thumbImage(kImagesRegistered ? Bitmap::FromResource(L"131") : Bitmap()),
      m_leftImage(Bitmap::FromResource(L"129")),
      m_rightImage(Bitmap::FromResource(L"130")),
      m_nRepeatMs(zv::timeline::kRepeatTimerMs) {}

ClrScrollBar::~ClrScrollBar() {
    DestroyWindow();
}

// The style and id are not used. A second call returns false while the window exists.
bool ClrScrollBar::Create(DWORD, RECT rect, HWND parent, int) {
    if (m_hWnd) return false;
    m_hWnd = CreateChildWindow(parent, this, false);
    SetWindowPos(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    return m_hWnd != nullptr;
}

void ClrScrollBar::DestroyWindow() {
    if (m_hWnd) zv::win::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

// A null si changes nothing in the model but still repaints; the redraw flag is not consulted.
int ClrScrollBar::SetScrollInfo(const SCROLLINFO* si, bool) {
    if (si) m_model.SetScrollInfo(*si);
    InvalidateRect(m_hWnd);
    return 1;
}

int ClrScrollBar::GetScrollInfo(SCROLLINFO* si) const {
    if (si) m_model.GetScrollInfo(*si);
    return 1;
}

void ClrScrollBar::SetScrollPos(int pos, bool) {
    m_model.SetPos(pos);
    InvalidateRect(m_hWnd);
}

// Worked out from the client size on every call, so a resize needs no bookkeeping.
ScrollBarLayout ClrScrollBar::Layout() const {
    RECT client;
    GetClientRect(m_hWnd, &client);
    return m_model.Layout(client.right, client.bottom);
}

void ClrScrollBar::Paint(DrawSurface& surface) const {
    const ScrollBarLayout layout = Layout();
    surface.FillRect(RECT{0, 0, layout.right.right, layout.right.bottom}, zv::timeline::kBackground);
    if (!m_leftImage.IsNull())
        surface.DrawImage(m_leftImage, Frame(m_leftImage, m_nLeftState), ToRect(layout.left));
    if (!m_rightImage.IsNull())
        surface.DrawImage(m_rightImage, Frame(m_rightImage, m_nRightState), ToRect(layout.right));
    const Box& thumb = layout.thumb;
    // An empty thumb box leaves just the background and the arrows.
    if (m_thumbImage.IsNull() || thumb.right <= thumb.left) return;
    const RECT frame = Frame(m_thumbImage, m_nThumbState);
    const int h = frame.bottom;
    // The thumb is drawn in three slices so that its ends keep their shape at any length: for a
    // thumb from 40 to 100, the ends fill 40 to 42 and 98 to 100, and the middle is stretched from
    // 42 to 98.
    surface.DrawImage(m_thumbImage, RECT{frame.left, 0, frame.left + kCap, h},
                      RECT{thumb.left, thumb.top, thumb.left + kCap, thumb.bottom});
    surface.DrawImage(m_thumbImage, RECT{frame.left + kCap, 0, frame.right - kCap, h},
                      RECT{thumb.left + kCap, thumb.top, thumb.right - kCap, thumb.bottom});
    surface.DrawImage(m_thumbImage, RECT{frame.right - kCap, 0, frame.right, h},
                      RECT{thumb.right - kCap, thumb.top, thumb.right, thumb.bottom});
}

void ClrScrollBar::PaintInto(Bitmap& target) const {
    DrawSurface surface(target);
    Paint(surface);
}

// SendMessage returns after the parent has handled the message, so callers store the position in
// the model first; the parent may read it back meanwhile.
void ClrScrollBar::Notify(WPARAM action, LPARAM position) {
    HWND parent = GetParent(m_hWnd);
    if (IsWindow(parent)) SendMessage(parent, WM_TIMELINE_SCROLL, action, position);
}

// Repaints just on a change, as each mouse move comes through here.
void ClrScrollBar::SetStates(int left, int right, int thumb) {
    const bool changed = left != m_nLeftState || right != m_nRightState || thumb != m_nThumbState;
    m_nLeftState = left;
    m_nRightState = right;
    m_nThumbState = thumb;
    if (changed) InvalidateRect(m_hWnd);
}

// A press on an arrow does not move the bar itself; the first step comes with the first timer
// tick. A press on the thumb records the position and the point that later moves are measured
// from.
void ClrScrollBar::OnLButtonDown(POINT p) {
    const ScrollBarLayout layout = Layout();
    const bool left = InBox(layout.left, p);
    const bool right = InBox(layout.right, p);
    const bool thumb = InBox(layout.thumb, p);
    if (left) SetTimer(m_hWnd, kLeftTimer, m_nRepeatMs);
    if (right) SetTimer(m_hWnd, kRightTimer, m_nRepeatMs);
    SetStates(left ? kPressed : kNormal, right ? kPressed : kNormal, thumb ? kPressed : kNormal);
    if (thumb) {
        m_nDragStartPos = m_model.Pos();
        m_ptDragStart = p;
        m_bDragging = true;
        // Capture keeps the moves and the release coming when the pointer leaves the bar during a
        // drag.
        SetCapture(m_hWnd);
    }
}

void ClrScrollBar::OnTimer(UINT_PTR id) {
    if (id != kLeftTimer && id != kRightTimer) return;
    const ScrollBarLayout layout = Layout();
    // A timer message carries no pointer position, so it is asked for here. Once the button is up
    // or the pointer is off the arrow, the repeat ends, and it takes a new press to start it
    // again.
    const POINT p = ScreenToClient(m_hWnd, GetCursorPos());
    const bool isLeft = id == kLeftTimer;
    if (!InBox(isLeft ? layout.left : layout.right, p) || !IsLeftButtonDown()) {
        KillTimer(m_hWnd, id);
        return;
    }
    m_model.SetPos(m_model.Pos() + (isLeft ? -zv::timeline::kArrowStep : zv::timeline::kArrowStep));
    InvalidateRect(m_hWnd);
    // The message carries 0 as its position; the new one is read with GetScrollPos.
    Notify(isLeft ? 0 : 1, 0);
}

void ClrScrollBar::OnMouseMove(POINT p) {
    const ScrollBarLayout layout = Layout();
    // A pressed part stays pressed while the pointer is on it. Leaving makes it normal, so coming
    // back gives hover, not pressed.
    auto hover = [&](int state, bool over) {
        return over ? (state == kPressed ? kPressed : kHover) : kNormal;
    };
    const bool overThumb = InBox(layout.thumb, p);
    // A dragged thumb keeps its look even when the pointer slips off it.
    const int thumb = overThumb ? hover(m_nThumbState, true) : (m_bDragging ? m_nThumbState : kNormal);
    SetStates(hover(m_nLeftState, InBox(layout.left, p)), hover(m_nRightState, InBox(layout.right, p)),
              thumb);
    if (!m_bDragging) return;
    RECT client;
    GetClientRect(m_hWnd, &client);
    // Measured from the start of the drag, not from the last move, so rounding does not add up:
    // pressed at x 100 and now at 130, the offset is 30 however many moves came between.
    const int pos = m_model.DragPos(m_nDragStartPos, p.x - m_ptDragStart.x, client.right, client.bottom);
    m_model.SetPos(pos);
    InvalidateRect(m_hWnd);
    Notify(5, pos);
}

void ClrScrollBar::OnLButtonUp(POINT p) {
    const ScrollBarLayout layout = Layout();
    const bool overThumb = InBox(layout.thumb, p);
    // A release off the thumb sends no 4; the parent then has the position from the last 5.
    if (overThumb) {
        m_model.SetPos(m_model.Pos());
        InvalidateRect(m_hWnd);
        Notify(4, m_model.Pos());
    }
    SetStates(InBox(layout.left, p) ? kHover : kNormal, InBox(layout.right, p) ? kHover : kNormal,
              overThumb ? kHover : kNormal);
    m_bDragging = false;
    if (GetCapture() == m_hWnd) ReleaseCapture();
}

LRESULT ClrScrollBar::OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const POINT p{XFromLParam(lParam), YFromLParam(lParam)};
    switch (message) {
        case WM_CREATE:
            // Stored here already, so that messages arriving before CreateChildWindow returns find
            // the handle.
            m_hWnd = hwnd;
            return 0;
        case WM_NCDESTROY:
            // Covers destruction by the parent: DestroyWindow then finds no handle to destroy.
            m_hWnd = nullptr;
            return 0;
        case WM_PAINT: {
            DrawSurface surface(hwnd);
            Paint(surface);
            return 0;
        }
        case WM_LBUTTONDOWN:
        // The second press of a quick pair arrives as a double-click; it counts as a press so that
        // fast clicking works.
        case WM_LBUTTONDBLCLK:
            OnLButtonDown(p);
            return 0;
        case WM_LBUTTONUP:
            OnLButtonUp(p);
            return 0;
        case WM_MOUSEMOVE:
            OnMouseMove(p);
            return 0;
        case WM_MOUSELEAVE:
            if (!m_bDragging) SetStates(kNormal, kNormal, kNormal);
            return 0;
        case WM_TIMER:
            OnTimer(wParam);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
