#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>

#include "player/base/ui/message_dialog.h"
#include "player/base/ui/tests/window_test_support.h"

namespace zv::shell::test {
namespace {

using namespace zv::win;

// Runs on a real X server (the test runner's Xvfb): a skinned window with the message box over it,
// saved as <build>/screenshots/message_box.png for a look.
TEST(MessageBoxScreenshot, SkinnedWindowWithAMessageBoxOpen) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
    UseProgramSkins();
    TestDialog owner;
    owner.CreateAndShow(true, SW_SHOW, 0, nullptr);
    ASSERT_TRUE(PumpMessagesUntil([&] { return owner.initCount > 0; }));

    QImage shot;
    QImage boxImage;
    QImage ownerImage;
    RECT boxRect{};
    RECT ownerRect{};
    GetWindowRect(owner.GetHWND(), &ownerRect);
    const wchar_t* text = L"The recording is protected: enter the video password in the settings.";
    Later(400, [&] {
        HWND box = FindWindow(L"UIMessageDialog", text);
        ASSERT_NE(box, nullptr);
        GetWindowRect(box, &boxRect);
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        // Other tests may show windows on the same server: the checks below look at each window's
        // own picture, the screen shot is for the eye.
        boxImage = WidgetFromHandle(box)->grab().toImage();
        ownerImage = WidgetFromHandle(owner.GetHWND())->grab().toImage();
        ClickNamed(box, "MessageBox_OK");
    });
    EXPECT_EQ(ShowMessageDialog(&owner, text, L"Prompt", 1, 48), 1);
    ASSERT_FALSE(shot.isNull());

    QString dir = QDir(QString::fromLocal8Bit(std::getenv("ZV_BUILD_DIR"))).filePath("screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(QDir(dir).filePath("message_box.png")));
    EXPECT_TRUE(ownerImage.save(QDir(dir).filePath("skinned_window.png")));

    // The box sits over the window, centred on it, with its caption row and the exclamation tile.
    EXPECT_GT(boxRect.right - boxRect.left, 360);
    EXPECT_EQ((boxRect.left + boxRect.right) / 2, (ownerRect.left + ownerRect.right) / 2);
    EXPECT_EQ(boxImage.pixelColor(60, 4), QColor(0x2B, 0x57, 0x9A));
    EXPECT_EQ(boxImage.pixelColor(40, 32 + 45), QColor(0xF0, 0xA0, 0x20));
    EXPECT_EQ(ownerImage.pixelColor(4, 4), QColor(0x26, 0x32, 0x38));
    DestroyWindow(owner.GetHWND());
}

}  // namespace
}  // namespace zv::shell::test
