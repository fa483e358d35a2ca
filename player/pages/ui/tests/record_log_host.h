#pragma once
// A window that does for the record-log page what the main frame does: it holds the page and hands it the
// rows posted to it and the notifications. For the page's tests and its benchmark.

#include <QDir>
#include <QPixmap>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/win/message_payload.h"
#include "platform/win/window_qt.h"
#include "player/pages/ui/record_log.h"
#include "player/shell/ui/custom_messages.h"

class LogHost : public WindowImplBase {
public:
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 500;

    // Shows the window with the page built from the skin; false when the skin did not build.
    bool Open(CRecordLog& page, const wchar_t* skin = L"Log.xml") {
        log_ = &page;
        Create(nullptr, L"record log", zv::win::WS_POPUP, 0);
        zv::win::SetWindowPos(GetHWND(), 0, 0, kWidth, kHeight);
        page.SetOwner(GetPaintManager(), this);
        if (!page.LoadSkinXml(skin)) return false;
        if (!static_cast<CContainerUI*>(GetPaintManager()->FindControl(L"PageHost"))->Add(page.GetRoot()))
            return false;
        page.InitLogList();
        ShowWindow(true, true);
        zv::win::PumpMessages();
        return true;
    }
    // The window into <build>/screenshots/<name>, for a look.
    bool SaveScreenshot(const std::string& name) {
        const QString dir = QDir(QString::fromLocal8Bit(std::getenv("ZV_BUILD_DIR"))).filePath("screenshots");
        QDir().mkpath(dir);
        return zv::win::WidgetFromHandle(GetHWND())->grab().save(
            QDir(dir).filePath(QString::fromStdString(name)));
    }

    const wchar_t* GetWindowClassName() const override { return L"TestRecordLogHost"; }
    CDuiString GetSkinFile() override {
        return LR"(<Window size="900,500"><Container name="PageHost"/></Window>)";
    }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_RECORDLOG_ADDROW) {
            if (auto row = zv::win::TakeMessagePayloadAs<std::unique_ptr<CControlUI>>())
                log_->OnAddRowMsg(std::move(row->value));
            return 0;
        }
        return WindowImplBase::HandleMessage(message, wParam, lParam);
    }
    void Notify(TNotifyUI& msg) override {
        log_->Notify(msg);
        WindowImplBase::Notify(msg);
    }

private:
    CRecordLog* log_ = nullptr;
};
