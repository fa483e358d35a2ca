// Every text of the play windows fits its control in all five languages: the info bar filled by a recording
// that plays, at one and at four windows, the right-button menu, the equalizer and volume dialogs and the
// message boxes of the play area. The failure lists each text that does not fit, with its language and
// window. On the X server; the windows are saved as <build>/screenshots/text_fit_<window>_<language>.png in
// Chinese, Russian and Spanish for a look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/skin/text_fit.h"
#include "player/base/core/language_text.h"
#include "player/base/core/text_convert.h"
#include "player/base/ui/message_dialog.h"
#include "player/base/ui/tests/window_test_support.h"
#include "player/play/core/equalizer_presets.h"
#include "player/play/core/play_settings.h"
#include "player/play/core/play_window_worker.h"
#include "player/play/core/tests/play_test_support.h"
#include "player/play/ui/equalize_dlg.h"
#include "player/play/ui/play_wnd_dlg.h"
#include "player/play/ui/play_wnd_menu.h"
#include "player/play/ui/tests/grid_page_test_support.h"
#include "player/play/ui/voice_dlg.h"
#include "testing/pump_until.h"
#include "testing/window_exposed.h"

namespace {

using namespace zv::win;
using zv::shell::test::Later;

constexpr const char* kLanguages[] = {"Simplified Chinese", "Traditional Chinese", "English", "Russian",
                                      "Spanish"};
// The languages whose windows are saved for a look, by their screenshots' tags.
constexpr const char* kShotTags[] = {"zh_cn", "", "", "ru", "es"};

// The play area as the driving-record page holds it, in the main window's font: the grid above a transport
// row with the sound button.
class PlayArea : public WindowImplBase {
public:
    const wchar_t* GetWindowClassName() const override { return L"TestTextFitPlayArea"; }
    CDuiString GetSkinFile() override {
        return LR"(<Window size="1280,760"><Font id="0" size="13" default="true"/>
            <VerticalLayout bkcolor="#FF1E2228"><Container name="GridHost"/>
            <HorizontalLayout height="40" bkcolor="#FF2B303A"><Control/>
              <Button name="Driving_Btn_Sound" width="40" text="♪"/><Control width="200"/>
            </HorizontalLayout></VerticalLayout></Window>)";
    }
    RECT SoundButton() { return m_PaintManager.FindControl(L"Driving_Btn_Sound")->GetPos(); }
};

// A message box that notes its texts that do not fit once it is laid out, and closes itself.
class InspectedBox : public CMessageDialog {
public:
    void Notify(TNotifyUI& msg) override {
        if (msg.sType == L"windowinit" && msg.pSender) manager_ = msg.pSender->GetManager();
        CMessageDialog::Notify(msg);
    }
    CPaintManagerUI* Manager() const { return manager_; }

private:
    CPaintManagerUI* manager_ = nullptr;
};

class PlayTextFit : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        shots_ = QDir(QString::fromLocal8Bit(std::getenv("ZV_BUILD_DIR"))).filePath("screenshots");
        QDir().mkpath(shots_);
        // The info bar shows every label it has.
        PlaySettings settings;
        settings.mediaInfo = true;
        settings.showFrameRate = true;
        zv::play::SetPlaySettingsProvider(
            [settings] { return std::make_shared<const PlaySettings>(settings); });
    }
    void TearDown() override {
        zv::play::SetPlaySettingsProvider(nullptr);
        zv::SetLanguageIndex(2);
    }

    // The texts under root that do not fit, noted under where.
    void Check(CControlUI* root, const std::string& where) {
        for (const std::wstring& misfit : zv::skin::TextsThatDoNotFit(root))
            misfits_.push_back(where + ": " + WStringToString(misfit));
    }
    void Save(const QImage& image, const std::string& name) {
        EXPECT_TRUE(image.save(QDir(shots_).filePath(QString::fromStdString("text_fit_" + name + ".png"))));
    }
    static QImage ScreenPart(HWND hwnd) {
        RECT rc{};
        GetWindowRect(hwnd, &rc);
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top)
            .toImage();
    }
    // A box of the play area with the text of the key, OK only or OK and Cancel.
    void CheckMessageBox(PlayArea& area, const wchar_t* key, int type, const std::string& in,
                         const std::string& shot) {
        const std::wstring text = GetLangString(key);
        InspectedBox box;
        Later(0, [&] {
            EXPECT_TRUE(zv::test::PumpUntil([&] {
                const HWND hwnd = FindWindow(L"UIMessageDialog", text.c_str());
                return hwnd && IsWindowVisible(hwnd) && box.Manager();
            }));
            const HWND hwnd = FindWindow(L"UIMessageDialog", text.c_str());
            if (!hwnd || !box.Manager()) return;
            PumpMessages();
            Check(box.Manager()->GetRoot(), in + "message box " + WStringToString(key));
            if (!shot.empty()) Save(WidgetFromHandle(hwnd)->grab().toImage(), shot);
            PostMessage(hwnd, WM_CLOSE, 0, 0);
        });
        box.DoModal(&area, text.c_str(), GetLangString(L"Main_Msg_ClueOn").c_str(), type, 48);
    }

    QString shots_;
    std::vector<std::string> misfits_;
};

TEST_F(PlayTextFit, EveryTextOfThePlayWindowsFitsItsControlInEveryLanguage) {
    const playtest::Stream stream = playtest::LoadStream("h264");
    const std::wstring file = playtest::WriteContainer(playtest::SpecOf(stream), "fit.krd");
    for (unsigned language = 0; language < std::size(kLanguages); ++language) {
        SCOPED_TRACE(kLanguages[language]);
        zv::play::test::UseProgramSkinsAndTexts(language);
        const std::string in = std::string(kLanguages[language]) + ", ";
        const std::string tag = kShotTags[language];
        auto shot = [&](const char* window) { return tag.empty() ? std::string() : window + ("_" + tag); };

        PlayArea area;
        area.Create(nullptr, L"play area", WS_POPUP, 0);
        SetWindowPos(area.GetHWND(), 20, 20, 1280, 760);
        {
            CPlayWndDlg grid;
            ASSERT_NO_FATAL_FAILURE(zv::play::test::BuildGridInto(area, grid));
            grid.SetMessageOwner(&area);
            grid.SetControlText();
            area.ShowWindow(true, true);
            PumpMessages();

            // The info bar of window 1 as a recording fills it.
            PlayJobInfo job;
            job.strFilePath = file;
            job.nJobType = kPlayJobOpenFile;
            grid.SetPlayType(kPlayTypeFile);
            grid.AddFileInfo({{1, {{0, job}}}}, PLAYCONTROL_PLAY);
            auto* resolution =
                static_cast<CLabelUI*>(area.GetPaintManager()->FindControl(L"PLAYTOOLWND_Resolving_1"));
            ASSERT_NE(resolution, nullptr);
            ASSERT_TRUE(zv::test::PumpUntil([&] {
                const std::wstring text = resolution->GetText();
                return resolution->IsVisible() && text.find(L':') != std::wstring::npos &&
                       text.back() != L':';
            }));
            for (const auto& [layout, windows] : {std::pair{0, "one window"}, std::pair{1, "four windows"}}) {
                grid.SetPlayWndLayout(layout, true);
                PumpMessages();
                Check(grid.GetRoot(), in + "info bar, " + windows);
            }

            // The right-button menu over the playing window, with the info bar beside it.
            auto* menu = new CPlayWndMenu;  // deletes itself when its window closes
            const RECT picture = area.GetPaintManager()->FindControl(L"PLAYWND_1")->GetPos();
            menu->ShowToolWindow(grid.GetRoot(), L"PlayWndMenu.xml",
                                 POINT{20 + picture.left + 200, 20 + picture.top + 160});
            HWND menuWindow = FindWindow(L"DuiToolWindow", nullptr);
            ASSERT_NE(menuWindow, nullptr);
            ASSERT_TRUE(zv::test::PumpUntil([&] { return IsWindowVisible(menuWindow); }));
            PumpMessages();
            Check(menu->GetPaintManager()->GetRoot(), in + "menu");
            if (!tag.empty()) {
                ASSERT_TRUE(zv::test::PumpUntil([&] {
                    return zv::test::WindowExposed(area.GetHWND()) && zv::test::WindowExposed(menuWindow);
                }));
                PumpMessages();
                Save(ScreenPart(area.GetHWND()), shot("info_bar_and_menu"));
            }
            DestroyWindow(menuWindow);
            PumpMessages();

            // The equalizer and the volume, made as the grid makes them.
            auto* equalizer = new CEqualizeDlg;
            const EqualizerPreset preset = EqualizerPresetTable[0];
            equalizer->Init([](bool, const EqualizerPreset*) {}, true, &preset);
            ASSERT_TRUE(equalizer->CreatePopup(area.GetHWND(), L"EQUALIZEDLG"));
            PumpMessages();
            Check(equalizer->GetPaintManager()->GetRoot(), in + "equalizer");
            if (!tag.empty())
                Save(WidgetFromHandle(equalizer->GetHWND())->grab().toImage(), shot("equalizer"));
            const HWND equalizerWindow = equalizer->GetHWND();
            PostMessage(equalizerWindow, WM_CLOSE, 0, 0);
            ASSERT_TRUE(zv::test::PumpUntil([&] { return !IsWindow(equalizerWindow); }));

            auto* volume = new CVoiceDlg;
            const RECT anchor = area.SoundButton();
            volume->Init([](int) {}, area.GetHWND(), &anchor, 30);
            ASSERT_TRUE(volume->CreatePopup(area.GetHWND(), L"VoiceDlg"));
            PumpMessages();
            Check(volume->GetPaintManager()->GetRoot(), in + "volume");
            if (!tag.empty()) Save(WidgetFromHandle(volume->GetHWND())->grab().toImage(), shot("volume"));
            const HWND volumeWindow = volume->GetHWND();
            PostMessage(volumeWindow, WM_CLOSE, 0, 0);
            ASSERT_TRUE(zv::test::PumpUntil([&] { return !IsWindow(volumeWindow); }));

            // The play area's boxes, and the close question with its two buttons.
            CheckMessageBox(area, L"PlayBack_Msg_SnapSuc", 0, in, shot("message_box"));
            CheckMessageBox(area, L"PlayBack_Msg_SnapError", 0, in, "");
            CheckMessageBox(area, L"PlayBack_Msg_PlayError", 0, in, shot("play_error"));
            CheckMessageBox(area, L"Main_Msg_Close", 1, in, shot("question"));

            EXPECT_TRUE(grid.StopAllPlay());
        }
        DestroyWindow(area.GetHWND());
        PumpMessages();
    }
    std::string list;
    for (const std::string& misfit : misfits_) list += misfit + "\n";
    EXPECT_TRUE(misfits_.empty()) << misfits_.size() << " texts do not fit:\n" << list;
}

}  // namespace
