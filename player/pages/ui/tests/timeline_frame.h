#pragma once
// A top-level window at the screen's corner whose "Host" container takes the timeline pane, as the
// driving-record page places it; it counts the double-click callbacks and the data they carried.

#include <memory>
#include <string>

#include "platform/skin/skin.h"
#include "platform/win/window_api.h"
#include "player/pages/ui/my_timeline_wnd.h"
#include "player/pages/ui/timeline_wnd.h"
#include "player/pages/ui/zv_timeline_wnd.h"

class TimelineFrame : public WindowImplBase {
public:
    static constexpr int kWidth = 1020;  // the timeline window: 1000 x 200 at (20, 0)
    static constexpr int kHeight = 210;

    int doubleClicks = 0;
    void* lastOwnerData = nullptr;
    std::unique_ptr<CZVTimelineWnd> pane;

    // Shows the frame with the pane in it; false when the pane's skin did not build.
    bool Open() {
        Create(nullptr, L"timeline frame", zv::win::WS_POPUP, 0);
        zv::win::SetWindowPos(GetHWND(), 0, 0, kWidth, kHeight);
        pane = std::make_unique<CZVTimelineWnd>(&TimelineFrame::OnDoubleClick, GetPaintManager(), this);
        if (!pane->LoadSkinXml(L"TimelineWnd.xml")) return false;
        if (!static_cast<CContainerUI*>(GetPaintManager()->FindControl(L"Host"))->Add(pane->GetRoot()))
            return false;
        ShowWindow(true, true);
        zv::win::PumpMessages();
        return Timeline() != nullptr;
    }
    // Closes the window; the pane goes after it.
    void Close() {
        if (GetHWND()) zv::win::DestroyWindow(GetHWND());
        zv::win::PumpMessages();
        pane.reset();
    }
    CTimelineWnd* Timeline() const { return pane ? pane->GetTimeline() : nullptr; }
    CMyTimelineWnd* Host() const { return pane ? pane->GetHost() : nullptr; }

    const wchar_t* GetWindowClassName() const override { return L"TestTimelineFrame"; }
    CDuiString GetSkinFile() override {
        return LR"(<Window size="1020,210"><Container name="Host" bkcolor="#FF000000"/></Window>)";
    }

private:
    static void OnDoubleClick(void* ownerData) {
        auto* frame = static_cast<TimelineFrame*>(ownerData);
        ++frame->doubleClicks;
        frame->lastOwnerData = ownerData;
    }
};
