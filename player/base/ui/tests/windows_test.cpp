/*
 * Drives real windows of the shell's bases and checks what they report: dialogs, message boxes,
 * tool windows, a hosted native window and skin pages. The fixture shows an owner dialog before
 * each test and destroys it afterwards. A call that runs a loop of its own blocks the test body,
 * so the click or close that ends it is queued with Later beforehand and acts from inside that
 * loop. Windows that delete themselves are watched through a flag their destructor sets while
 * messages are pumped.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "player/base/core/language_text.h"
#include "player/base/ui/dui_child_dlg.h"
#include "player/base/ui/dui_tool_window_dlg.h"
#include "player/base/ui/hwnd_to_control_ui.h"
#include "player/base/ui/message_dialog.h"
#include "player/base/ui/tests/window_test_support.h"
#include "testing/pump_until.h"

namespace zv::shell::test {
namespace {

using namespace zv::win;

// Gives each test a shown owner dialog that is already initialised, so controls can be looked up
// at once.
class ShellWindows : public ::testing::Test {
protected:
    void SetUp() override {
        UseProgramSkins();
        owner.CreateAndShow(true, SW_SHOW, 0, nullptr);
        // InitWindow is reached only while messages run, so the loop is pumped until it has been
        // counted; a failed wait ends the test here.
        ASSERT_TRUE(zv::test::PumpUntil([this] { return owner.initCount > 0; }));
    }
    // A test may have closed the owner itself, hence the handle check. Pumping afterwards lets
    // messages still queued arrive while the owner object exists.
    void TearDown() override {
        if (owner.GetHWND()) DestroyWindow(owner.GetHWND());
        PumpMessages();
    }
    TestDialog owner;
};

TEST_F(ShellWindows, InitWindowRunsOnceAfterTheFirstLayout) {
    EXPECT_EQ(owner.initCount, 1);
    // Notes have the form type:sender name, so nothing after the colon means the message had no
    // sender or an unnamed one.
    EXPECT_EQ(owner.notes.front(), L"windowinit:");
    EXPECT_NE(owner.GetPaintManager()->FindControl(L"Dlg_Video"), nullptr);
}

// One way of answering a box, and the result ShowMessageDialog must give for it.
struct BoxCase {
    const char* what;
    int type;
    const char* press;  // control to click, or null for the system close
    int expected;
};

// Result 1 stands for OK and 2 for every way of refusing, so the close button and the system close
// must give the same value as Cancel.
TEST_F(ShellWindows, MessageBoxReturnsWhatTheOperatorChose) {
    const BoxCase cases[] = {
        {"OK of an OK box", 0, "MessageBox_OK", 1},
        {"close button of an OK box", 0, "MessageBox_Close", 2},
        {"system close of an OK box", 0, nullptr, 2},
        {"OK of a question", 1, "MessageBox_OK", 1},
        {"Cancel of a question", 1, "MessageBox_Cancel", 2},
    };
    for (const BoxCase& c : cases) {
        bool cancelShown = true;
        bool clicked = false;
        // Queued before the box opens, because ShowMessageDialog returns only once the box is
        // answered. The captured locals stay valid, as the call that runs this is made in the same
        // loop pass.
        Later(30, [&] {
            // The box is found by its window class and by its text, which serves as the window
            // title.
            HWND box = FindWindow(L"UIMessageDialog", L"Short text");
            ASSERT_NE(box, nullptr);
            QWidget* cancel = WidgetFromHandle(box)->findChild<QWidget*>("MessageBox_Cancel");
            cancelShown = cancel && cancel->isVisible();
            if (c.press) {
                clicked = ClickNamed(box, c.press);
            } else {
                clicked = true;
                SendMessage(box, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
        });
        EXPECT_EQ(ShowMessageDialog(&owner, L"Short text", L"Caption", c.type, 48), c.expected) << c.what;
        EXPECT_TRUE(clicked) << c.what;
        // Type 0 must hide Cancel and type 1 must show it; the start value true makes a callback
        // that never ran fail the type 0 cases.
        EXPECT_EQ(cancelShown, c.type == 1) << c.what;
        EXPECT_EQ(FindWindow(L"UIMessageDialog", L"Short text"), nullptr) << c.what;
    }
    // The owner's loop was not ended by any of the boxes.
    EXPECT_TRUE(IsWindow(owner.GetHWND()));
}

TEST_F(ShellWindows, MessageBoxWidensForLongTextsAndTakesTheLanguageTexts) {
    // Opens a question with the text, reads its client width while it is up and cancels it, which
    // must return 2.
    auto widthOf = [&](const std::wstring& text) {
        int width = 0;
        Later(30, [&] {
            HWND box = FindWindow(L"UIMessageDialog", text.c_str());
            RECT rc{};
            GetClientRect(box, &rc);
            // A client rectangle starts at 0, so its right edge is the width.
            width = rc.right;
            EXPECT_TRUE(WidgetFromHandle(box)->findChild<QWidget*>("MessageBox_Cancel")->isVisible());
            ClickNamed(box, "MessageBox_Cancel");
        });
        EXPECT_EQ(ShowMessageDialog(&owner, text.c_str(), L"Caption", 1, 16), 2);
        return width;
    };
    // 360 is the width a short text leaves; the 120 letters below must push the box past both that
    // and their own measured width.
    EXPECT_EQ(widthOf(L"Short"), 360);
    std::wstring longText(120, L'W');
    int measured = CPaintManagerUI().MeasureText(longText).cx;
    EXPECT_GT(widthOf(longText), 360);
    EXPECT_GT(widthOf(longText), measured);
    // Unknown types show nothing.
    EXPECT_EQ(ShowMessageDialog(&owner, L"never", L"Caption", 2, 48), 0);
    // Type 2 returned 0 without waiting for an answer, so no box may be left behind either.
    EXPECT_EQ(FindWindow(L"UIMessageDialog", L"never"), nullptr);
    EXPECT_FALSE(GetLangString(L"Main_Btn_OK").empty());
}

// Two loops are nested here. RunMessageLoop runs the outer callback, whose CreateAndShow runs the
// modal loop; the system close at 40 ms must end only the inner one with 2. Then the quit with 42
// is queued and has to be what ends the outer loop.
TEST_F(ShellWindows, SystemCloseEndsOnlyTheModalDialog) {
    int modalResult = -1;
    int loopResult = -1;
    TestDialog* dialog = new TestDialog;
    dialog->quitOnDestroy = true;  // the base's own rule decides
    bool wasModal = false;
    Later(0, [&] {
        Later(40, [&] {
            // Has to be read before the close is sent, since afterwards the dialog is no longer
            // the active modal widget.
            wasModal = QApplication::activeModalWidget() == WidgetFromHandle(dialog->GetHWND());
            SendMessage(dialog->GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
        });
        modalResult = dialog->CreateAndShow(true, WS_POPUP | WS_VISIBLE, 0, owner.GetPaintManager());
        // Had the dialog ended the program's loop, the code below would never be the result.
        Later(40, [] { PostQuitMessage(42); });
    });
    loopResult = RunMessageLoop();
    // Deleted only after both loops have ended, because the callbacks use the pointer.
    delete dialog;
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(modalResult, 2);
    EXPECT_EQ(loopResult, 42);
    EXPECT_TRUE(IsWindow(owner.GetHWND()));
}

// With the base's OnDestroy in force, closing a window that is not modal must end the loop with 0.
// The value passed to Close does not become the loop's result.
TEST_F(ShellWindows, ClosingTheTopWindowEndsTheLoop) {
    TestDialog top;
    top.quitOnDestroy = true;
    top.CreateAndShow(true, SW_SHOW, 0, nullptr);
    Later(30, [&] { top.Close(1); });
    Later(2000, [] { PostQuitMessage(99); });  // only if the close failed to end it
    // The fallback quits with 99, so 0 can only come from the close.
    EXPECT_EQ(RunMessageLoop(), 0);
    EXPECT_FALSE(IsWindow(top.GetHWND()));
}

// Two posted messages and a timer are sent to the owner. The hook claims the first message and
// declines the second, and it must see both, in the order they were posted.
TEST_F(ShellWindows, RouterHandsUndispatchedMessagesToTheHookAndTimersToOnTime) {
    struct Seen {
        std::vector<UINT> messages;
        void* data = nullptr;
    } seen;
    owner.SetHook(
        [](UINT message, WPARAM, LPARAM, void* data) -> BOOL {
            // The pointer given to SetHook comes back as data, which lets a lambda without
            // captures reach the record.
            auto* s = static_cast<Seen*>(data);
            s->messages.push_back(message);
            s->data = data;
            return message == WM_USER + 262 ? TRUE : FALSE;
        },
        &seen);
    PostMessage(owner.GetHWND(), WM_USER + 262, 0, 0);
    PostMessage(owner.GetHWND(), WM_USER + 272, 0, 0);
    SetTimer(owner.GetHWND(), 500, 10);
    // Both routes have to deliver before anything is checked; the timer fires each 10 ms, so more
    // than one tick may be noted.
    ASSERT_TRUE(zv::test::PumpUntil([&] { return seen.messages.size() >= 2 && !owner.timers.empty(); }));
    KillTimer(owner.GetHWND(), 500);
    EXPECT_EQ(seen.messages[0], WM_USER + 262);
    EXPECT_EQ(seen.messages[1], WM_USER + 272);
    EXPECT_EQ(seen.data, &seen);
    EXPECT_EQ(owner.timers.front(), 500u);
    // Timers do not go to the hook.
    EXPECT_EQ(std::count(seen.messages.begin(), seen.messages.end(), WM_TIMER), 0);
    // The hook points at a local of this test, while the owner lives on until TearDown pumps
    // messages again.
    owner.SetHook(nullptr, nullptr);
}

// Notes the keys that reach it through the paint manager.
class KeyRecorder : public CControlUI {
public:
    // Other events are dropped and not handed to the base, so the recorder has no behaviour of its
    // own.
    void DoEvent(TEventUI& event) override {
        if (event.Type == UIEVENT_KEYDOWN) keys.push_back(event.wParam);
    }
    std::vector<WPARAM> keys;
};

// Lets every key but Esc through to its controls, as the main frame does.
class KeyPassingDialog : public TestDialog {
public:
    // A key marked as handled goes no further; one left unhandled goes on to the focused control.
    void OnKeyDownEvent(BOOL& handled, WPARAM key, LPARAM) override { handled = key == VK_ESCAPE; }
};

// The same two keys go to both dialogs. The plain one must pass on neither, the other only 'A',
// because it marks Esc as handled.
TEST_F(ShellWindows, KeysReachTheControlsOnlyWhenTheWindowLetsThemThrough) {
    auto run = [](TestDialog& dialog) {
        dialog.CreateAndShow(true, SW_SHOW, 0, nullptr);
        auto* recorder = new KeyRecorder;
        static_cast<CContainerUI*>(dialog.GetPaintManager()->FindControl(L"Dlg_Video"))->Add(recorder);
        // Keys go to the focused control, so without this the recorder would stay empty in both
        // runs.
        dialog.GetPaintManager()->SetFocus(recorder);
        SendMessage(dialog.GetHWND(), WM_KEYDOWN, 'A', 0);
        SendMessage(dialog.GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
        // Copied before the window is destroyed, so the result does not depend on the recorder
        // outliving it.
        std::vector<WPARAM> keys = recorder->keys;
        DestroyWindow(dialog.GetHWND());
        return keys;
    };
    TestDialog plain;
    EXPECT_TRUE(run(plain).empty());
    KeyPassingDialog passing;
    EXPECT_EQ(run(passing), std::vector<WPARAM>{'A'});
}

// A Base that sets the flag when it is deleted.
template <class Base>
class DeletionNoted : public Base {
public:
    // The flag is written from the destructor, so it must outlive the object.
    explicit DeletionNoted(bool* deleted) : deleted_(deleted) {}
    ~DeletionNoted() override { *deleted_ = true; }

private:
    bool* deleted_;
};

using TestMenu = DeletionNoted<CDuiToolWindowDlg>;

// Opens a menu for the owner's button and tries the ways of closing it. A new menu is made each
// time, since a closed one deletes itself.
TEST_F(ShellWindows, ToolWindowReportsTheChosenItemToItsOwnerAndCloses) {
    CControlUI* button = owner.GetPaintManager()->FindControl(L"Dlg_Btn_Menu");
    bool deleted = false;
    auto* menu = new TestMenu(&deleted);
    menu->ShowToolWindow(button, TestSkin(L"TestMenu.xml"), POINT{100, 100});
    HWND hwnd = menu->GetHWND();
    ASSERT_TRUE(IsWindow(hwnd));
    ASSERT_TRUE(ClickNamed(hwnd, "Menu_Item_2"));
    // The deletion comes through the message loop, so it is waited for; menu must not be used from
    // here on.
    ASSERT_TRUE(zv::test::PumpUntil([&] { return deleted; }));
    EXPECT_FALSE(IsWindow(hwnd));
    // The item's name arrives as the message type and the button as the sender, exactly once for
    // one click.
    EXPECT_EQ(std::count(owner.notes.begin(), owner.notes.end(), L"Menu_Item_2:Dlg_Btn_Menu"), 1);

    // Esc closes; the wheel does nothing.
    deleted = false;
    menu = new TestMenu(&deleted);
    menu->ShowToolWindow(button, TestSkin(L"TestMenu.xml"), POINT{100, 100});
    // The wheel's delta sits in the high word, so this is one notch of 120. The menu must survive
    // it, as the next line still uses its handle.
    EXPECT_EQ(SendMessage(menu->GetHWND(), WM_MOUSEWHEEL, 120 << 16, 0), 0);
    SendMessage(menu->GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(zv::test::PumpUntil([&] { return deleted; }));

    // Another window taking the focus closes it.
    deleted = false;
    menu = new TestMenu(&deleted);
    menu->ShowToolWindow(button, TestSkin(L"TestMenu.xml"), POINT{100, 100});
    SendMessage(menu->GetHWND(), WM_KILLFOCUS, 0, 0);
    EXPECT_TRUE(zv::test::PumpUntil([&] { return deleted; }));

    // No owner: nothing opens and the caller keeps the object.
    TestMenu unowned(&deleted);
    unowned.ShowToolWindow(nullptr, TestSkin(L"TestMenu.xml"), POINT{0, 0});
    // This menu lives on the stack, so a refused opening must not delete it.
    EXPECT_EQ(unowned.GetHWND(), nullptr);
}

// The menu measures 176 by 96. Placed 5 pixels from the corner as asked, it would reach 171 pixels
// past the right edge and 91 past the bottom, so it has to be moved inward with its size
// unchanged.
TEST_F(ShellWindows, ToolWindowOpenedNearTheCornerStaysInsideTheWorkArea) {
    CControlUI* button = owner.GetPaintManager()->FindControl(L"Dlg_Btn_Menu");
    bool deleted = false;
    auto* menu = new TestMenu(&deleted);
    RECT work = GetWorkArea(owner.GetHWND());
    menu->ShowToolWindow(button, TestSkin(L"TestMenu.xml"), POINT{work.right - 5, work.bottom - 5});
    RECT rc{};
    GetWindowRect(menu->GetHWND(), &rc);
    EXPECT_EQ(rc.right - rc.left, 176);
    EXPECT_EQ(rc.bottom - rc.top, 96);
    EXPECT_LE(rc.right, work.right);
    EXPECT_LE(rc.bottom, work.bottom);
    EXPECT_GE(rc.left, work.left);
    menu->Close(1);
    // The flag is a local, so the test waits for the deletion that writes to it.
    EXPECT_TRUE(zv::test::PumpUntil([&] { return deleted; }));
}

// Leaves every message to the default handling; the child window only needs some handler.
class Host : public MessageHandler {
public:
    LRESULT OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
};

// The hosted window must take over its control's place and visibility. Layout and visibility
// changes are applied while messages run, hence a pump before each check.
TEST_F(ShellWindows, HostedNativeWindowFollowsItsControl) {
    Host host;
    HWND video = CreateChildWindow(owner.GetHWND(), &host, true);
    ASSERT_TRUE(IsWindow(video));
    EXPECT_NE(GetNativeWindowId(video), nullptr);

    auto* control = new CZVHwndToControlUI;
    EXPECT_FALSE(control->Attach(nullptr));
    // A value that is no window's handle is refused like null, and neither may be remembered as
    // the hosted window.
    EXPECT_FALSE(control->Attach(reinterpret_cast<HWND>(0x7)));
    EXPECT_EQ(control->GetHostedWindow(), nullptr);
    EXPECT_TRUE(control->Attach(video));
    auto* videoArea = static_cast<CContainerUI*>(owner.GetPaintManager()->FindControl(L"Dlg_Video"));
    videoArea->Add(control);
    PumpMessages();
    const RECT& pos = control->GetPos();
    EXPECT_GT(pos.right - pos.left, 0);
    QWidget* widget = WidgetFromHandle(video);
    // The control's position is in the owner's client coordinates, which are also those of a child
    // widget, so the two compare directly.
    EXPECT_EQ(widget->geometry(), QRect(pos.left, pos.top, pos.right - pos.left, pos.bottom - pos.top));
    EXPECT_TRUE(widget->isVisible());
    videoArea->SetVisible(false);
    PumpMessages();
    EXPECT_FALSE(widget->isVisible());
    videoArea->SetVisible(true);
    PumpMessages();
    EXPECT_TRUE(widget->isVisible());
    // Destroyed while host, its message handler, still exists.
    DestroyWindow(video);
}

using CountedRow = DeletionNoted<CListContainerElementUI>;

// Records the class names the skin loader asks for and exposes the root it built.
class TestPage : public CDuiChildDlg {
public:
    CControlUI* CreateControl(const wchar_t* className) override {
        asked.push_back(className);
        return std::wstring(className) == L"VideoHost" ? new CContainerUI : nullptr;
    }
    CControlUI* Root() const { return m_pRoot; }
    std::vector<std::wstring> asked;
};

TEST_F(ShellWindows, PagesLoadTheirSkinAndListsTakeRowsAt) {
    TestPage page;
    EXPECT_FALSE(page.LoadSkinXml(TestSkin(L"NoSuchPage.xml").c_str()));
    EXPECT_EQ(page.Root(), nullptr);
    ASSERT_TRUE(page.LoadSkinXml(TestSkin(L"TestDialog.xml").c_str()));
    // The loader asks only for classes it does not know itself, and this skin names one such class
    // once.
    EXPECT_EQ(page.asked, std::vector<std::wstring>{L"VideoHost"});
    // The test takes over the root so that the loaded controls are freed at its end.
    std::unique_ptr<CControlUI> root(page.Root());
    EXPECT_NE(static_cast<CContainerUI*>(root->GetInterface(L"Container"))->FindSubControl(L"Dlg_Slider"),
              nullptr);

    bool deleted = false;  // outlives the list, whose rows set it when they go
    CListUI list;
    auto* row = new CountedRow(&deleted);
    EXPECT_EQ(AddListItemAt(&list, 0, 40, row), 0);
    EXPECT_EQ(row->GetFixedHeight(), 40);
    EXPECT_EQ(row->GetOwner(), &list);
    // The list holds one row, so position 5 is refused with -1. The refused row is deleted by the
    // call, as the flag then shows; the caller must not use it again.
    EXPECT_EQ(AddListItemAt(&list, 5, 40, new CountedRow(&deleted)), -1);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(list.GetCount(), 1);
}

}  // namespace
}  // namespace zv::shell::test
