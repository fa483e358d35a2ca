#pragma once
// The timeline's horizontal scroll bar, drawn from three strips of three frames (normal, hover, pressed)
// built into the program: the left arrow, the right arrow and the thumb. Its position is the number of
// seconds from the timeline's range start to the view's left edge. Every change the user makes is sent to
// the parent as WM_TIMELINE_SCROLL: wParam 0 after a left-arrow step, 1 after a right-arrow step, 5 with
// the position while the thumb is dragged, 4 with the position when the button is released on the thumb.

#include "platform/win/draw_surface.h"
#include "platform/win/window_api.h"
#include "player/pages/core/scroll_bar_model.h"

class ClrScrollBar : public zv::win::MessageHandler {
public:
    using SCROLLINFO = zv::timeline::SCROLLINFO;

    ClrScrollBar();
    ~ClrScrollBar() override;

    bool Create(DWORD style, RECT rect, HWND parent, int id);
    void DestroyWindow();
    HWND GetHwnd() const { return m_hWnd; }

    int SetScrollInfo(const SCROLLINFO* si, bool redraw);
    int GetScrollInfo(SCROLLINFO* si) const;
    int GetScrollPos() const { return m_model.Pos(); }
    void SetScrollPos(int pos, bool redraw);

    // The period of the arrow repeat (tests slow it down).
    void SetRepeatPeriod(unsigned ms) { m_nRepeatMs = ms; }
    // Paints the bar into a picture of the window's size.
    void PaintInto(zv::win::Bitmap& target) const;

    LRESULT OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    enum State { kNormal = 0, kHover = 1, kPressed = 2 };

    void Paint(zv::win::DrawSurface& surface) const;
    zv::timeline::ScrollBarLayout Layout() const;
    void Notify(WPARAM action, LPARAM position);
    void SetStates(int left, int right, int thumb);
    void OnLButtonDown(POINT p);
    void OnLButtonUp(POINT p);
    void OnMouseMove(POINT p);
    void OnTimer(UINT_PTR id);

    HWND m_hWnd = nullptr;
    zv::timeline::ScrollBarModel m_model;
    POINT m_ptDragStart{};
    int m_nDragStartPos = 0;
    bool m_bDragging = false;
    zv::win::Bitmap m_thumbImage;
    zv::win::Bitmap m_leftImage;
    zv::win::Bitmap m_rightImage;
    int m_nThumbState = kNormal;
    int m_nLeftState = kNormal;
    int m_nRightState = kNormal;
    unsigned m_nRepeatMs;
};
