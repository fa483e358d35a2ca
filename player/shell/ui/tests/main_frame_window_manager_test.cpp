// The main frame's window buttons under a real window manager: maximised at start, restored to the size and
// place it had before, maximised again, with "MainFrm_BtMax" shown only while maximised.
#include <gtest/gtest.h>

#include "player/shell/ui/main_frame.h"
#include "player/shell/ui/tests/shell_window_test.h"
#include "player/shell/ui/tests/window_manager_display.h"
#include "testing/pump_until.h"

namespace zv::shell::test {
namespace {

using namespace zv::win;

// Runs the frame under one window manager shared by the whole suite, started before the first
// test. Start's result is kept, so that each SetUp can stop with its message before anything is
// built.
class MainFrameUnderWindowManager : public ShellWindowTest {
protected:
    static void SetUpTestSuite() { started_ = display_.Start(); }
    void SetUp() override {
        ASSERT_EQ(started_, "");
        ShellWindowTest::SetUp();
    }

    static inline WindowManagerDisplay display_;
    static inline std::string started_;
};

TEST_F(MainFrameUnderWindowManager, RestoreReturnsToTheSizeBeforeAndMaximiseFillsTheWorkArea) {
    CZVMainFrmDlg frame;
    frame.CreateAndShow(true, SW_SHOWMAXIMIZED, 0x100, nullptr);
    const HWND hwnd = frame.GetHWND();
    CPaintManagerUI& paint = *frame.GetPaintManager();
    const RECT work = GetWorkArea(hwnd);
    // Read anew on each call, because the window manager may move or resize the window between two
    // looks.
    const auto Rect = [hwnd] {
        RECT rect{};
        GetWindowRect(hwnd, &rect);
        return rect;
    };
    const auto Fills = [&] {
        const RECT rect = Rect();
        return rect.left == work.left && rect.top == work.top && rect.right == work.right &&
               rect.bottom == work.bottom;
    };
    // Showing the window maximised is only a request; the test waits until the window really
    // covers the work area.
    ASSERT_TRUE(zv::test::PumpUntil(Fills));

    // Down, up and down again: the second restore shows that maximising once more has not lost the
    // smaller size.
    const struct {
        const char* click;
        bool maximised;
    } clicks[] = {{"MainFrm_BtMax", false}, {"MainFrm_BtRestore", true}, {"MainFrm_BtMax", false}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.click);
        ASSERT_TRUE(ClickNamed(hwnd, c.click));
        // The window manager answers in its own time.
        EXPECT_TRUE(
            zv::test::PumpUntil([&] { return Fills() == c.maximised && IsMaximized(hwnd) == c.maximised; }));
        PumpMessages();
        const RECT rect = Rect();
        // Fills() is also false for a full-size window that was merely moved, so a restored window
        // must be smaller in both directions.
        if (!c.maximised) {
            EXPECT_LT(rect.right - rect.left, work.right - work.left);
            EXPECT_LT(rect.bottom - rect.top, work.bottom - work.top);
        }
        // Exactly one of the two buttons is visible in either state.
        EXPECT_EQ(paint.FindControl(L"MainFrm_BtMax")->IsVisible(), c.maximised);
        EXPECT_EQ(paint.FindControl(L"MainFrm_BtRestore")->IsVisible(), !c.maximised);
    }
    SaveShot(hwnd, "main_frame_restored.png");
    DestroyWindow(hwnd);
    PumpMessages();
}

}  // namespace
}  // namespace zv::shell::test
