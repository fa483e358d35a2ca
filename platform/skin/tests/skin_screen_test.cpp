#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>

#include "platform/skin/tests/skin_test_window.h"
#include "testing/pump_until.h"

namespace zv::skin::test {
namespace {

using namespace zv::win;

// Runs on a real X server (the test runner's Xvfb) and reads the window's pixels back from the screen.
TEST(SkinColoursOnScreen, BordersAndTextsAreOpaqueWhateverTheirAlphaByte) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
    UseTestSkins();
    TestWindow window(L"TestColours.xml");
    window.Create(nullptr, L"colours", WS_POPUP, 0);
    window.ShowWindow();
    ASSERT_TRUE(zv::test::PumpUntil([&] { return !window.seen.empty(); }));
    window.Find<CControlUI>(L"code_border")->SetBorderColor(0x00808080);

    RECT frame{};
    GetWindowRect(window.GetHWND(), &frame);
    QImage shot;
    const auto at = [&](const wchar_t* name, int dx, int dy) {
        const RECT& rc = window.Find<CControlUI>(name)->GetPos();
        return shot.pixelColor(rc.left + dx, rc.top + dy).name().toStdString();
    };
    const auto middleOf = [&](const wchar_t* name) {
        const RECT& rc = window.Find<CControlUI>(name)->GetPos();
        return shot.pixelColor((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2).name().toStdString();
    };
    // Wait for the window to be mapped and painted.
    EXPECT_TRUE(zv::test::PumpUntil([&] {
        shot = QGuiApplication::primaryScreen()
                   ->grabWindow(0, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top)
                   .toImage();
        return at(L"code_border", 1, 1) == "#808080";
    }));
    QString dir = QDir(QString::fromLocal8Bit(std::getenv("ZV_BUILD_DIR"))).filePath("screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(QDir(dir).filePath("skin_colours.png")));

    // Borders of 0x00RRGGBB from the skin and from code, on every side; the inside stays clear.
    const RECT& green = window.Find<CControlUI>(L"skin_border")->GetPos();
    const int width = green.right - green.left;
    const int height = green.bottom - green.top;
    for (auto [dx, dy] :
         {std::pair{1, 1}, {width / 2, 2}, {width - 2, height / 2}, {width / 2, height - 2}}) {
        EXPECT_EQ(at(L"skin_border", dx, dy), "#00ff00") << dx << "," << dy;
    }
    EXPECT_EQ(middleOf(L"skin_border"), "#ffffff");
    EXPECT_EQ(at(L"code_border", 1, 1), "#808080");
    EXPECT_EQ(middleOf(L"text"), "#ff0000");
    // A background keeps its alpha: 0 paints nothing.
    EXPECT_EQ(middleOf(L"clear_background"), "#ffffff");
    DestroyWindow(window.GetHWND());
    PumpMessages();
}

}  // namespace
}  // namespace zv::skin::test
