// The main frame on a real X server: its size, page buttons, keys, messages, menu, dialogs and close path.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <thread>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QTimer>

#include "platform/win/shell_dialogs.h"
#include "platform/win/tests/file_dialog_driver.h"
#include "player/base/core/language_text.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/pages/ui/record_log.h"
#include "player/shell/ui/about_dlg.h"
#include "player/shell/ui/custom_messages.h"
#include "player/shell/ui/main_frame.h"
#include "player/shell/ui/main_frame_menu.h"
#include "player/shell/ui/session_end.h"
#include "player/shell/ui/tests/shell_window_test.h"
#include "testing/pump_until.h"

namespace zv::shell::test {
namespace {

using namespace zv::win;

// Gives each test a maximised main frame whose page is ready. Tests click controls by name, post
// or send window messages, and read the result from the page or the paint manager. Modal boxes
// block the call that opens them, so their answers are scheduled beforehand with Later or
// AnswerBoxes.
class MainFrameTest : public ShellWindowTest {
protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        // GTEST_SKIP in the base returns from the base's SetUp alone, so without this check the
        // frame would be built with no display.
        if (IsSkipped()) return;
        frame_ = std::make_unique<CZVMainFrmDlg>();
        frame_->CreateAndShow(true, SW_SHOWMAXIMIZED, 0x100, nullptr);
        // The page finishes its start-up while messages are pumped, after CreateAndShow has
        // returned; its controls are not tested before that.
        ASSERT_TRUE(zv::test::PumpUntil([this] { return Page().IsInitialised(); }));
        PumpMessages();
    }
    void TearDown() override {
        // The close tests may already have destroyed the window, so only a live handle is
        // destroyed. The frame object goes after its window, and the pump runs before the base's
        // tear-down.
        if (frame_ && IsWindow(frame_->GetHWND())) DestroyWindow(frame_->GetHWND());
        frame_.reset();
        PumpMessages();
        ShellWindowTest::TearDown();
    }

    CZVDrivingRecord& Page() const { return frame_->GetDrivingRecord(); }
    // A name that the frame does not know counts as not shown instead of dereferencing null.
    bool Shown(const wchar_t* name) { return Control(name) && Control(name)->IsVisible(); }
    CControlUI* Control(const wchar_t* name) { return frame_->GetPaintManager()->FindControl(name); }
    HWND Hwnd() const { return frame_->GetHWND(); }
    // Answers every message box with OK from whichever loop runs, until the test and its tear-down end;
    // counts the boxes that say text.
    void AnswerBoxes(std::wstring text) {
        // Kept in a member because the timer's lambda still reads it after this call has returned.
        boxText_ = std::move(text);
        QObject::connect(&boxAnswerer_, &QTimer::timeout, [this] {
            HWND box = FindWindow(L"UIMessageDialog", nullptr);
            // The same box must be found by its class alone and by its class with the text. This
            // is settled before the click, as the click may close the box; a box with another text
            // is still answered, but not counted.
            const bool counted = box && box == FindWindow(L"UIMessageDialog", boxText_.c_str());
            if (ClickNamed(box, "MessageBox_OK") && counted) ++boxesAnswered_;
        });
        boxAnswerer_.start(50);
    }

    QTimer boxAnswerer_;
    std::wstring boxText_;
    int boxesAnswered_ = 0;
    std::unique_ptr<CZVMainFrmDlg> frame_;
};

TEST_F(MainFrameTest, FillsTheWorkAreaAndRoutesPageButtonsAndKeys) {
    RECT rect{};
    GetWindowRect(Hwnd(), &rect);
    // The frame was shown maximised, so its four edges must match the work area's exactly.
    const RECT work = GetWorkArea(Hwnd());
    EXPECT_EQ(rect.left, work.left);
    EXPECT_EQ(rect.top, work.top);
    EXPECT_EQ(rect.right, work.right);
    EXPECT_EQ(rect.bottom, work.bottom);
    EXPECT_EQ(Control(L"MainFrm_Btn_Log")->GetText(), L"Log");
    EXPECT_FALSE(Control(L"MainFrm_Btn_PlayBack")->IsVisible());
    SaveShot(Hwnd(), "main_frame.png");

    ASSERT_TRUE(ClickNamed(Hwnd(), "MainFrm_Btn_Log"));
    EXPECT_EQ(Page().GetCurrentPage(), 2);
    EXPECT_FALSE(Shown(L"Driving_Hor_TimeLine"));
    // The page searches the recorder disk's device log once the switch is drawn.
    ASSERT_TRUE(zv::test::PumpUntil([this] { return Page().SearchesStarted() == 1; }));
    // The count is awaited first: "not running" is also true before a search has started, so this
    // wait alone could pass too early.
    ASSERT_TRUE(zv::test::PumpUntil([this] { return !Page().IsSearchRunning(); }));
    // The text colour marks the current page's button. Log has the highlight here while the
    // driving record's button is white; after the switch back, Log must be white again.
    EXPECT_EQ(Control(L"MainFrm_Btn_Log")->GetTextColor(), 0x1E90FFFFu);
    EXPECT_EQ(Control(L"MainFrm_Btn_DrivingRecord")->GetTextColor(), 0xFFFFFFFFu);
    ASSERT_TRUE(ClickNamed(Hwnd(), "MainFrm_Btn_AnalysisMedia"));
    EXPECT_EQ(Page().GetCurrentPage(), 4);
    EXPECT_FALSE(Shown(L"Driving_Ver1"));
    // The return to this page starts the second search. The wait below asks for the count and for
    // the end together, so that no search is still running when full screen is tested.
    ASSERT_TRUE(ClickNamed(Hwnd(), "MainFrm_Btn_DrivingRecord"));
    ASSERT_TRUE(
        zv::test::PumpUntil([this] { return Page().SearchesStarted() == 2 && !Page().IsSearchRunning(); }));
    EXPECT_EQ(Control(L"MainFrm_Btn_Log")->GetTextColor(), 0xFFFFFFFFu);

    // Full screen leaves the play grid alone; Esc brings the panes and rows back.
    ASSERT_TRUE(ClickNamed(Hwnd(), "Driving_Btn_FullScreen"));
    // The same six names are checked twice: hidden in full screen, then visible after Esc. A pane
    // that full screen should hide belongs in both lists.
    for (const wchar_t* name : {L"Mainfrm_Hor1", L"Driving_Ver1", L"Driving_Ver2", L"Driving_Hor1",
                                L"Driving_PlayControl", L"Driving_Hor_TimeLine"})
        EXPECT_FALSE(Shown(name)) << WStringToString(name);
    SaveShot(Hwnd(), "driving_record_full_screen.png");
    // SendMessage returns once the key has been handled, so the checks that follow need no pump.
    SendMessage(Hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    for (const wchar_t* name : {L"Mainfrm_Hor1", L"Driving_Ver1", L"Driving_Ver2", L"Driving_Hor1",
                                L"Driving_PlayControl", L"Driving_Hor_TimeLine"})
        EXPECT_TRUE(Shown(name)) << WStringToString(name);
    EXPECT_FALSE(Shown(L"Driving_BtUp"));

    // "Max" shows while the window is maximised and restores it; "Restore" maximises again.
    ASSERT_TRUE(ClickNamed(Hwnd(), "MainFrm_BtMax"));
    PumpMessages();
    EXPECT_TRUE(Control(L"MainFrm_BtRestore")->IsVisible());
    EXPECT_FALSE(Control(L"MainFrm_BtMax")->IsVisible());
    ASSERT_TRUE(ClickNamed(Hwnd(), "MainFrm_BtRestore"));
    PumpMessages();
    EXPECT_FALSE(Control(L"MainFrm_BtRestore")->IsVisible());
    EXPECT_TRUE(Control(L"MainFrm_BtMax")->IsVisible());

    // A language change retexts the frame and has the page reload its texts and map.
    zv::SetLanguageIndex(0);
    // The index must be set first: the frame takes its texts from the language that is current
    // when this runs.
    frame_->UpdateLanguageText();
    EXPECT_EQ(Control(L"MainFrm_Btn_Log")->GetText(), L"\x65E5\x5FD7");
    EXPECT_EQ(Control(L"Driving_Option_All")->GetText(), L"\x5168\x90E8");
    EXPECT_TRUE(Shown(L"Driving_Ver_Map"));
    EXPECT_FALSE(Shown(L"Driving_Ver_MapInfo"));
    PumpMessages();
    SaveShot(Hwnd(), "main_frame_chinese.png");
}

TEST_F(MainFrameTest, OpenFileMessageCarriesALongPathWhole) {
    // The path has 613 characters: 7 for "/media/", 1 outside ASCII, 1 slash, 600 times "p" and 4
    // for ".krd". That is well over the 260 of MAX_PATH, so a fixed buffer of that size would cut
    // it and the comparison below would fail.
    const std::wstring path = L"/media/\x8F66/" + std::wstring(600, L'p') + L".krd";
    CPlayWndDlg& grid = Page().GetPlayWndDlg();
    // Neither file exists: each says the search found nothing and is handed to the grid all the same (whose
    // window then says it cannot play it).
    AnswerBoxes(GetLangString(L"Main_Msg_SearchError"));
    PostMessage(Hwnd(), WM_OPEN_RECORD_FILE, 0, 0, MakePayload<std::wstring>(path));
    ASSERT_TRUE(zv::test::PumpUntil([&] { return grid.Core().PlayPath() == path; }));
    PostMessage(Hwnd(), WM_OPEN_RECORD_FILE, 0, 0);  // no payload: nothing
    // Dropped files arrive as a list of paths, unlike the single string of the open message.
    PostMessage(Hwnd(), WM_DROPFILES, 0, 0,
                MakePayload<std::vector<std::wstring>>(std::vector<std::wstring>{L"/d.krd"}));
    // The record log posts its rows through the main frame; a row it did not make is dropped.
    PostMessage(Hwnd(), WM_RECORDLOG_ADDROW, 0, 0,
                MakePayload<std::unique_ptr<CControlUI>>(std::make_unique<CListLabelElementUI>()));
    dynamic_cast<CRecordLog&>(*Page().GetRecordLog())
        .AddRow(LogRow{L"type", L"text", L"2024-05-02 00:00:00 ", L""});
    PostMessage(Hwnd(), WM_GSENSOR_FILTER, 0, 0, MakePayload<int>(6));
    auto* gSensor = static_cast<COptionUI*>(Control(L"Driving_Option_GSensor"));
    // The message is still queued here, as nothing has pumped since it was posted. Clearing the
    // option now means that finding it selected later proves the message was handled.
    gSensor->Selected(false, false);
    ASSERT_TRUE(zv::test::PumpUntil([&] { return gSensor->IsSelected(); }));
    EXPECT_EQ(grid.Core().PlayPath(), L"/d.krd");
    // One box for the long path and one for the dropped file; the open message without a payload
    // must add none.
    EXPECT_EQ(boxesAnswered_, 2);
    // Two rows were offered, a bare list label and the one made by the log's AddRow. Only the
    // second may be in the list.
    EXPECT_EQ(static_cast<CListUI*>(Control(L"Log_List"))->GetCount(), 1);
    // A filter message without its mask only selects the option.
    gSensor->Selected(false, false);
    PostMessage(Hwnd(), WM_GSENSOR_FILTER, 0, 0);
    ASSERT_TRUE(zv::test::PumpUntil([&] { return gSensor->IsSelected(); }));
}

TEST_F(MainFrameTest, MouseMessagesNameTheControlUnderTheMouseToThePage) {
    CControlUI* stop = Control(L"Driving_Btn_Stop");
    const RECT pos = stop->GetPos();
    // The middle of the button, so that the hit test cannot land on a neighbour. A button from 100
    // to 140 across gives x = (100 + 140) / 2 = 120. Mouse messages carry x and y packed into this
    // one value.
    const LPARAM where = MakeLParam((pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2);
    // A right click on a sound button opens the equalizer; on another control it does nothing.
    SendMessage(Hwnd(), WM_RBUTTONUP, 0, where);
    EXPECT_FALSE(FindWindow(L"EQUALIZEDLG", nullptr));
    // The control still gets its own click: the grid's stop puts the common clock back to 0.
    Page().GetPlayWndDlg().State().m_sStartTime = 5;
    // A click needs both the press and the release at the same point. The clock was set to 5 just
    // before, so that a reset to 0 can be told from a clock that never moved.
    SendMessage(Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, where);
    SendMessage(Hwnd(), WM_LBUTTONUP, 0, where);
    EXPECT_TRUE(zv::test::PumpUntil([this] { return Page().GetPlayWndDlg().State().m_sStartTime == 0; }));
}

TEST_F(MainFrameTest, SystemCloseRunsTheClosePath) {
    const std::wstring question = GetLangString(L"Main_Msg_Close");
    // Scheduled before the close is sent, because SendMessage does not return until the question
    // has been answered. By 300 ms the box is expected to be open.
    Later(300, [&] { ClickNamed(FindWindow(L"UIMessageDialog", question.c_str()), "MessageBox_Cancel"); });
    SendMessage(Hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    // Cancel must leave everything as it was: the window lives and the play grid is still visible.
    EXPECT_TRUE(IsWindow(Hwnd()));
    EXPECT_TRUE(Page().GetPlayWndDlg().GetRoot()->IsVisible());
}

TEST_F(MainFrameTest, PasswordRequestsFromManyThreadsShowOneBox) {
    const std::wstring text = GetLangString(L"VideoDecrypt_NeedPassword");
    // The second burst shows that answering the box lets a new one open. A "box is open" mark left
    // set after the first burst would give 0 boxes in the second.
    for (int burst = 0; burst < 2; ++burst) {
        SCOPED_TRACE(burst);
        std::vector<std::thread> threads;
        for (int i = 0; i < 10; ++i)
            threads.emplace_back([this] { PostMessage(Hwnd(), WM_VIDEO_PASSWORD_PROMPT, 0, 0); });
        // Joined before the loop runs, so all ten requests are already posted when the first one
        // is handled.
        for (std::thread& thread : threads) thread.join();
        // -1 means "not counted yet"; 0 would be a real, failing result, so it cannot serve as the
        // start value.
        int boxes = -1;
        // The count is taken while the box is open and before it is answered. Further boxes opened
        // by the other nine requests would have the same title and raise the count above 1.
        Later(400, [&] {
            boxes = CountWindowsTitled(text);
            if (burst == 0) SaveShot(FindWindow(L"UIMessageDialog", text.c_str()), "password_prompt.png");
            ClickNamed(FindWindow(L"UIMessageDialog", text.c_str()), "MessageBox_OK");
        });
        ASSERT_TRUE(
            zv::test::PumpUntil([&] { return boxes >= 0 && !FindWindow(L"UIMessageDialog", nullptr); }));
        EXPECT_EQ(boxes, 1);
    }
}

TEST_F(MainFrameTest, MenuStaysInTheWorkAreaAndDialogsLeaveTheLoopRunning) {
    ASSERT_TRUE(ClickNamed(Hwnd(), "MainFrm_BtSet"));
    ASSERT_TRUE(zv::test::PumpUntil([] { return FindWindow(L"DuiToolWindow", nullptr) != nullptr; }));
    HWND menu = FindWindow(L"DuiToolWindow", nullptr);
    PumpMessages();
    SaveShot(menu, "main_menu.png");
    RECT rect{};
    GetWindowRect(menu, &rect);
    const RECT work = GetWorkArea(Hwnd());
    // The menu's own size is not fixed here, only that its left and right edges stay within the
    // work area.
    EXPECT_LE(rect.right, work.right);
    EXPECT_GE(rect.left, work.left);
    DestroyWindow(menu);
    PumpMessages();

    // Opened at the right edge of the screen, the menu moves in.
    (new CZVMainFrmMenu)
        ->ShowToolWindow(Control(L"MainFrm_BtSet"), L"MainfrmMenu.xml", POINT{work.right - 20, 60});
    menu = FindWindow(L"DuiToolWindow", nullptr);
    ASSERT_NE(menu, nullptr);
    GetWindowRect(menu, &rect);
    EXPECT_LE(rect.right, work.right);
    // The menu was asked for 20 pixels from the right edge. A width above 100 shows that it was
    // moved left as a whole and not squeezed into the 20 pixels that remained.
    EXPECT_GT(rect.right - rect.left, 100);
    DestroyWindow(menu);
    PumpMessages();

    // The menu's items reach the frame as notifications; each dialog closes without ending the loop.
    const struct {
        const wchar_t* item;
        const wchar_t* className;
        const char* closeButton;
        const char* shot;
    } cases[] = {{L"Mainfrm_Menu_About", L"About", "About_Btn_Close", "about.png"},
                 {L"Mainfrm_Menu_SystemSet", L"SysTemSet", "Project_Btn_Cancel", "settings_dialog.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(WStringToString(c.item));
        bool closed = false;
        Later(500, [&] {
            HWND dialog = FindWindow(c.className, nullptr);
            // A failed ASSERT leaves only this lambda, not the test. "closed" then stays false,
            // and the wait below reports the failure.
            ASSERT_NE(dialog, nullptr);
            SaveShot(dialog, c.shot);
            closed = ClickNamed(dialog, c.closeButton);
        });
        // The item's name is itself the notification, sent in the name of the settings button, so
        // the menu window need not be open.
        frame_->GetPaintManager()->SendNotify(Control(L"MainFrm_BtSet"), c.item, 0, 0, true);
        ASSERT_TRUE(zv::test::PumpUntil([&] { return closed && !FindWindow(c.className, nullptr); }));
        // A dialog that posted a quit on closing would end the program's loop. A timer that still
        // fires afterwards shows that messages are being dispatched.
        bool loopRuns = false;
        Later(10, [&] { loopRuns = true; });
        EXPECT_TRUE(zv::test::PumpUntil([&] { return loopRuns; }));
        EXPECT_TRUE(IsWindow(Hwnd()));
    }
}

TEST_F(MainFrameTest, CloseAsksThenWritesTheNineKeysAndEndsTheLoop) {
    WriteConfig(L"[CONFIG]\r\nMapType=1\r\nMBACKUPPATH=/old\r\n");
    // The exact bytes are kept, so that a cancelled close can be shown to have written nothing,
    // not even the same values in another form.
    const std::string before = ReadBytes(ConfigPath());
    g_SysTemInfo.strEqualize = L"1,0,0";
    g_SysTemInfo.nVoice = 55;
    g_SysTemInfo.bMediaInfo = 0;
    // An empty backup path removes its key instead of writing it. The file starts with
    // MBACKUPPATH=/old, and the expected text has no such line; the other eight of the nine keys
    // are written.
    g_SysTemInfo.strMBackupPath.clear();
    g_SysTemInfo.nSearchTimeType = 1;
    g_SysTemInfo.nBeforeTime = 3;
    g_SysTemInfo.nAfterTime = 4;
    g_SysTemInfo.bBackUpConvCompType = 1;
    g_SysTemInfo.backUpCompType = 2;

    const std::wstring question = GetLangString(L"Main_Msg_Close");
    Later(300, [&] { ClickNamed(FindWindow(L"UIMessageDialog", question.c_str()), "MessageBox_Cancel"); });
    ASSERT_TRUE(ClickNamed(Hwnd(), "MainFrm_BtClose"));
    EXPECT_EQ(ReadBytes(ConfigPath()), before);
    EXPECT_TRUE(IsWindow(Hwnd()));
    EXPECT_TRUE(Page().GetPlayWndDlg().GetRoot()->IsVisible());

    // The close stops the play: the common clock goes back to 0.
    Page().GetPlayWndDlg().State().m_sStartTime = 5;
    Later(300, [&] { ClickNamed(FindWindow(L"UIMessageDialog", question.c_str()), "MessageBox_OK"); });
    // Both clicks must happen inside RunMessageLoop. The close button is pressed at 100 ms and
    // asks its question, which the click at 300 ms answers with OK, although that click was
    // scheduled first.
    Later(100, [&] { ClickNamed(Hwnd(), "MainFrm_BtClose"); });
    Later(5000, [] { PostQuitMessage(99); });  // a safety net: the close path must end the loop first
    // 0 is the close path's own exit code; 99 would mean that the safety net had to end the loop.
    EXPECT_EQ(RunMessageLoop(), 0);
    EXPECT_FALSE(IsWindow(Hwnd()));
    // The window is gone, but frame_ still owns the frame object, so its page can be read.
    EXPECT_EQ(Page().GetPlayWndDlg().State().m_sStartTime, 0u);
    // MapType is not one of the nine keys and keeps its line. Keys that were not in the file are
    // added after it, in the order in which the close writes them.
    EXPECT_EQ(
        ReadBytes(ConfigPath()),
        Utf16File(
            L"[CONFIG]\r\nMapType=1\r\nEqualize=1,0,0\r\nVoice=55\r\nMEDIAINFO=0\r\nSEARCHTIMETYPE=1\r\n"
            L"BEFORETIME=3\r\nAFTERTIME=4\r\nBKENABLECONVERT=1\r\nBKECONVERTTYPE=2\r\n"));
}

// The toolkit's own file and folder dialogs speak the program's language from the start and after a change.
TEST_F(MainFrameTest, FileDialogsSpeakTheProgramsLanguage) {
    const struct {
        unsigned language;
        const wchar_t* cancel;
    } cases[] = {
        {2, L"Cancel"},                                // as the frame started
        {0, L"\x53D6\x6D88"},                          // 取消
        {1, L"\x53D6\x6D88"},                          // 取消
        {3, L"\x041E\x0442\x043C\x0435\x043D\x0430"},  // Отмена
        {4, L"Cancelar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The base set-up has chosen language 2, so the first case changes nothing and tests the
        // dialogs as the start left them.
        if (c.language != GetLanguageIndex()) {
            zv::SetLanguageIndex(c.language);
            frame_->UpdateLanguageText();
        }
        std::wstring cancel;
        // Registered before GetOpenFileName, which returns only after the dialog has been closed.
        zv::win::test::WhenFileDialogOpen([&](QFileDialog& dialog) {
            auto* box = dialog.findChild<QDialogButtonBox*>();
            // The button is found by its role, since its text is what is being tested. The "&"
            // that marks a keyboard shortcut is taken out before comparing.
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == QDialogButtonBox::RejectRole)
                    cancel = button->text().remove(u'&').toStdWString();
            dialog.reject();
        });
        EXPECT_FALSE(GetOpenFileName(Hwnd(), L"krd File (*.krd)|*.krd|", L".krd"));
        EXPECT_EQ(cancel, c.cancel);
    }
    // The language index is shared by the whole program, so it is put back for whatever runs next.
    zv::SetLanguageIndex(2);
    frame_->UpdateLanguageText();
}

// The system's close (SIGTERM at a logout, SIGINT from a terminal) saves as the close button does, without
// its question, and leaves the loop.
TEST_F(MainFrameTest, TermAndInterruptSignalsSaveTheCloseKeysWithoutAsking) {
    // One call serves both cases: the pipe and the watch on it stay in place from one signal to
    // the next.
    EndSessionOnSignals();
    SetSessionEnd([this] { frame_->EndSession(); });
    const struct {
        int signal;
        int voice;
        const wchar_t* equalize;
    } cases[] = {{SIGTERM, 18, L"6.00,0.0,0.0,8.0,5.6,5.6,5.6,3.2,0.0,0.0,0.0"}, {SIGINT, 0, L""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        // Here Voice and Equalize already have lines, in the reverse of the order the close test
        // sees. They keep their places and only the values change: with SIGTERM, Voice=40 becomes
        // Voice=18. The missing keys follow.
        WriteConfig(L"[CONFIG]\r\nVoice=40\r\nEqualize=1,0,0\r\n");
        g_SysTemInfo.nVoice = c.voice;
        g_SysTemInfo.strEqualize = c.equalize;
        g_SysTemInfo.bMediaInfo = 1;
        g_SysTemInfo.strMBackupPath.clear();
        g_SysTemInfo.nSearchTimeType = g_SysTemInfo.nBeforeTime = g_SysTemInfo.nAfterTime = 0;
        g_SysTemInfo.bBackUpConvCompType = g_SysTemInfo.backUpCompType = 0;
        Page().GetPlayWndDlg().State().m_sStartTime = 5;
        // The signal is raised from inside the loop. The handler has written its byte by the time
        // raise returns, but the saving happens later, when the loop sees the pipe.
        Later(100, [&] { ::raise(c.signal); });
        Later(5000, [] { PostQuitMessage(99); });  // a safety net: a question would hold the loop
        EXPECT_EQ(RunMessageLoop(), 0);
        EXPECT_EQ(Page().GetPlayWndDlg().State().m_sStartTime, 0u);
        EXPECT_EQ(ReadBytes(ConfigPath()),
                  Utf16File(L"[CONFIG]\r\nVoice=" + std::to_wstring(c.voice) + L"\r\nEqualize=" + c.equalize +
                            L"\r\nMEDIAINFO=1\r\nSEARCHTIMETYPE=0\r\nBEFORETIME=0\r\nAFTERTIME=0\r\n"
                            L"BKENABLECONVERT=0\r\nBKECONVERTTYPE=0\r\n"));
    }
    // The callback captures this test object, so it must be removed before the fixture is
    // destroyed. The default actions then let Ctrl+C end the test program again.
    SetSessionEnd(nullptr);
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
}

TEST_F(ShellWindowTest, CustomLogoShowsInTitleAndAbout) {
    // The logo is looked for under this name in the program folder, and it has to be there before
    // the frame is created. A picture from the skins serves as its content.
    const std::filesystem::path logo = folder_ / "custom.png";
    std::filesystem::copy(
        std::filesystem::path(WStringToString(ZV_PROGRAM_SKINS)) / "UI/MessageDialog/BK.png", logo);
    CZVMainFrmDlg frame;
    frame.CreateAndShow(true, SW_SHOW, 0, nullptr);
    CControlUI* title = frame.GetPaintManager()->FindControl(L"MainFrm_Label_Title");
    // The picture is set some time after the window is shown, so the test waits for it instead of
    // reading it at once.
    ASSERT_TRUE(zv::test::PumpUntil([&] { return !title->GetBkImage().empty(); }));
    EXPECT_EQ(title->GetBkImage(), StringToWString(logo.string()));
    // The logo takes the place of the title's text and does not stand beside it.
    EXPECT_EQ(title->GetText(), L"");
    CZVAbout about;
    about.CreateAndShow(true, SW_SHOW, 0, nullptr);
    CControlUI* picture = about.GetPaintManager()->FindControl(L"AboutPng");
    ASSERT_TRUE(zv::test::PumpUntil([&] { return !picture->GetBkImage().empty(); }));
    EXPECT_EQ(picture->GetBkImage(), StringToWString(logo.string()));
    DestroyWindow(about.GetHWND());
    DestroyWindow(frame.GetHWND());
    PumpMessages();
}

}  // namespace
}  // namespace zv::shell::test
