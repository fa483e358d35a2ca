#pragma once
// The main frame's part in the page's tests on the X server: a 1600x900 top-level window at the screen's
// corner whose "PageHost" container takes the page, and that hands the page its progress notices, the play
// windows' attach records, the record log's rows and the files the play windows pass on to open.

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>
#include <string>

#include "platform/win/message_payload.h"
#include "platform/win/window_qt.h"
#include "player/pages/ui/driving_record.h"
#include "player/shell/ui/custom_messages.h"

class PageFrameWindow : public WindowImplBase {
public:
    static constexpr int kWidth = 1600;
    static constexpr int kHeight = 900;

    CZVDrivingRecord* page = nullptr;

    // Shows the frame with the page built and initialised in it; false when the page's skin did not build.
    bool Open(CZVDrivingRecord& shown) {
        page = &shown;
        Create(nullptr, L"frame", zv::win::WS_POPUP, 0);
        zv::win::SetWindowPos(GetHWND(), 0, 0, kWidth, kHeight);
        shown.SetMainFrame(GetPaintManager(), nullptr);
        if (!shown.LoadSkinXml(L"DrivingRecord.xml")) return false;
        if (!static_cast<CContainerUI*>(Control(L"PageHost"))->Add(shown.GetRoot())) return false;
        ShowWindow(true, true);
        zv::win::PumpMessages();
        shown.InitWindow();
        return true;
    }
    // Stops the page's play and closes the frame.
    void Close() {
        if (page) page->StopPlayBack();
        if (GetHWND()) zv::win::DestroyWindow(GetHWND());
        zv::win::PumpMessages();
    }
    CControlUI* Control(const wchar_t* name) { return GetPaintManager()->FindControl(name); }
    // The frame's part of the screen into <build>/screenshots/<name>, for a look.
    static bool SaveScreenshot(const std::string& name) {
        const QString dir = QDir(QString::fromLocal8Bit(std::getenv("ZV_BUILD_DIR"))).filePath("screenshots");
        QDir().mkpath(dir);
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, 0, 0, kWidth, kHeight)
            .save(QDir(dir).filePath(QString::fromStdString(name)));
    }

    const wchar_t* GetWindowClassName() const override { return L"TestPageFrame"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PLAY_PROGRESS && page) {
            page->OnSetPlaySliderMsg();
            return 0;
        }
        if (message == WM_MEDIA_ATTACHINFO && page) {
            page->OnSetMediaAttachInfo();
            return 0;
        }
        if (message == WM_RECORDLOG_ADDROW && page) {
            if (auto row = zv::win::TakeMessagePayloadAs<std::unique_ptr<CControlUI>>())
                page->OnRecordLogMsg(std::move(row->value));
            return 0;
        }
        if (message == WM_OPEN_RECORD_FILE && page) {
            if (auto path = zv::win::TakeMessagePayloadAs<std::wstring>())
                page->PlayOneRecordFile(path->value);
            return 0;
        }
        return WindowImplBase::HandleMessage(message, wParam, lParam);
    }
    CDuiString GetSkinFile() override {
        return LR"(<Window size="1600,900"><Container name="PageHost" bkcolor="#FF1B1F27"/></Window>)";
    }
};
