// The play area's transport bar on the grid: the clicks it dispatches, the sound settings with their buttons
// and dialogs, snapshots, the open-file flow on the real file dialog and the cut buttons. On the X server,
// from which the snapshots read the windows back.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/win/tests/file_dialog_driver.h"
#include "platform/win/window_qt.h"
#include "player/base/core/language_text.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/base/ui/tests/window_test_support.h"
#include "player/play/core/equalizer_presets.h"
#include "player/play/core/play_window_worker.h"
#include "player/play/core/tests/play_test_support.h"
#include "player/play/ui/play_wnd_dlg.h"
#include "player/play/ui/tests/program_windows.h"
#include "player/shell/core/system_config.h"
#include "testing/pump_until.h"

namespace {

using namespace zv::win;
using zv::shell::test::ClickNamed;
using zv::shell::test::Later;

constexpr const wchar_t* kTransportButtons[] = {
    L"Pause",  L"Play", L"Fast",  L"Slow",       L"Snap",       L"Cut",         L"OK",
    L"Cancel", L"Stop", L"Sound", L"SoundClose", L"FullScreen", L"VisibleTool", L"FrameStep"};

// The page's window with the grid above a transport row.
class PageWindow : public WindowImplBase {
public:
    const wchar_t* GetWindowClassName() const override { return L"TestTransportPage"; }
    CDuiString GetSkinFile() override {
        std::wstring row;
        for (const wchar_t* role : kTransportButtons)
            row += L"<Button name=\"Driving_Btn_" + std::wstring(role) + L"\" width=\"40\"/>";
        return L"<Window size=\"1000,700\"><VerticalLayout><Container name=\"GridHost\"/>"
               L"<HorizontalLayout height=\"30\">" +
               row +
               L"<Slider name=\"Slider\" min=\"0\" max=\"100\"/><Label name=\"Time\" width=\"200\"/>"
               L"</HorizontalLayout></VerticalLayout></Window>";
    }
};

// The page's services: it notes the timeline's selection mode and the files it is asked to play, with the
// grid's speed at that moment (a stop resets it).
class FakePage final : public DrivingRecordServices {
public:
    std::vector<bool> selectModes;
    std::vector<std::wstring> played;
    const SharedPlayState* state = nullptr;
    bool stoppedBeforePlay = false;

    void ShowMediaAttachInfo(const std::wstring&, const uint8_t*) override {}
    int PostNeedVideoPassword(int) override { return 0; }
    void GetEventTextByTime(int, char*, int, int*) override {}
    void ClearMapHistoryLine() override {}
    void ClearAttachRecords() override {}
    void SetTimelineSelectMode(bool on) override { selectModes.push_back(on); }
    void PlayOneRecordFile(std::wstring path) override {
        played.push_back(std::move(path));
        stoppedBeforePlay = state && state->m_sPlaySpeed == 0;
    }
};

// A calendar with 5 March 2024 chosen and a marked range on a timeline without rows.
class FakeTimeline final : public PlayTimelineServices {
public:
    int searches = 0;

    void LoadSingleFileToTimeline(const std::wstring&, uint32_t, uint32_t, int) override {}
    void ClearTimeline() override {}
    void GetCalendarSelectDate(int& year, int& month, int& day) override {
        year = 2024;
        month = 3;
        day = 5;
    }
    void GetTimelineSelectTime(uint32_t& start, uint32_t& end) override {
        start = 1709600000;
        end = 1709603600;
    }
    int GetTimelineChannelCount() override { return 0; }
    bool SearchCutRecordInfo(const CutRequest&) override { return ++searches, false; }
};

// A window of the cut that closes itself with a fixed answer as soon as it runs.
class AnsweringWindow : public CDuiDlg {
public:
    explicit AnsweringWindow(int answer) : answer_(answer) {}
    const wchar_t* GetWindowClassName() const override { return L"TestCutWindow"; }
    CDuiString GetSkinFile() override { return LR"(<Window size="300,200"><VerticalLayout/></Window>)"; }
    void InitWindow() override {
        Later(0, [this] { Close(answer_); });
    }

private:
    int answer_;
};

class FakeCutDialogs final : public CutDialogFactory {
public:
    int answer = 0;
    std::vector<std::vector<uint32_t>> dialogs;  // channels, start, end of each cut dialog

    std::unique_ptr<CDuiDlg> MakeCutDialog(CPlayWndDlg&, int channels, uint32_t start,
                                           uint32_t end) override {
        dialogs.push_back({static_cast<uint32_t>(channels), start, end});
        return std::make_unique<AnsweringWindow>(answer);
    }
    std::unique_ptr<CDuiDlg> MakeCutProgress(CPlayWndDlg&, int, int) override {
        return std::make_unique<AnsweringWindow>(1);
    }
};

// The local second 2024-03-05 07:08:09, as the snapshots' clock.
std::tm SnapSecond() {
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 7;
    local.tm_min = 8;
    local.tm_sec = 9;
    return local;
}

class PlayTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        zv::play::test::UseProgramSkinsInEnglish();
        ASSERT_TRUE(temp.isValid());
        zv::SetConfigFile(Temp("SysTemConfig.ini"));
        g_SysTemInfo = SystemConfigInfo{};
    }
    void TearDown() override {
        Close();
        zv::SetConfigFile(L"");
    }
    void Close() {
        grid.reset();
        if (page.GetHWND()) DestroyWindow(page.GetHWND());
        PumpMessages();
    }

    // The settings file's [CONFIG] lines, then the grid over the page's transport row.
    void Build(const std::string& config = {}) {
        std::ofstream(WStringToString(Temp("SysTemConfig.ini"))) << "[CONFIG]\n" << config;
        page.Create(nullptr, L"page", WS_POPUP, 0);
        SetWindowPos(page.GetHWND(), 0, 0, 1000, 700);
        grid = std::make_unique<CPlayWndDlg>();
        grid->SetOwner(page.GetPaintManager(), &services);
        grid->SetMessageOwner(&page);
        services.state = &grid->State();
        ASSERT_TRUE(grid->LoadSkinXml(L"VideoWnd.xml"));
        ASSERT_TRUE(static_cast<CContainerUI*>(Find(L"GridHost"))->Add(grid->GetRoot()));
        grid->SetPlayControlUI(PlayControlButtons::Find(
            static_cast<CContainerUI*>(page.GetPaintManager()->GetRoot()), L"Slider", L"Time"));
        grid->InitPlayWnd();
        page.ShowWindow(true, true);
        PumpMessages();
    }

    std::wstring Temp(const char* name) const { return StringToWString(temp.filePath(name).toStdString()); }
    // Snapshots go to the folder in the format at the fixed second; window 1, selected, shows its empty
    // picture.
    void SnapWindowOneInto(const std::wstring& folder, int format) {
        g_SysTemInfo.strSnapPath = folder;
        g_SysTemInfo.nSnapPicFormat = format;
        grid->SetSnapClock(&SnapSecond);
        grid->SelectPlayWnd(1);
        grid->ShowVideoPicture(1, false);
        PumpMessages();
    }
    CControlUI* Find(const std::wstring& name) { return page.GetPaintManager()->FindControl(name); }
    bool Shown(const wchar_t* role) { return Find(std::wstring(L"Driving_Btn_") + role)->IsVisible(); }
    // The transport bar as the operator sees it: the buttons shown.
    std::map<std::wstring, bool> ShownButtons() {
        std::map<std::wstring, bool> shown;
        for (const wchar_t* role : kTransportButtons) shown[role] = Shown(role);
        return shown;
    }
    void Click(const std::wstring& name) {
        TNotifyUI msg;
        msg.sType = L"click";
        msg.pSender = Find(name);
        ASSERT_NE(msg.pSender, nullptr) << WStringToString(name);
        grid->Notify(msg);
    }
    // The windows open under the title.
    static int CountWindows(const wchar_t* title) {
        int count = 0;
        for (QWidget* widget : QApplication::allWidgets())
            count +=
                widget->isWindow() && widget->isVisible() && widget->windowTitle().toStdWString() == title;
        return count;
    }

    QTemporaryDir temp;
    PageWindow page;
    FakePage services;
    std::unique_ptr<CPlayWndDlg> grid;
};

TEST_F(PlayTransportTest, ClicksReachTheirActionsAndOtherSendersChangeNothing) {
    Build("Voice=40\n");
    EXPECT_FALSE(Shown(L"Pause"));
    EXPECT_FALSE(Shown(L"OK"));
    EXPECT_FALSE(Shown(L"Cancel"));
    EXPECT_FALSE(Shown(L"SoundClose"));
    EXPECT_TRUE(Shown(L"Sound"));

    const struct {
        const wchar_t* sender;
        const wchar_t* type;
        int speedBefore;
        int speedAfter;
    } cases[] = {
        {L"Driving_Btn_Fast", L"click", 0, 1},
        {L"Driving_Btn_Fast", L"click", 6, 0},
        {L"Driving_Btn_Slow", L"click", 0, -1},
        {L"Driving_Btn_Slow", L"click", 3, 0},
        {L"Driving_Btn_Stop", L"click", 4, 0},
        {L"Driving_Btn_Fast", L"dbclick", 2, 2},  // only clicks act
        {L"Driving_Btn_VisibleTool", L"click", 2, 2},
        {L"Driving_Btn_FullScreen", L"click", 2, 2},
        {L"Slider", L"click", 2, 2},
    };
    for (const auto& c : cases) {
        grid->State().m_sPlaySpeed = c.speedBefore;
        const auto before = ShownButtons();
        TNotifyUI msg;
        msg.sType = c.type;
        msg.pSender = Find(c.sender);
        grid->Notify(msg);
        EXPECT_EQ(grid->State().m_sPlaySpeed, c.speedAfter) << WStringToString(c.sender);
        EXPECT_EQ(ShownButtons(), before) << WStringToString(c.sender);
        EXPECT_EQ(CountWindows(L"VoiceDlg"), 0);
        EXPECT_TRUE(services.selectModes.empty() || !services.selectModes.back());
    }
    EXPECT_EQ(static_cast<CLabelUI*>(Find(L"Time"))->GetText(), L"00:00:00/00:00:00 X1");
}

TEST_F(PlayTransportTest, TheVolumeSwapsTheSoundButtonsAndTheMuteOfEveryWindow) {
    const struct {
        const char* config;
        int volume;
        bool muted;
    } starts[] = {
        {"", 0, true},  // without "Voice" the grid starts muted
        {"Voice=0\n", 0, true},
        {"Voice=55\n", 55, false},
    };
    for (const auto& start : starts) {
        Build(start.config);
        EXPECT_EQ(grid->State().m_sVolume, start.volume) << start.config;
        EXPECT_EQ(grid->State().m_sAllMute, start.muted) << start.config;
        EXPECT_EQ(Shown(L"SoundClose"), start.muted) << start.config;
        EXPECT_EQ(Shown(L"Sound"), !start.muted) << start.config;
        Close();
    }

    Build("Voice=30\n");
    // The volume dialog opens from the sound button; its moves reach every window.
    Click(L"Driving_Btn_Sound");
    EXPECT_EQ(CountWindows(L"VoiceDlg"), 1);
    for (int volume : {0, 30}) {
        grid->ApplyVoiceSetting(volume);
        EXPECT_EQ(grid->State().m_sVolume, volume);
        EXPECT_EQ(g_SysTemInfo.nVoice, volume);
        EXPECT_EQ(grid->State().m_sAllMute, volume == 0);
        EXPECT_EQ(Shown(L"SoundClose"), volume == 0);
        EXPECT_EQ(Shown(L"Sound"), volume != 0);
    }
    // A second press opens no second dialog, from either button.
    Click(L"Driving_Btn_Sound");
    Click(L"Driving_Btn_SoundClose");
    EXPECT_EQ(CountWindows(L"VoiceDlg"), 1);
}

TEST_F(PlayTransportTest, TheEqualizerSettingIsReadAndTheDialogOffLeavesThePreset) {
    Build("Voice=20\nEqualize=6.00,0.0,0.0,8.0,5.6,5.6,5.6,3.2,0.0,0.0,0.0\n");
    EqualizerPreset preset{};
    ASSERT_TRUE(grid->State().GetEqualizer(&preset));
    EXPECT_FLOAT_EQ(preset.f_preamp, 6.0f);
    EXPECT_FLOAT_EQ(preset.f_amp[2], 8.0f);

    grid->showEqualizeDlg();
    grid->showEqualizeDlg();
    EXPECT_EQ(CountWindows(L"EQUALIZEDLG"), 1);
    const HWND dialog = FindWindow(nullptr, L"EQUALIZEDLG");
    ASSERT_NE(dialog, nullptr);
    PumpMessages();
    // Off: the text is emptied and the preset stays as it was.
    ASSERT_TRUE(ClickNamed(dialog, "EqzSetting_EnableCombo"));
    EqualizerPreset after{};
    EXPECT_FALSE(grid->State().GetEqualizer(&after));
    EXPECT_EQ(g_SysTemInfo.strEqualize, L"");
    EXPECT_FLOAT_EQ(after.f_preamp, preset.f_preamp);
    for (int band = 0; band < kEqualizerBands; ++band) EXPECT_FLOAT_EQ(after.f_amp[band], preset.f_amp[band]);
    // On again: the text comes back as it was read.
    ASSERT_TRUE(ClickNamed(dialog, "EqzSetting_EnableCombo"));
    EXPECT_TRUE(grid->State().GetEqualizer(&after));
    EXPECT_EQ(g_SysTemInfo.strEqualize, L"6.00,0.0,0.0,8.0,5.6,5.6,5.6,3.2,0.0,0.0,0.0");
}

TEST_F(PlayTransportTest, WithoutAnEqualizeTextTheEqualizerIsOffOnTheFlatPreset) {
    Build("Voice=20\n");
    EqualizerPreset preset{};
    EXPECT_FALSE(grid->State().GetEqualizer(&preset));
    EXPECT_FLOAT_EQ(preset.f_preamp, 12.0f);
    for (float gain : preset.f_amp) EXPECT_EQ(gain, 0.0f);
}

TEST_F(PlayTransportTest, SnapshotsAreNamedByTheLocalSecondAndNeverOverwriteEachOther) {
    Build();
    const std::wstring folder = Temp("snaps");
    std::filesystem::create_directory(WStringToString(folder));
    g_SysTemInfo.strSnapPath = folder;
    g_SysTemInfo.nSnapPicFormat = 1;
    grid->SetSnapClock(&SnapSecond);
    EXPECT_EQ(grid->SnapSelectedWnd(), -1);  // no window selected yet
    grid->SelectPlayWnd(1);
    grid->ShowVideoPicture(1, false);
    PumpMessages();
    ASSERT_EQ(grid->SnapSelectedWnd(), 0);
    ASSERT_EQ(grid->SnapSelectedWnd(), 0);
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(WStringToString(folder)))
        files.insert(entry.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"20240305070809.png", "20240305070809_1.png"}));

    g_SysTemInfo.strSnapPath.clear();
    EXPECT_EQ(grid->SnapSelectedWnd(), -1);
}

// A link named like the next snapshot, pointing out of the folder, is never written through: the snapshot
// takes the next free name in the folder and the link's target stays as it was.
TEST_F(PlayTransportTest, ASnapshotNeverWritesThroughALinkNamedLikeIt) {
    Build();
    const std::wstring folder = Temp("linked-snaps");
    const std::string narrow = WStringToString(folder);
    std::filesystem::create_directory(narrow);
    const std::string target = WStringToString(Temp("outside-target.png"));
    std::filesystem::remove(target);
    std::filesystem::create_symlink(target, narrow + "/20240305070809.png");  // dangling
    SnapWindowOneInto(folder, 1);
    ASSERT_EQ(grid->SnapSelectedWnd(), 0);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(std::filesystem::is_symlink(narrow + "/20240305070809.png"));
    EXPECT_GT(std::filesystem::file_size(narrow + "/20240305070809_1.png"), 0u);
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(narrow))
        files.insert(entry.path().filename().string());
    EXPECT_EQ(files,
              (std::set<std::string>{"20240305070809.png", "20240305070809_1.png"}));  // no temporary left

    // A folder the snapshot can't be made in (below a file) leaves nothing and fails.
    const std::wstring file = Temp("a-file");
    std::ofstream(WStringToString(file)) << "x";
    g_SysTemInfo.strSnapPath = file + L"/snaps";
    EXPECT_EQ(grid->SnapSelectedWnd(), -1);
    EXPECT_FALSE(std::filesystem::exists(WStringToString(file + L"/snaps")));
}

// A snapshot folder set in the settings but not made yet, three levels of it missing, is made with the
// first snapshot; the picture is readable by others, as any new file.
TEST_F(PlayTransportTest, ASnapshotMakesTheMissingLevelsOfItsFolderAndIsReadableByOthers) {
    Build();
    const std::wstring root = Temp("new-snaps");
    std::filesystem::remove_all(WStringToString(root));
    SnapWindowOneInto(root + L"/day/car", 0);
    ASSERT_EQ(grid->SnapSelectedWnd(), 0);
    const std::string picture = WStringToString(root) + "/day/car/20240305070809.jpg";
    EXPECT_GT(std::filesystem::file_size(picture), 0u);
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(picture).permissions() & perms::all,
              perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
}

// A stopped window shows its empty picture: its snapshot is never the last picture of the recording it
// played, whose decoder the window keeps for the next play.
TEST_F(PlayTransportTest, AStoppedWindowsSnapshotIsNotThePictureOfTheRecordingItPlayed) {
    Build("Voice=0\n");
    const std::wstring folder = Temp("stopped-snaps");
    g_SysTemInfo.strSnapPath = folder;
    g_SysTemInfo.nSnapPicFormat = 1;
    grid->SetSnapClock(&SnapSecond);
    const playtest::Stream stream = playtest::LoadStream("h264");
    PlayJobInfo job;
    job.strFilePath = playtest::WriteContainer(playtest::SpecOf(stream), "snap.krd");
    job.nJobType = kPlayJobOpenFile;
    grid->SetPlayType(kPlayTypeFile);
    grid->AddFileInfo({{1, {{0, job}}}}, PLAYCONTROL_PLAY);
    grid->SelectPlayWnd(1);
    PlayWindowWorker& window = *grid->Core().Window(0);
    Click(L"Driving_Btn_Pause");
    ASSERT_TRUE(zv::test::PumpUntil([&] { return window.GetPlayControl() == PLAYCONTROL_PAUSE; }));
    // Paused: the snapshot is the recording's picture, at the fixture's 320x240.
    const std::wstring paused = Temp("paused.png");
    QImage recording;
    ASSERT_TRUE(zv::test::PumpUntil([&] {
        if (grid->GetPlayVideoWnd(0)->SaveSnapPicture(paused, 1) != 0) return false;
        recording = QImage(QString::fromStdWString(paused));
        return recording.size() == QSize(320, 240);
    }));

    ASSERT_TRUE(grid->StopAllPlay());
    PumpMessages();
    const int result = grid->SnapSelectedWnd();
    const std::string picture = WStringToString(folder) + "/20240305070809.png";
    // The window's own empty picture, captured at the window's size.
    ASSERT_EQ(result, 0);
    const QImage saved(QString::fromStdString(picture));
    ASSERT_FALSE(saved.isNull());
    EXPECT_NE(saved.size(), recording.size());
    EXPECT_NE(saved.convertToFormat(recording.format()), recording);
}

TEST_F(PlayTransportTest, TheSnapButtonTellsHowTheSnapshotWent) {
    Build();
    grid->SelectPlayWnd(1);
    grid->ShowVideoPicture(1, false);
    PumpMessages();
    const struct {
        std::wstring folder;
        const wchar_t* key;
    } cases[] = {
        {Temp(""), L"PlayBack_Msg_SnapSuc"},
        {L"", L"PlayBack_Msg_SnapError"},
    };
    for (const auto& c : cases) {
        g_SysTemInfo.strSnapPath = c.folder;
        const std::wstring text = GetLangString(c.key);
        bool shown = false;
        Later(200, [&] {
            const HWND box = FindWindow(L"UIMessageDialog", text.c_str());
            shown = box != nullptr;
            PostMessage(box, WM_CLOSE, 0, 0);
        });
        Click(L"Driving_Btn_Snap");
        EXPECT_TRUE(shown) << WStringToString(c.key);
    }
}

TEST_F(PlayTransportTest, AnOpenFileButtonStopsAllPlayThenPlaysTheChosenFile) {
    Build();
    const std::wstring file = Temp("drive 1.krd");
    std::ofstream(WStringToString(file)) << "x";
    grid->State().m_sPlaySpeed = 3;
    zv::win::test::WhenFileDialogOpen([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.nameFilters().size(), 4);
        // Typed, as the operator does: the dialog's name field has the focus, so a selection leaves it alone.
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdWString(file));
        static_cast<QDialog&>(dialog).accept();
    });
    Click(L"VideoPicture_Bt_7");
    EXPECT_EQ(services.played, std::vector<std::wstring>{file});
    EXPECT_TRUE(services.stoppedBeforePlay);

    // Cancelled: nothing stops and nothing plays.
    grid->State().m_sPlaySpeed = 3;
    zv::win::test::WhenFileDialogOpen([](QFileDialog& dialog) { dialog.reject(); });
    Click(L"VideoPicture_Bt_2");
    EXPECT_EQ(services.played.size(), 1u);
    EXPECT_EQ(grid->State().m_sPlaySpeed, 3);
}

TEST_F(PlayTransportTest, CutModeSwapsTheButtonsAndADeclinedCutLeavesIt) {
    Build("Voice=30\n");
    FakeTimeline timeline;
    FakeCutDialogs dialogs;
    grid->Core().SetTimeline(&timeline);
    const auto idle = ShownButtons();

    Click(L"Driving_Btn_Cut");
    EXPECT_TRUE(Shown(L"OK"));
    EXPECT_TRUE(Shown(L"Cancel"));
    for (const wchar_t* hidden : {L"Cut", L"FullScreen", L"Sound", L"SoundClose"})
        EXPECT_FALSE(Shown(hidden));
    EXPECT_EQ(services.selectModes, std::vector<bool>{true});
    Click(L"Driving_Btn_Cancel");
    EXPECT_EQ(ShownButtons(), idle);
    EXPECT_EQ(services.selectModes, (std::vector<bool>{true, false}));

    // OK runs the cut dialog for the marked range over all sixteen channels; declined, cut mode ends and
    // nothing is searched. Without a factory the cut is declined the same way.
    for (CutDialogFactory* factory :
         {static_cast<CutDialogFactory*>(&dialogs), static_cast<CutDialogFactory*>(nullptr)}) {
        grid->SetCutDialogFactory(factory);
        services.selectModes.clear();
        Click(L"Driving_Btn_Cut");
        Click(L"Driving_Btn_OK");
        EXPECT_EQ(ShownButtons(), idle);
        EXPECT_FALSE(services.selectModes.empty());
        EXPECT_FALSE(services.selectModes.back());
    }
    EXPECT_EQ(dialogs.dialogs, (std::vector<std::vector<uint32_t>>{{16, 1709600000, 1709603600}}));
    EXPECT_EQ(timeline.searches, 0);

    // Without the page the cut buttons do nothing.
    grid->SetOwner(page.GetPaintManager(), nullptr);
    Click(L"Driving_Btn_Cut");
    EXPECT_EQ(ShownButtons(), idle);
}

}  // namespace

// A frame step shows one frame and leaves the window paused: Play stays shown, and one click resumes.
TEST_F(PlayTransportTest, AFrameStepLeavesThePlayAndPauseButtonsAsTheyWere) {
    Build("Voice=0\n");
    const playtest::Stream stream = playtest::LoadStream("h264");
    const std::wstring file = playtest::WriteContainer(playtest::SpecOf(stream), "step.krd");
    PlayJobInfo job;
    job.strFilePath = file;
    job.nJobType = kPlayJobOpenFile;
    grid->SetPlayType(kPlayTypeFile);
    grid->AddFileInfo({{1, {{0, job}}}}, PLAYCONTROL_PLAY);
    PlayWindowWorker& window = *grid->Core().Window(0);

    const struct {
        const wchar_t* click;
        int control;  // the window's control once the click took effect
        bool play;    // Play shown
        bool pause;   // Pause shown
    } clicks[] = {
        {L"Pause", PLAYCONTROL_PAUSE, true, false},     {L"FrameStep", PLAYCONTROL_PAUSE, true, false},
        {L"FrameStep", PLAYCONTROL_PAUSE, true, false}, {L"FrameStep", PLAYCONTROL_PAUSE, true, false},
        {L"Play", PLAYCONTROL_PLAY, false, true},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(WStringToString(c.click));
        Click(std::wstring(L"Driving_Btn_") + c.click);
        ASSERT_TRUE(zv::test::PumpUntil([&] { return window.GetPlayControl() == c.control; }));
        PumpMessages();
        EXPECT_EQ(Shown(L"Play"), c.play);
        EXPECT_EQ(Shown(L"Pause"), c.pause);
    }
    EXPECT_TRUE(grid->StopAllPlay());
}
