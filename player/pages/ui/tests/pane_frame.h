#pragma once
// A top-level window at the screen's corner whose "Host" container takes a pane, as the driving-record page
// holds it, passing its notifications on; it keeps the event-type sets the filter pop-ups post to it.

#include <functional>
#include <vector>

#include "platform/skin/skin.h"
#include "platform/win/message_payload.h"
#include "platform/win/window_api.h"
#include "player/shell/ui/custom_messages.h"

class PaneFrame : public WindowImplBase {
public:
    struct Filter {
        UINT message;
        int mask;
    };
    std::vector<Filter> filters;
    // Where the window's notifications go besides the window (the page hands them to its panes).
    std::function<void(TNotifyUI&)> notify;

    void Open(int width, int height) {
        Create(nullptr, L"pane frame", zv::win::WS_POPUP, 0);
        zv::win::SetWindowPos(GetHWND(), 0, 0, width, height);
        ShowWindow(true, true);
        zv::win::PumpMessages();
    }
    bool Hold(CControlUI* root) {
        auto* host = static_cast<CContainerUI*>(GetPaintManager()->FindControl(L"Host"));
        const bool added = root && host->Add(root);
        zv::win::PumpMessages();
        return added;
    }
    void Close() {
        if (GetHWND()) zv::win::DestroyWindow(GetHWND());
        zv::win::PumpMessages();
    }

    const wchar_t* GetWindowClassName() const override { return L"TestPaneFrame"; }
    CDuiString GetSkinFile() override {
        return LR"(<Window size="400,300"><Container name="Host" bkcolor="#FF1B1F27"/></Window>)";
    }
    void Notify(TNotifyUI& msg) override {
        if (notify) notify(msg);
        WindowImplBase::Notify(msg);
    }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_GSENSOR_FILTER || message == WM_IOWARN_FILTER) {
            auto mask = zv::win::TakeMessagePayloadAs<int>();
            filters.push_back({message, mask ? mask->value : -1});
            return 0;
        }
        return WindowImplBase::HandleMessage(message, wParam, lParam);
    }
};
