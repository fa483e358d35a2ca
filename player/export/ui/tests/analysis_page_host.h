#pragma once
// A window that does for the analysis page what the driving-record page and the main frame do: it holds
// the page, hands it the clicks and item clicks of its controls and counts the page's requests to tell the
// user that a time is missing. For the page's tests and its benchmark.

#include <QPixmap>
#include <QWidget>
#include <string>

#include "platform/win/window_qt.h"
#include "player/export/ui/analysis_media.h"
#include "player/shell/ui/custom_messages.h"
#include "testing/top_window.h"

class AnalysisPageHost : public WindowImplBase {
public:
    // Shows the window at the size with the page built from "AnalysisMedia.xml"; false when it did not build.
    bool Open(CAnalysisMedia& page, int width = 1600, int height = 900) {
        page_ = &page;
        Create(nullptr, L"analysis", zv::win::WS_POPUP, 0);
        zv::win::SetWindowPos(GetHWND(), 0, 0, width, height);
        page.SetPageOwner(GetPaintManager(), nullptr);
        if (!page.LoadSkinXml(L"AnalysisMedia.xml")) return false;
        if (!static_cast<CContainerUI*>(GetPaintManager()->FindControl(L"PageHost"))->Add(page.GetRoot()))
            return false;
        page.InitWindow();
        ShowWindow(true, true);
        zv::win::PumpMessages();
        return true;
    }
    // The window into <build>/screenshots/<name>, for a look.
    bool SaveScreenshot(const std::string& name) {
        return zv::win::WidgetFromHandle(GetHWND())->grab().save(
            QString::fromStdString(zv::test::ScreenshotPath(name)));
    }
    CControlUI* Control(const wchar_t* name) { return GetPaintManager()->FindControl(name); }
    int TimeInvalidPosts() const { return timeInvalidPosts_; }

    const wchar_t* GetWindowClassName() const override { return L"TestAnalysisHost"; }
    CDuiString GetSkinFile() override {
        return LR"(<Window size="1600,900"><Container name="PageHost"/></Window>)";
    }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_ANALYSIS_TIME_INVALID) {
            ++timeInvalidPosts_;
            return 0;
        }
        return WindowImplBase::HandleMessage(message, wParam, lParam);
    }
    // As the driving-record page: clicks, item clicks and item double clicks of the page's controls.
    void Notify(TNotifyUI& msg) override {
        const bool forwarded =
            msg.sType == L"click" || msg.sType == L"itemclick" || msg.sType == L"itemdblclick";
        if (forwarded && msg.pSender && msg.pSender->GetUserData() == L"AnalysisMedia") page_->OnNotify(msg);
        WindowImplBase::Notify(msg);
    }

private:
    CAnalysisMedia* page_ = nullptr;
    int timeInvalidPosts_ = 0;
};
