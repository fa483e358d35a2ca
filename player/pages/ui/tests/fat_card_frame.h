#pragma once
// The program's main frame, maximised on the X server, with a recorder's FAT card mounted on the host (see
// fat_card_page.h) and the program's map pages in its folder; screenshots of what the screen shows of it.
// Before Qt's headers, whose "slots" keyword the index writer's member would meet.
#include "player/pages/ui/tests/fat_card_page.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "player/shell/ui/main_frame.h"
#include "player/shell/ui/tests/shell_window_test.h"
#include "testing/pump_until.h"

namespace zv::pages::test {

class FatCardFrameTest : public zv::shell::test::ShellWindowTest {
protected:
    void SetUp() override {
        using namespace zv::win;
        ShellWindowTest::SetUp();
        if (IsSkipped()) return;
        card_ = std::make_unique<FatCardPage>(folder_.string(), withAlarm_);
        if (const std::string why = card_->Build(); !why.empty()) GTEST_SKIP() << why;
        // The program's map pages, for the web map the page opens.
        std::filesystem::copy(ZV_CHART_DIR, folder_ / "chart", std::filesystem::copy_options::recursive);
        BeforeTheFrame();
        frame_ = std::make_unique<CZVMainFrmDlg>();
        frame_->CreateAndShow(true, SW_SHOWMAXIMIZED, 0x100, nullptr);
        ASSERT_TRUE(zv::test::PumpUntil([this] { return Page().IsInitialised(); }));
        PumpMessages();
    }
    void TearDown() override {
        using namespace zv::win;
        if (frame_) {
            Page().StopPlayBack();
            if (IsWindow(frame_->GetHWND())) DestroyWindow(frame_->GetHWND());
            frame_.reset();
            PumpMessages();
        }
        card_.reset();
        ShellWindowTest::TearDown();
    }

    // Settings a test wants the main frame to start with.
    virtual void BeforeTheFrame() {}

    CZVDrivingRecord& Page() const { return frame_->GetDrivingRecord(); }
    CControlUI* Control(const std::wstring& name) const {
        return frame_->GetPaintManager()->FindControl(name.c_str());
    }
    // Saves what the screen shows of the frame as <build>/screenshots/<name>.
    void Screenshot(const char* name) {
        using namespace zv::win;
        PumpMessages();
        const QString dir = QDir(QString::fromLocal8Bit(std::getenv("ZV_BUILD_DIR"))).filePath("screenshots");
        QDir().mkpath(dir);
        RECT rect{};
        GetWindowRect(frame_->GetHWND(), &rect);
        EXPECT_TRUE(QGuiApplication::primaryScreen()
                        ->grabWindow(0, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top)
                        .save(QDir(dir).filePath(name)));
    }

    bool withAlarm_ = false;  // the card holds an alarm recording and the recorder's event file
    std::unique_ptr<FatCardPage> card_;
    std::unique_ptr<CZVMainFrmDlg> frame_;
};

}  // namespace zv::pages::test
