// The play grid in a window, without playing: how it is built, its layouts, maximising, selection and the
// borders it paints, clicks and drops on the play windows, and its idle look after a stop.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/win/window_qt.h"
#include "player/base/core/language_text.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/play/ui/play_wnd_dlg.h"
#include "player/play/ui/tests/program_windows.h"
#include "player/shell/ui/custom_messages.h"
#include "testing/pump_until.h"

namespace {

using namespace zv::win;

// The page's window: the grid lies in it and it keeps the paths the play windows hand it.
class PageWindow : public WindowImplBase {
public:
    std::vector<std::wstring> opened;

    const wchar_t* GetWindowClassName() const override { return L"TestGridPage"; }
    // The transport row has just Play, Pause, the slider and the time label, so these tests also
    // run the grid with the other transport buttons missing.
    CDuiString GetSkinFile() override {
        return LR"(<Window size="800,600"><VerticalLayout>
            <Container name="GridHost"/>
            <HorizontalLayout height="30">
              <Button name="Driving_Btn_Play" width="40"/><Button name="Driving_Btn_Pause" width="40"/>
              <Slider name="Slider" min="0" max="100"/><Label name="Time" width="200"/>
            </HorizontalLayout></VerticalLayout></Window>)";
    }
    // Keeps WM_OPEN_RECORD_FILE for the test and passes other messages to the base. A message
    // without a path payload is answered too, but records nothing.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_OPEN_RECORD_FILE) {
            if (auto path = TakeMessagePayloadAs<std::wstring>()) opened.push_back(path->value);
            return 0;
        }
        return WindowImplBase::HandleMessage(message, wParam, lParam);
    }
};

class PlayGridTest : public ::testing::Test {
protected:
    // The page window comes first, because GridHost and the transport controls are looked up in
    // its skin. The grid's own skin must be loaded before its root can be added to the page.
    void SetUp() override {
        zv::play::test::UseProgramSkinsInEnglish();
        page.Create(nullptr, L"page", WS_POPUP, 0);
        SetWindowPos(page.GetHWND(), 0, 0, 800, 600);
        grid = std::make_unique<CPlayWndDlg>();
        // The null is the page's services, which these tests do without.
        grid->SetOwner(page.GetPaintManager(), nullptr);
        ASSERT_TRUE(grid->LoadSkinXml(L"VideoWnd.xml"));
        ASSERT_TRUE(static_cast<CContainerUI*>(Find(L"GridHost"))->Add(grid->GetRoot()));
        auto* root = static_cast<CContainerUI*>(page.GetPaintManager()->GetRoot());
        grid->SetPlayControlUI(PlayControlButtons::Find(root, L"Slider", L"Time"));
        grid->InitPlayWnd();
        page.ShowWindow(true, true);
        PumpMessages();
    }
    void TearDown() override {
        // The grid goes while the page window it was built into still exists.
        grid.reset();
        if (page.GetHWND()) DestroyWindow(page.GetHWND());
        PumpMessages();
    }

    CControlUI* Find(const std::wstring& name) { return page.GetPaintManager()->FindControl(name); }
    // The windows (1-16) whose containers show.
    std::set<int> Shown() {
        std::set<int> shown;
        for (int n = 1; n <= 16; ++n) {
            // Find is not checked for null here, so the skin must have all sixteen containers.
            if (Find(L"PLAYWND_" + std::to_wstring(n))->IsVisible()) shown.insert(n);
        }
        return shown;
    }
    // The colour of the left border of window n's container, as painted.
    QRgb BorderColour(int n) {
        // Lets pending paints run first, or the grab could show the old border.
        PumpMessages();
        const QImage image = WidgetFromHandle(page.GetHWND())->grab().toImage();
        const RECT rc = Find(L"PLAYWND_" + std::to_wstring(n))->GetPos();
        // Reads the leftmost column halfway down, clear of the corners. The mask drops the alpha
        // byte: 0xFF00FF00 becomes 0x00FF00.
        return image.pixel(rc.left, (rc.top + rc.bottom) / 2) & 0xFFFFFF;
    }

    PageWindow page;
    std::unique_ptr<CPlayWndDlg> grid;
};

TEST_F(PlayGridTest, BuildsSixteenNamedWindowsWithTheirPicturesAndInfoBars) {
    // The first and last slots stand for the range. Slots count from 0 but the container names
    // from 1: slot 15 has control id 1266 + 15 = 1281 and lies in PLAYWND_16.
    for (int slot : {0, 15}) {
        CPlayVideoWnd* window = grid->GetPlayVideoWnd(slot);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetControlId(), 1266 + slot);
        EXPECT_EQ(window->GetWindowName(), L"PLAYVIDEOWND" + std::to_wstring(slot));
        EXPECT_EQ(GetParent(window->GetHWND()), page.GetHWND());
        EXPECT_NE(GetNativeWindowId(window->GetHWND()), nullptr);
        EXPECT_EQ(grid->Core().Window(slot), &window->Worker());
    }
    for (const wchar_t* name : {L"VideoPicture_16", L"VideoPicture_Bt_16", L"PLAYTOOLWND_Resolving_16",
                                L"PLAYTOOLWND_VideoFormat_1", L"VideoPicture_Ver_1"})
        EXPECT_NE(Find(name), nullptr) << name;
    // The grid makes no control for a class name that is not its own.
    EXPECT_EQ(grid->CreateControl(L"Slider"), nullptr);
    // Every window shows its picture, and the grid starts with four windows, window 1 bordered green but
    // not yet selected.
    EXPECT_TRUE(Find(L"VideoPicture_Ver_5")->IsVisible());
    // The native video window stays hidden while the picture shows in its place.
    EXPECT_FALSE(IsWindowVisible(grid->GetPlayVideoWnd(0)->GetHWND()));
    EXPECT_EQ(Shown(), (std::set<int>{1, 2, 5, 6}));
    EXPECT_EQ(BorderColour(1), 0x00FF00u);
    EXPECT_EQ(BorderColour(2), 0x808080u);
    EXPECT_EQ(grid->GetSelectedIndex(), -1);
}

TEST_F(PlayGridTest, EachLayoutShowsItsWindowsAndAHiddenLayoutOnlyHides) {
    // Windows are numbered four to a row, and layout n shows the top left block of n + 1 rows and
    // columns. Layout 2 takes three from each of the first three rows: 1-3, 5-7 and 9-11. Layout 1
    // comes again at the end to check that shrinking from sixteen hides the rest.
    const struct {
        int layout;
        std::set<int> shown;
    } cases[] = {
        {0, {1}},
        {1, {1, 2, 5, 6}},
        {2, {1, 2, 3, 5, 6, 7, 9, 10, 11}},
        {3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {1, {1, 2, 5, 6}},
    };
    for (const auto& c : cases) {
        grid->SetPlayWndLayout(c.layout, true);
        EXPECT_EQ(Shown(), c.shown) << "layout " << c.layout;
        EXPECT_EQ(grid->GetPlayWndLayout(), c.layout);
    }
    grid->SetPlayWndLayout(3, false);  // hides nothing and shows nothing
    EXPECT_EQ(Shown(), (std::set<int>{1, 2, 5, 6}));
    grid->SetPlayWndLayout(3, true);
    grid->SetPlayWndLayout(0, false);  // hides rows 2-4 and windows 2-4 only
    EXPECT_EQ(Shown(), (std::set<int>{1}));
    // "0" marks a window that is not maximised; hiding a layout must not change that mark.
    EXPECT_TRUE(Find(L"PLAYWND_6")->GetUserData() == L"0");
}

TEST_F(PlayGridTest, ADoubleClickMaximisesAWindowAndASecondRestoresTheLayout) {
    grid->SetPlayWndLayout(3, true);
    // Slot 5 is window 6, which lies in row 2.
    CPlayVideoWnd* window6 = grid->GetPlayVideoWnd(5);
    SendMessage(window6->GetHWND(), WM_LBUTTONDBLCLK, 0, 0);
    EXPECT_EQ(Shown(), (std::set<int>{6}));
    // Row 2 must stay visible, since a hidden row would hide the maximised window with it.
    for (int row : {1, 3, 4}) EXPECT_FALSE(Find(L"PLAYWND_Parent" + std::to_wstring(row))->IsVisible());
    EXPECT_EQ(Find(L"PLAYWND_6")->GetUserData(), L"1");
    // The picture's double click goes through the page to the same toggle.
    grid->MaximizePlayWnd(Find(L"VideoPicture_6"));
    EXPECT_EQ(Shown().size(), 16u);
    EXPECT_EQ(Find(L"PLAYWND_6")->GetUserData(), L"0");

    // Restoring in layout 1 applies the layout again.
    grid->SetPlayWndLayout(1, true);
    // Window 5 is one of the four in this layout, so the restore must bring back four windows and
    // not sixteen.
    grid->MaximizePlayWnd(Find(L"VideoPicture_5"));
    EXPECT_EQ(Shown(), (std::set<int>{5}));
    grid->MaximizePlayWnd(Find(L"VideoPicture_5"));
    EXPECT_EQ(Shown(), (std::set<int>{1, 2, 5, 6}));
    // A name without a number names no window.
    grid->MaximizePlayWnd(Find(L"VideoPicture_Ver_5"));
    EXPECT_EQ(Shown(), (std::set<int>{1, 2, 5, 6}));
}

TEST_F(PlayGridTest, SelectingMovesTheGreenBorderTheSoundAndTheSnapshotWindow) {
    // Selects window 1 first, so that the next selection has a border and a selected flag to take
    // back.
    grid->SelectPlayWnd(1);
    grid->SelectPlayWndByName(Find(L"VideoPicture_6"));
    // Selection goes by window number but the index counts from 0, so window 6 gives 5.
    EXPECT_EQ(grid->GetSelectedIndex(), 5);
    EXPECT_EQ(grid->GetSnapWnd(), grid->GetPlayVideoWnd(5));
    EXPECT_EQ(grid->GetSelectedContainer(), Find(L"PLAYWND_6"));
    EXPECT_TRUE(grid->GetPlayVideoWnd(5)->Worker().IsSelected());
    EXPECT_FALSE(grid->GetPlayVideoWnd(0)->Worker().IsSelected());
    EXPECT_EQ(BorderColour(6), 0x00FF00u);
    EXPECT_EQ(BorderColour(1), 0x808080u);

    // A click on the playing window itself selects it too.
    SendMessage(grid->GetPlayVideoWnd(1)->GetHWND(), WM_LBUTTONDOWN, 0, 0);
    // The click went straight to the native window of slot 1, so window 2 takes over from window
    // 6.
    EXPECT_EQ(grid->GetSelectedIndex(), 1);
    EXPECT_EQ(BorderColour(2), 0x00FF00u);
    EXPECT_EQ(BorderColour(6), 0x808080u);
    EXPECT_TRUE(grid->GetPlayVideoWnd(1)->Worker().IsSelected());
    EXPECT_FALSE(grid->GetPlayVideoWnd(5)->Worker().IsSelected());
}

TEST_F(PlayGridTest, AStopOfAnIdleGridFindsItIdleAndReturnsToTheIdleLook) {
    // Sets a speed and shows Pause first; otherwise the idle look would already be there and the
    // stop would prove nothing.
    grid->State().m_sPlaySpeed = 2;
    grid->Buttons().ShowPlaying(true);
    EXPECT_TRUE(grid->StopAllPlay());
    // Speed 0 is normal speed, shown as X1.
    EXPECT_EQ(static_cast<CLabelUI*>(Find(L"Time"))->GetText(), L"00:00:00/00:00:00 X1");
    EXPECT_EQ(static_cast<CSliderUI*>(Find(L"Slider"))->GetValue(), 0);
    EXPECT_TRUE(Find(L"Driving_Btn_Play")->IsVisible());
    EXPECT_FALSE(Find(L"Driving_Btn_Pause")->IsVisible());
}

TEST_F(PlayGridTest, AFileDroppedOnAWindowGoesToThePageWithItsFullPath) {
    // The 300-letter name makes the path longer than the classic MAX_PATH of 260, so a fixed
    // buffer of that size would cut it. The file need not exist, because the page just notes the
    // path.
    const std::wstring path = L"/media/recorder/2026-12-17 drive/" + std::wstring(300, L'a') + L".krd";
    PostMessage(grid->GetPlayVideoWnd(4)->GetHWND(), WM_DROPFILES, 0, 0,
                MakePayload<std::vector<std::wstring>>(std::vector<std::wstring>{path, L"/other.krd"}));
    // The drop is posted, so the path arrives only once messages are pumped.
    ASSERT_TRUE(zv::test::PumpUntil([&] { return !page.opened.empty(); }));
    // Two files were dropped, and the first one alone is expected.
    EXPECT_EQ(page.opened, std::vector<std::wstring>{path});
}

}  // namespace
