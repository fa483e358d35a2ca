// The page's transport bar on the X server, with a recording playing through the real engine: its buttons
// drive the grid, and the whole play area with the two sound dialogs open is saved for a look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>
#include <string>

#include "platform/win/window_qt.h"
#include "player/base/core/language_text.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/pages/ui/driving_record.h"
#include "player/pages/ui/tests/page_frame.h"
#include "player/play/core/tests/play_test_support.h"
#include "player/play/ui/tests/program_windows.h"
#include "testing/pump_until.h"

namespace {

using namespace zv::win;

class TransportBar : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        zv::play::test::UseProgramSkinsInEnglish();
        ASSERT_TRUE(frame.Open(page));
    }
    void TearDown() override { frame.Close(); }

    CControlUI* Control(const wchar_t* name) { return frame.Control(name); }
    // A click on the bar as the main frame forwards it.
    void Click(const wchar_t* name) {
        TNotifyUI msg;
        msg.sType = L"click";
        msg.pSender = Control(name);
        ASSERT_NE(msg.pSender, nullptr);
        page.OnNotify(msg);
    }

    PageFrameWindow frame;
    CZVDrivingRecord page;
};

TEST_F(TransportBar, ItsButtonsDriveThePlayingWindowAndTheSoundDialogsOpenOverIt) {
    CPlayWndDlg& grid = page.GetPlayWndDlg();
    // Every control of the bar reached the grid; the hidden ones are those not in force.
    const PlayControlButtons& buttons = grid.Buttons();
    for (CControlUI* control :
         {static_cast<CControlUI*>(buttons.slider), static_cast<CControlUI*>(buttons.timeLabel),
          buttons.pause, buttons.play, buttons.fast, buttons.slow, buttons.snap, buttons.cut, buttons.ok,
          buttons.cancel, buttons.stop, buttons.sound, buttons.soundClose, buttons.fullScreen,
          buttons.closeTool, buttons.frameStep})
        EXPECT_NE(control, nullptr);
    EXPECT_FALSE(buttons.ok->IsVisible());
    EXPECT_FALSE(buttons.cancel->IsVisible());

    const playtest::Stream stream = playtest::LoadStream("h264");
    page.PlayOneRecordFile(playtest::WriteContainer(playtest::SpecOf(stream), "transport.krd"));
    grid.State().m_sPlaySpeed = -2;
    PlayWindowWorker& worker = grid.GetPlayVideoWnd(0)->Worker();
    ASSERT_TRUE(zv::test::PumpUntil([&] { return worker.Width() == 320; }));

    Click(L"Driving_Btn_Pause");
    EXPECT_EQ(worker.GetPlayControl(), PLAYCONTROL_PAUSE);
    EXPECT_TRUE(buttons.play->IsVisible());
    EXPECT_FALSE(buttons.pause->IsVisible());
    Click(L"Driving_Btn_Play");
    EXPECT_EQ(worker.GetPlayControl(), PLAYCONTROL_PLAY);
    EXPECT_TRUE(buttons.pause->IsVisible());
    Click(L"Driving_Btn_Fast");
    EXPECT_EQ(grid.State().m_sPlaySpeed, 0);
    grid.State().m_sPlaySpeed = -2;
    EXPECT_TRUE(zv::test::PumpUntil([&] { return buttons.slider->GetValue() > 0; }));  // it plays on
    Click(L"Driving_Btn_Pause");

    // Four windows: the playing one with its info bar, three with their open-file pictures.
    grid.SetPlayWndLayout(1, true);
    // The equalizer first: the volume pop-up closes as soon as another window takes the focus.
    const auto Active = [](const wchar_t* title) {
        const HWND hwnd = FindWindow(nullptr, title);
        return hwnd && QApplication::activeWindow() == WidgetFromHandle(hwnd);
    };
    page.OnRButtonUpMsg(L"Driving_Btn_Sound");
    EXPECT_TRUE(zv::test::PumpUntil([&] { return Active(L"EQUALIZEDLG"); }));
    Click(buttons.sound->IsVisible() ? L"Driving_Btn_Sound" : L"Driving_Btn_SoundClose");
    EXPECT_TRUE(zv::test::PumpUntil([&] { return Active(L"VoiceDlg"); }));
    EXPECT_NE(FindWindow(nullptr, L"EQUALIZEDLG"), nullptr);
    EXPECT_TRUE(Control(L"PLAYTOOLWND_1")->IsVisible());
    EXPECT_TRUE(Control(L"VideoPicture_Ver_2")->IsVisible());
    // The second row, hidden while one window played, stands under the first again.
    EXPECT_GT(Control(L"VideoPicture_Ver_5")->GetPos().top, Control(L"PLAYWND_1")->GetPos().bottom);

    const QString dir = QDir(QString::fromLocal8Bit(std::getenv("ZV_BUILD_DIR"))).filePath("screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath("transport_bar.png")));
}

}  // namespace
