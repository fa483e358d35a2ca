// The play windows' open-file pictures, info bars and right-button menu, and the texts of the grid and its
// transport bar in each language.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "player/base/core/language_text.h"
#include "player/base/core/text_convert.h"
#include "player/base/ui/tests/window_test_support.h"
#include "player/play/core/play_settings.h"
#include "player/play/ui/play_wnd_menu.h"
#include "player/play/ui/tests/grid_page_test_support.h"
#include "testing/pump_until.h"

namespace {

using namespace zv::win;
using zv::shell::test::ClickNamed;

// The language tests run the indices 0 to 4 through SetLanguageIndex, so a new language needs a
// higher count here to be covered.
constexpr int kLanguageCount = 5;

// The page's window with the whole transport bar; it keeps the notifications that reach it.
class TransportPage : public WindowImplBase {
public:
    // One entry per notification, in order of arrival, as "type:sender name". The list grows until
    // a test clears it.
    std::vector<std::wstring> notes;

    const wchar_t* GetWindowClassName() const override { return L"TestTransportPage"; }
    CDuiString GetSkinFile() override {
        std::wstring buttons;
        // These fourteen names are the ones the transport bar text test looks up. That test uses
        // what Find returns without a null check, so a role dropped here would crash it instead of
        // failing it.
        for (const wchar_t* role :
             {L"Pause", L"Play", L"Fast", L"Slow", L"Snap", L"Cut", L"OK", L"Cancel", L"Stop", L"Sound",
              L"SoundClose", L"FullScreen", L"VisibleTool", L"FrameStep"})
            buttons += std::wstring(L"<Button name=\"Driving_Btn_") + role + L"\" width=\"30\"/>";
        // The returned string is the layout itself and not the name of a skin file, so the page
        // needs no file of its own.
        return L"<Window size=\"800,600\"><VerticalLayout><Container name=\"GridHost\"/>"
               L"<HorizontalLayout height=\"30\"><Slider name=\"Slider\"/><Label name=\"Time\" "
               L"width=\"120\"/>" +
               buttons + L"</HorizontalLayout></VerticalLayout></Window>";
    }
    void Notify(TNotifyUI& msg) override {
        // A notification without a sender is kept as its type and a bare colon.
        notes.push_back(msg.sType + L":" + (msg.pSender ? msg.pSender->GetName() : L""));
        WindowImplBase::Notify(msg);
    }
};

// Each test sets the settings it needs, calls Build, and then works on the grid through the page's
// control names. The language text test needs no window and skips Build.
class PlayWndInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        zv::play::test::UseProgramSkinsAndTexts(2);
        // The provider copies the settings at each call. A test can therefore change the member
        // halfway, and the grid sees the change the next time it asks, but not in a copy it
        // already holds.
        zv::play::SetPlaySettingsProvider([this] { return std::make_shared<const PlaySettings>(settings); });
    }
    void TearDown() override {
        // The grid goes first, while the page window it was built into still exists.
        grid.reset();
        if (page.GetHWND()) DestroyWindow(page.GetHWND());
        // Messages left over from the closing are handled here, while the page object is still
        // alive.
        PumpMessages();
        // The provider holds a pointer to this fixture, so it must not outlast the test.
        zv::play::SetPlaySettingsProvider(nullptr);
    }
    // The grid built into the page as the settings stand.
    void Build() {
        // Settings that count from the start have to be set before this call. A failed assertion
        // in here leaves this function alone, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        page.Create(nullptr, L"page", WS_POPUP, 0);
        SetWindowPos(page.GetHWND(), 0, 0, 800, 600);
        grid = std::make_unique<CPlayWndDlg>();
        ASSERT_NO_FATAL_FAILURE(zv::play::test::BuildGridInto(page, *grid));
        page.ShowWindow(true, true);
        PumpMessages();
    }

    // Searches the whole page, transport bar included, and gives null for an unknown name.
    CControlUI* Find(const std::wstring& name) { return page.GetPaintManager()->FindControl(name); }
    std::wstring Text(const std::wstring& name) { return Find(name)->GetText(); }
    // Every control of the grid named name.
    std::vector<CControlUI*> AllNamed(const std::wstring& name) {
        // FindControl yields a single control, but the parts of one picture share a name, so the
        // whole tree is walked.
        std::vector<CControlUI*> found;
        grid->GetRoot()->ForEach([&](CControlUI* control) {
            if (control->GetName() == name) found.push_back(control);
        });
        return found;
    }
    // The window number counts from 1, unlike the zero-based slots of GetPlayVideoWnd. The texts
    // are resolution, audio, frame rate and video format, in that order.
    static PlayMediaInfo Info(int window) {
        return PlayMediaInfo{L"1920x1080", L"AAC", L"25", L"H.264", window};
    }

    PlaySettings settings;
    TransportPage page;
    std::unique_ptr<CPlayWndDlg> grid;
};

TEST_F(PlayWndInfoTest, WindowSevensPictureCarriesItsNumberAndAnyPartOfItSelectsWindowSeven) {
    ASSERT_NO_FATAL_FAILURE(Build());
    const std::vector<CControlUI*> areas = AllNamed(L"VideoPicture_7");
    ASSERT_EQ(areas.size(), 4u);
    EXPECT_EQ(AllNamed(L"VideoPicture_Bt_7").size(), 1u);
    // No control may keep the bare name without a window number.
    EXPECT_TRUE(AllNamed(L"VideoPicture_Bt").empty());
    EXPECT_TRUE(AllNamed(L"VideoPicture_1").size() == 4u);
    for (CControlUI* area : areas) {
        EXPECT_EQ(area->GetUserData(), L"videopicture");
        // Selecting another window first proves that each area moves the selection by itself.
        // Window 7 then has the index 6.
        grid->SelectPlayWnd(1);
        grid->SelectPlayWndByName(area);
        EXPECT_EQ(grid->GetSelectedIndex(), 6);
        EXPECT_EQ(grid->GetSelectedContainer(), Find(L"PLAYWND_7"));
    }
}

TEST_F(PlayWndInfoTest, TheFrameRateShowsFromTheStartOnlyWhenTheSettingAsksAndFollowsTheSettingsDialog) {
    for (bool showFrameRate : {false, true}) {
        SCOPED_TRACE(showFrameRate);
        settings.showFrameRate = showFrameRate;
        // The starting state is under test, so each setting gets a newly built grid, taken down in
        // the same order as in TearDown.
        grid.reset();
        if (page.GetHWND()) DestroyWindow(page.GetHWND());
        ASSERT_NO_FATAL_FAILURE(Build());
        // Every bar shows, as while all sixteen windows play.
        grid->SetPlayWndLayout(3, true);
        // A label inside a hidden bar counts as hidden itself, so the bars must show before the
        // labels' own state can be read.
        for (int n = 1; n <= 16; ++n) Find(L"PLAYTOOLWND_" + std::to_wstring(n))->SetVisible(true);
        for (int n = 1; n <= 16; ++n) {
            const std::wstring number = std::to_wstring(n);
            ASSERT_NE(Find(L"PLAYTOOLWND_Frame_" + number), nullptr) << n;
            EXPECT_EQ(Find(L"PLAYTOOLWND_Frame_" + number)->IsVisible(), showFrameRate) << n;
            EXPECT_TRUE(Find(L"PLAYTOOLWND_Resolving_" + number)->IsVisible()) << n;
        }
        // The running grid must follow too, so it is switched to the opposite of what it was built
        // with.
        grid->ShowFrameRateLabel(!showFrameRate);
        for (int n : {1, 16})
            EXPECT_EQ(Find(L"PLAYTOOLWND_Frame_" + std::to_wstring(n))->IsVisible(), !showFrameRate);
    }
}

TEST_F(PlayWndInfoTest, AMediaInformationRecordChangesOnlyTheBarOfItsWindow) {
    ASSERT_NO_FATAL_FAILURE(Build());
    grid->ShowMediaInfo(Info(3));
    EXPECT_EQ(Text(L"PLAYTOOLWND_Resolving_3"), L"Resolution:1920x1080");
    EXPECT_EQ(Text(L"PLAYTOOLWND_Audio_3"), L"Audio:AAC");
    EXPECT_EQ(Text(L"PLAYTOOLWND_Frame_3"), L"Frame rate:25");
    EXPECT_EQ(Text(L"PLAYTOOLWND_VideoFormat_3"), L"Video:H.264");
    // Windows out of range reach no bar.
    grid->ShowMediaInfo(Info(0));
    // 0 and 17 lie just outside the valid 1 to 16. If they were clamped, bars 1 and 16 would get
    // text and the loop below would fail.
    grid->ShowMediaInfo(Info(17));
    for (int n = 1; n <= 16; ++n) {
        if (n == 3) continue;
        for (const wchar_t* label : {L"PLAYTOOLWND_Resolving_", L"PLAYTOOLWND_Audio_", L"PLAYTOOLWND_Frame_",
                                     L"PLAYTOOLWND_VideoFormat_"})
            EXPECT_EQ(Text(label + std::to_wstring(n)), L"") << n;
    }
}

TEST_F(PlayWndInfoTest, ALanguageSwitchKeepsWhatTheBarShowsBehindTheNewTexts) {
    zv::SetLanguageIndex(0);
    ASSERT_NO_FATAL_FAILURE(Build());
    grid->ShowMediaInfo(Info(1));
    const std::wstring chinese = Text(L"PLAYTOOLWND_Resolving_1");
    EXPECT_EQ(chinese, GetLangString(L"Record_Tool_Resolving") + L"1920x1080");
    // A label the bar never filled has no ":" and keeps its text.
    static_cast<CLabelUI*>(Find(L"PLAYTOOLWND_Audio_2"))->SetText(L"no colon");

    zv::SetLanguageIndex(2);
    // The label before the colon is replaced and the value behind it stays, so the bar needs no
    // new media record: the Chinese label gives way to "Resolution:" and "1920x1080" remains.
    grid->SetControlText();
    EXPECT_EQ(Text(L"PLAYTOOLWND_Resolving_1"), L"Resolution:1920x1080");
    EXPECT_EQ(Text(L"PLAYTOOLWND_Audio_1"), L"Audio:AAC");
    EXPECT_EQ(Text(L"PLAYTOOLWND_Frame_1"), L"Frame rate:25");
    EXPECT_EQ(Text(L"PLAYTOOLWND_VideoFormat_1"), L"Video:H.264");
    EXPECT_EQ(Text(L"PLAYTOOLWND_Audio_2"), L"no colon");

    // Going back must give exactly the first text, with nothing lost or doubled by the two
    // switches.
    zv::SetLanguageIndex(0);
    grid->SetControlText();
    EXPECT_EQ(Text(L"PLAYTOOLWND_Resolving_1"), chinese);
}

// Each info bar text ends with an ASCII colon in every language: the bar finds its value behind it.
TEST_F(PlayWndInfoTest, EveryLanguageEndsTheInfoBarTextsWithAnAsciiColon) {
    for (unsigned language = 0; language < kLanguageCount; ++language) {
        zv::SetLanguageIndex(language);
        for (const wchar_t* key : {L"Record_Tool_Resolving", L"Record_Tool_Audio", L"Record_Tool_Frame",
                                   L"Record_Tool_VideoFormat"}) {
            const std::wstring text = GetLangString(key);
            // A text equal to its key is taken to mean that the language lacks the entry.
            EXPECT_NE(text, key) << language;
            ASSERT_FALSE(text.empty());
            EXPECT_EQ(text.back(), L':') << language << " " << WStringToString(key);
            // The first colon must also be the last character. A text such as "A:B:" ends
            // correctly but fails here, with its first colon at 1 and its last at 3.
            EXPECT_EQ(text.find(L':'), text.size() - 1) << language << " " << WStringToString(key);
        }
    }
}

TEST_F(PlayWndInfoTest, TheTransportBarGetsItsTextsInEveryLanguage) {
    ASSERT_NO_FATAL_FAILURE(Build());
    const struct {
        const wchar_t* button;
        const wchar_t* key;
        // True when the text belongs in the tooltip, false when it is the button's caption.
        bool toolTip;
    } cases[] = {
        {L"Pause", L"PlayBack_ToolTip_Pause", true},
        {L"Play", L"PlayBack_ToolTip_Play", true},
        {L"Fast", L"PlayBack_ToolTip_Fast", true},
        {L"Slow", L"PlayBack_ToolTip_Slow", true},
        {L"Snap", L"PlayBack_ToolTip_Snap", true},
        {L"Cut", L"PlayBack_ToolTip_Cut", true},
        {L"Stop", L"PlayBack_ToolTip_Stop", true},
        {L"Sound", L"PlayBack_ToolTip_Sound", true},
        {L"SoundClose", L"PlayBack_ToolTip_SoundClose", true},
        {L"FullScreen", L"PlayBack_ToolTip_FullScreen", true},
        {L"VisibleTool", L"PlayBack_ToolTip_CloseTool", true},
        {L"FrameStep", L"Driving_Btn_FrameStep", true},
        {L"OK", L"Main_Btn_OK", false},
        {L"Cancel", L"Main_Btn_Cancel", false},
    };
    for (unsigned language = 0; language < kLanguageCount; ++language) {
        zv::SetLanguageIndex(language);
        grid->SetControlText();
        for (const auto& c : cases) {
            SCOPED_TRACE(WStringToString(c.button) + " in language " + std::to_string(language));
            CControlUI* button = Find(std::wstring(L"Driving_Btn_") + c.button);
            const std::wstring text = GetLangString(c.key);
            EXPECT_NE(text, c.key);  // the language has the key
            EXPECT_EQ(c.toolTip ? button->GetToolTip() : button->GetText(), text);
        }
    }
}

TEST_F(PlayWndInfoTest, TheTextsShowOrHideTheInfoBarsAsTheMediaInfoSettingSays) {
    ASSERT_NO_FATAL_FAILURE(Build());
    // The third round checks that the bars can be turned off again after having been on.
    for (bool mediaInfo : {false, true, false}) {
        settings.mediaInfo = mediaInfo;
        grid->SetControlText();
        for (int slot : {0, 15}) EXPECT_EQ(grid->GetPlayVideoWnd(slot)->Worker().ShowsToolWnd(), mediaInfo);
        // A window that plays shows its bar at once; an idle one keeps it hidden behind its picture.
        grid->ShowVideoPicture(2, false);
        // Slot 1 is window 2, the same window whose picture was just hidden.
        grid->GetPlayVideoWnd(1)->SetShowToolWnd(mediaInfo);
        EXPECT_EQ(Find(L"PLAYTOOLWND_2")->IsVisible(), mediaInfo);
        grid->ShowVideoPicture(2, true);
        // With the picture back, the bar stays hidden even in the round where the setting is on.
        EXPECT_FALSE(Find(L"PLAYTOOLWND_2")->IsVisible());
    }
}

TEST_F(PlayWndInfoTest, ARightClickOnAPlayWindowOpensTheMenuWhereTheClickWas) {
    ASSERT_NO_FATAL_FAILURE(Build());
    // WM_CONTEXTMENU carries screen coordinates, so the menu's top left corner can be compared
    // with them directly, wherever the play window lies.
    SendMessage(grid->GetPlayVideoWnd(4)->GetHWND(), WM_CONTEXTMENU, 0, MakeLParam(200, 150));
    const HWND menu = FindWindow(L"DuiToolWindow", nullptr);
    ASSERT_NE(menu, nullptr);
    RECT rc{};
    GetWindowRect(menu, &rc);
    EXPECT_EQ(rc.left, 200);
    EXPECT_EQ(rc.top, 150);
    SendMessage(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    // The menu may close only after further messages, so the test waits for it. A menu left open
    // could be found by a later search for its window class.
    EXPECT_TRUE(zv::test::PumpUntil([&] { return !IsWindow(menu); }));
}

TEST_F(PlayWndInfoTest, TheMenuShowsItsTextsAndHandsTheChosenItemToTheGridsRootContainer) {
    ASSERT_NO_FATAL_FAILURE(Build());
    for (const char* item : {"PlayWnd_Menu_CloseInfo", "PlayWnd_Menu_OpenInfo"}) {
        SCOPED_TRACE(item);
        auto* menu = new CPlayWndMenu;
        menu->ShowToolWindow(grid->GetRoot(), L"PlayWndMenu.xml", POINT{100, 100});
        // The handle is kept apart because the wait after the click asks about the window alone
        // and no longer touches the menu object.
        const HWND hwnd = menu->GetHWND();
        ASSERT_TRUE(IsWindow(hwnd));
        CPaintManagerUI* manager = menu->GetPaintManager();
        EXPECT_EQ(manager->FindControl(L"PlayWnd_Label_CloseInfo")->GetText(), L"Hide media info");
        EXPECT_EQ(manager->FindControl(L"PlayWnd_Label_OpenInfo")->GetText(), L"Show media info");
        // Earlier notifications are dropped, so the count below covers this click alone.
        page.notes.clear();
        ASSERT_TRUE(ClickNamed(hwnd, item));
        ASSERT_TRUE(zv::test::PumpUntil([&] { return !IsWindow(hwnd); }));
        // The item's name arrives as the notification type, and the sender is the grid's root, not
        // the clicked control. A count of exactly one also rules out a second delivery.
        const std::wstring note = StringToWString(item) + L":" + grid->GetRoot()->GetName();
        EXPECT_EQ(std::count(page.notes.begin(), page.notes.end(), note), 1);
    }
}

}  // namespace
