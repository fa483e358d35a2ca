// On a real X server (the test runner's Xvfb): the play windows' menu opened over a playing window, saved as
// <build>/screenshots/play_wnd_menu_<language>.png for a look.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>

#include "player/play/ui/tests/grid_page_test_support.h"
#include "testing/pump_until.h"
#include "testing/window_exposed.h"

namespace {

using namespace zv::win;

class GridPage : public WindowImplBase {
public:
    // The skin is given inline, so the page needs no skin file and holds nothing but one named
    // container; its 800x600 matches the SetWindowPos in the test.
    const wchar_t* GetWindowClassName() const override { return L"TestMenuGridPage"; }
    CDuiString GetSkinFile() override {
        return LR"(<Window size="800,600"><Container name="GridHost"/></Window>)";
    }
};

TEST(PlayWndMenuScreen, TheMenuOpensOverAPlayingWindowInTheChosenLanguage) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
    const QString dir = QDir(QString::fromLocal8Bit(std::getenv("ZV_BUILD_DIR"))).filePath("screenshots");
    QDir().mkpath(dir);

    for (const auto& [language, tag] : {std::pair{0u, "zh_cn"}, std::pair{2u, "en"}}) {
        SCOPED_TRACE(tag);
        // The language is set before the page and the grid exist, so that SetControlText further
        // down works with the chosen one.
        zv::play::test::UseProgramSkinsAndTexts(language);
        GridPage page;
        page.Create(nullptr, L"page", WS_POPUP, 0);
        SetWindowPos(page.GetHWND(), 40, 40, 800, 600);
        {
            // The inner scope destroys the grid before the page's window is destroyed below it.
            CPlayWndDlg grid;
            // A fatal failure inside a helper returns from the helper only; this wrapper ends the
            // test too, so a half-built grid is not used.
            ASSERT_NO_FATAL_FAILURE(zv::play::test::BuildGridInto(page, grid));
            grid.SetControlText();
            // Window 1 plays with its info bar; the other three show their pictures.
            grid.GetPlayVideoWnd(0)->Worker().SetShowToolWnd(true);
            grid.ShowVideoPicture(1, false);
            grid.ShowMediaInfo(PlayMediaInfo{L"1920x1080", L"AAC", L"25", L"H.265", 1});
            page.ShowWindow(true, true);
            PumpMessages();

            SendMessage(grid.GetPlayVideoWnd(0)->GetHWND(), WM_CONTEXTMENU, 0, MakeLParam(200, 160));
            const HWND menu = FindWindow(L"DuiToolWindow", nullptr);
            ASSERT_NE(menu, nullptr);
            ASSERT_TRUE(zv::test::PumpUntil(
                [&] { return zv::test::WindowExposed(page.GetHWND()) && zv::test::WindowExposed(menu); }));
            PumpMessages();

            RECT rc{};
            GetWindowRect(page.GetHWND(), &rc);
            // The grab takes the page's rectangle from the whole screen (window 0), because the
            // menu is a top-level window of its own and a grab of the page alone would miss it.
            const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
                0, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
            EXPECT_TRUE(shot.save(dir + "/play_wnd_menu_" + tag + ".png"));
            // The menu goes before the next language, so that FindWindow by class name cannot find
            // the old one.
            DestroyWindow(menu);
            PumpMessages();
        }
        DestroyWindow(page.GetHWND());
        PumpMessages();
    }
}

}  // namespace
