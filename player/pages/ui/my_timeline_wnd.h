#pragma once
// The timeline host: a plain window that holds the timeline above its scroll bar, relays the scroll bar's
// changes to the timeline and turns the timeline's double click into a call of its owner's callback.

#include <memory>

#include "platform/win/window_api.h"

class CTimelineWnd;
class ClrScrollBar;

class CMyTimelineWnd : public zv::win::MessageHandler {
public:
    using DoubleClickCallback = void (*)(void* ownerData);

    CMyTimelineWnd(DoubleClickCallback callback, void* ownerData);
    ~CMyTimelineWnd() override;

    bool Create(DWORD style, RECT rect, HWND parent, int id);
    // The timeline in the client area less 10 pixels at the bottom, the scroll bar (hidden) in those 10.
    bool CreateChildren();
    HWND GetHwnd() const { return m_hWnd; }
    CTimelineWnd* GetTimeline() const { return m_pTimeline.get(); }
    ClrScrollBar* GetScrollBar() const { return m_pScrollBar.get(); }

    // One zoom level in or out (1 to 15); the scroll bar shows while zoomed.
    void ZoomIn();
    void ZoomOut();

    LRESULT OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool ChildrenReady() const;
    void Layout(int width, int height);

    HWND m_hWnd = nullptr;
    DoubleClickCallback m_pfnDblClk;
    void* m_pOwnerData;
    std::unique_ptr<ClrScrollBar> m_pScrollBar;
    std::unique_ptr<CTimelineWnd> m_pTimeline;
};
