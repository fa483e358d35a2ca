// The page plays the recording named on the command line in window 1 of its grid, through the real media
// engine on the X server: what the window shows equals ffmpeg's decode of a frame of the recording. A chosen
// file reaches the timeline, and the recordings of four channels play in step on the common clock.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStyleHints>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/window_qt.h"
#include "player/base/core/language_text.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/pages/ui/driving_record.h"
#include "player/pages/ui/tests/day_pane_doubles.h"
#include "player/pages/ui/tests/driven_play_clock.h"
#include "player/pages/ui/tests/ffmpeg_frames.h"
#include "player/pages/ui/tests/x11_screen.h"
#include "player/play/core/play_progress.h"
#include "player/play/core/play_settings.h"
#include "player/play/core/tests/play_test_support.h"
#include "player/play/ui/tests/program_windows.h"
#include "player/search/core/tests/held_volumes.h"
#include "player/shell/ui/custom_messages.h"
#include "testing/window_watch.h"

namespace {

using namespace std::chrono_literals;
using namespace zv::win;

// A top-level window that holds the page and hands it the progress notices, as the main frame does; it
// counts the page's requests for the video password.
class HostWindow : public WindowImplBase {
public:
    CZVDrivingRecord* page = nullptr;
    int passwordPrompts = 0;

    const wchar_t* GetWindowClassName() const override { return L"TestPageHost"; }
    // As the main frame does: the transport row's slider, released, reaches the page.
    void Notify(TNotifyUI& msg) override {
        if (page && msg.sType == L"valuechanged") page->OnNotify(msg);
        WindowImplBase::Notify(msg);
    }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PLAY_PROGRESS && page) {
            page->OnSetPlaySliderMsg();
            return 0;
        }
        if (message == WM_VIDEO_PASSWORD_PROMPT) {
            ++passwordPrompts;
            return 0;
        }
        return WindowImplBase::HandleMessage(message, wParam, lParam);
    }
    CDuiString GetSkinFile() override {
        return LR"(<Window size="1600,900"><Container name="PageHost" bkcolor="#FF1B1F27"/></Window>)";
    }
};

// The picture file as RGB24 rows; empty when it can't be read or has another size.
std::vector<uint8_t> PictureBytes(const std::wstring& path, int width, int height) {
    const QImage image = QImage(QString::fromStdWString(path)).convertToFormat(QImage::Format_RGB888);
    if (image.width() != width || image.height() != height) return {};
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = image.constScanLine(y);
        bytes.insert(bytes.end(), row, row + static_cast<size_t>(width) * 3);
    }
    return bytes;
}

std::wstring LabelText(CPaintManagerUI* manager, const wchar_t* name) {
    auto* label = static_cast<CLabelUI*>(manager->FindControl(name));
    return label ? std::wstring(label->GetText()) : std::wstring();
}

bool EndsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::wstring TempPicture(const char* name) {
    return StringToWString(::testing::TempDir() + name);
}

// The page's part of the screen, into <build>/screenshots/ for a look.
bool SaveScreenshot(const char* name) {
    const QString dir = QDir(QString::fromLocal8Bit(std::getenv("ZV_BUILD_DIR"))).filePath("screenshots");
    QDir().mkpath(dir);
    return QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1600, 900).save(QDir(dir).filePath(name));
}

class DrivingRecordPlay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        zv::play::test::UseProgramSkinsInEnglish();
        // Stretched pictures, so that the window's pixels compare with a plain scale of ffmpeg's pictures.
        zv::play::SetPlaySettingsProvider([] {
            auto settings = std::make_shared<PlaySettings>();
            settings->videoScale = 0;
            return settings;
        });
        host.page = &page;
        host.Create(nullptr, L"host", WS_POPUP, 0);
        SetWindowPos(host.GetHWND(), 0, 0, 1600, 900);
        page.GetPlayWndDlg().SetPlayClock(&clock);
        page.SetMainFrame(host.GetPaintManager(), nullptr);
        page.SetDayPaneMakers(pagetest::DoubleMakers(timeline, calendar));
        ASSERT_TRUE(page.LoadSkinXml(L"DrivingRecord.xml"));
        auto* pageHost = static_cast<CContainerUI*>(host.GetPaintManager()->FindControl(L"PageHost"));
        ASSERT_TRUE(pageHost->Add(page.GetRoot()));
        host.ShowWindow(true, true);
        PumpMessages();
    }
    void TearDown() override {
        zv::SetCmdLineFile(L"");
        page.StopPlayBack();
        if (host.GetHWND()) DestroyWindow(host.GetHWND());
        PumpMessages();
        zv::play::SetPlaySettingsProvider(nullptr);
    }

    // Runs the UI thread's messages until the grid's paused windows were shown again n more times.
    bool PumpPausedRounds(int n) {
        PausedPictureClock& paused = page.GetPlayWndDlg().Core().PausedPictures();
        const uint64_t target = paused.Rounds() + static_cast<uint64_t>(n);
        return zv::test::PumpUntil([&] { return paused.Rounds() >= target; });
    }

    DrivenPlayClock clock;
    HostWindow host;
    pagetest::TimelineDouble* timeline = nullptr;
    pagetest::CalendarDouble* calendar = nullptr;
    CZVDrivingRecord page;
};

TEST_F(DrivingRecordPlay, TheCommandLineRecordingPlaysInWindowOne) {
    const playtest::Stream stream = playtest::LoadStream("h264");
    const std::wstring path = playtest::WriteContainer(playtest::SpecOf(stream), "rec.krd");
    zv::SetCmdLineFile(path);
    page.InitWindow();
    // The web map's engine starts once the recording's first picture has been shown.
    CCEFWnd* map = page.GetRecordPlayBack().GetCEFWnd();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetHandler(), nullptr);

    CPlayWndDlg& grid = page.GetPlayWndDlg();
    CPlayVideoWnd* window = grid.GetPlayVideoWnd(0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(grid.GetPlayWndLayout(), 0);
    EXPECT_EQ(grid.GetSelectedIndex(), 0);
    // A quarter of the speed: the recording lasts 8 s, long enough to pause it on a frame.
    grid.State().m_sPlaySpeed = -2;
    ASSERT_TRUE(zv::test::PumpUntil([&] { return window->Worker().Width() == 320; }));
    ASSERT_TRUE(clock.PumpSleeps(3));  // a frame after the first was drawn
    EXPECT_TRUE(zv::test::PumpUntil([&] { return map->GetHandler() != nullptr; }));
    page.PlayOrPause();
    ASSERT_EQ(window->Worker().GetPlayControl(), PLAYCONTROL_PAUSE);
    ASSERT_TRUE(PumpPausedRounds(2));  // the paused window drew its last frame again

    // The info bar and the progress reached the page.
    EXPECT_NE(static_cast<CLabelUI*>(host.GetPaintManager()->FindControl(L"PLAYTOOLWND_Resolving_1"))
                  ->GetText()
                  .find(L"320x240"),
              std::wstring::npos);
    EXPECT_NE(static_cast<CLabelUI*>(host.GetPaintManager()->FindControl(L"Driving_Label_PlayTime"))
                  ->GetText()
                  .find(L" X1/4"),
              std::wstring::npos);

    const XPixels shown = GrabXWindow(GetNativeWindowId(window->GetHWND()));
    ASSERT_GT(shown.width, 320);
    ASSERT_GT(shown.height, 240);
    const auto frames = FfmpegFrames(std::string(std::getenv("ZV_BUILD_DIR")) + "/fixtures/play/h264.h264",
                                     shown.width, shown.height);
    ASSERT_EQ(frames.size(), 50u);
    const auto [bestFrame, best] = ClosestFrame(frames, shown.bytes);
    EXPECT_GT(best, 30.0) << "closest to frame " << bestFrame;
    EXPECT_GT(bestFrame, 0u);  // the recording moved on from its first frame

    EXPECT_TRUE(SaveScreenshot("driving_record_play_window.png"));
}

TEST_F(DrivingRecordPlay,
       ARecordersPictureShowsItsMediaInformationAndPausedHoldsTheFrameInSnapshotsAndAfterACover) {
    const playtest::Stream stream = playtest::LoadStream("h264hd");
    krdfix::Spec spec = playtest::SpecOf(stream);
    spec.width = 1280;
    spec.height = 720;
    page.InitWindow();
    page.PlayOneRecordFile(playtest::WriteContainer(spec, "hd.krd"));
    CPlayWndDlg& grid = page.GetPlayWndDlg();
    CPlayVideoWnd* window = grid.GetPlayVideoWnd(0);
    ASSERT_NE(window, nullptr);
    grid.State().m_sPlaySpeed = -2;
    ASSERT_TRUE(zv::test::PumpUntil([&] { return window->Worker().Width() == 1280; }));
    ASSERT_TRUE(clock.PumpSleeps(3));  // a frame after the first was drawn
    page.PlayOrPause();
    ASSERT_EQ(window->Worker().GetPlayControl(), PLAYCONTROL_PAUSE);
    ASSERT_TRUE(PumpPausedRounds(2));  // the paused window drew its last frame again

    CPaintManagerUI* manager = host.GetPaintManager();
    EXPECT_TRUE(EndsWith(LabelText(manager, L"PLAYTOOLWND_Resolving_1"), L"1280x720"));
    EXPECT_TRUE(EndsWith(LabelText(manager, L"PLAYTOOLWND_Audio_1"), L"G711A"));
    EXPECT_TRUE(EndsWith(LabelText(manager, L"PLAYTOOLWND_Frame_1"), L"25"));
    EXPECT_TRUE(EndsWith(LabelText(manager, L"PLAYTOOLWND_VideoFormat_1"), L"H.264"));

    // The frame the window shows, judged by ffmpeg's decode scaled to the window.
    const std::string source = std::string(std::getenv("ZV_BUILD_DIR")) + "/fixtures/play/h264hd.h264hd";
    const XPixels shown = GrabXWindow(GetNativeWindowId(window->GetHWND()));
    ASSERT_FALSE(shown.bytes.empty());
    const auto shownFrames = FfmpegFrames(source, shown.width, shown.height);
    const auto [shownFrame, shownPsnr] = ClosestFrame(shownFrames, shown.bytes);
    ASSERT_GT(shownPsnr, 30.0);
    EXPECT_TRUE(SaveScreenshot("driving_record_hd_paused.png"));

    // The snapshots hold that frame at the recording's own size.
    const auto frames = FfmpegFrames(source, 1280, 720);
    ASSERT_EQ(frames.size(), 25u);
    struct Case {
        int format;
        const char* name;
    };
    for (const Case& c : {Case{1, "snap.png"}, Case{2, "snap.bmp"}}) {
        const std::wstring path = TempPicture(c.name);
        ASSERT_EQ(window->SaveSnapPicture(path, c.format), 0) << c.name;
        const std::vector<uint8_t> saved = PictureBytes(path, 1280, 720);
        ASSERT_FALSE(saved.empty()) << c.name;
        EXPECT_GT(Psnr(frames[shownFrame], saved), 35.0) << c.name;
    }
    EXPECT_EQ(window->SaveSnapPicture(TempPicture("snap.jpg"), 0), 0);
    EXPECT_EQ(QImage(QString::fromStdWString(TempPicture("snap.jpg"))).size(), QSize(1280, 720));

    // Another program's window over the play window and gone again: the paused window shows that frame again.
    void* const windowId = GetNativeWindowId(window->GetHWND());
    {
        const XCover cover(windowId);
        const XPixels covered = GrabXWindow(windowId);
        ASSERT_EQ(covered.bytes.size(), shown.bytes.size());
        ASSERT_LT(Psnr(covered.bytes, shown.bytes), 20.0);
    }
    EXPECT_TRUE(zv::test::PumpUntil([&] {
        const auto [frame, psnr] = ClosestFrame(shownFrames, GrabXWindow(windowId).bytes);
        return frame == shownFrame && psnr > 30.0;
    }));
}

TEST_F(DrivingRecordPlay, AWindowWithoutADecoderSavesItsPixelsAsTheScreenShowsThem) {
    page.InitWindow();
    CPlayWndDlg& grid = page.GetPlayWndDlg();
    grid.ShowVideoPicture(1, false);
    CPlayVideoWnd* window = grid.GetPlayVideoWnd(0);
    ASSERT_NE(window, nullptr);
    // Shown, and on the screen.
    XPixels shown;
    ASSERT_TRUE(zv::test::PumpUntil([&] {
        if (!IsWindowVisible(window->GetHWND())) return false;
        shown = GrabXWindow(GetNativeWindowId(window->GetHWND()));
        return !shown.bytes.empty();
    }));
    // BMP for format 2 and for any other value.
    for (int format : {1, 2, 9}) {
        const std::wstring path = TempPicture(("capture" + std::to_string(format)).c_str());
        ASSERT_EQ(window->SaveSnapPicture(path, format), 0) << format;
        EXPECT_EQ(PictureBytes(path, shown.width, shown.height), shown.bytes) << format;
        QFile file(QString::fromStdWString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.read(2), format == 1 ? QByteArray("\x89P") : QByteArray("BM")) << format;
    }
}

TEST_F(DrivingRecordPlay, AtTheEndOfTheRecordingTheWindowShowsItsOpenFilePictureAgain) {
    const playtest::Stream stream = playtest::LoadStream("h264");
    page.InitWindow();
    page.PlayOneRecordFile(playtest::WriteContainer(playtest::SpecOf(stream, {.frames = 10}), "short.krd"));
    CPlayWndDlg& grid = page.GetPlayWndDlg();
    CPlayVideoWnd* window = grid.GetPlayVideoWnd(0);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window->GetHWND()));
    ASSERT_TRUE(zv::test::PumpUntil([&] { return window->Worker().IsIdle(); }));
    CControlUI* picture = host.GetPaintManager()->FindControl(L"VideoPicture_Ver_1");
    ASSERT_TRUE(zv::test::PumpUntil([&] { return picture->IsVisible(); }));
    EXPECT_FALSE(IsWindowVisible(window->GetHWND()));
}

TEST_F(DrivingRecordPlay, AClickOnAWindowTheEngineDrawsIntoSelectsItAndADoubleClickMaximisesIt) {
    const playtest::Stream stream = playtest::LoadStream("h264");
    page.InitWindow();
    page.PlayOneRecordFile(playtest::WriteContainer(playtest::SpecOf(stream), "click.krd"));
    CPlayWndDlg& grid = page.GetPlayWndDlg();
    CPlayVideoWnd* window = grid.GetPlayVideoWnd(0);
    ASSERT_NE(window, nullptr);
    grid.State().m_sPlaySpeed = -2;
    ASSERT_TRUE(zv::test::PumpUntil([&] { return window->Worker().Width() == 320; }));
    page.PlayOrPause();
    grid.SetPlayWndLayout(1, true);
    grid.SelectPlayWnd(2);
    ASSERT_TRUE(zv::test::PumpUntil([&] { return IsWindowVisible(window->GetHWND()); }));

    RECT rc{};
    GetWindowRect(window->GetHWND(), &rc);
    const int x = (rc.left + rc.right) / 2;
    const int y = (rc.top + rc.bottom) / 2;
    ASSERT_TRUE(ClickAt(x, y, 1));
    EXPECT_TRUE(zv::test::PumpUntil([&] { return grid.GetSelectedIndex() == 0; }));
    EXPECT_TRUE(window->Worker().IsSelected());

    // Past the double-click interval: the next click is no double click with the first.
    PumpMessagesUntil([] { return false; }, QGuiApplication::styleHints()->mouseDoubleClickInterval() + 200);
    ASSERT_TRUE(ClickAt(x, y, 2));
    CControlUI* container = host.GetPaintManager()->FindControl(L"PLAYWND_1");
    EXPECT_TRUE(zv::test::PumpUntil([&] { return container->GetUserData() == L"1"; }));
    EXPECT_FALSE(host.GetPaintManager()->FindControl(L"PLAYWND_2")->IsVisible());
}

TEST_F(DrivingRecordPlay, FourWindowsPlayAtOnce) {
    const playtest::Stream stream = playtest::LoadStream("h264");
    page.InitWindow();
    CPlayWndDlg& grid = page.GetPlayWndDlg();
    grid.SetPlayWndLayout(1, true);
    grid.State().m_sPlaySpeed = -2;
    for (int n : {1, 2, 5, 6}) {
        PlayJobInfo job;
        job.strFilePath =
            playtest::WriteContainer(playtest::SpecOf(stream), "four" + std::to_string(n) + ".krd");
        grid.Core().Window(n - 1)->AddPlayFileInfo(job, PLAYCONTROL_PLAY);
        grid.ShowVideoPicture(n, false);
    }
    // The test picture's colour bars, not the window's black, fill the middle row of each window.
    auto showsBars = [&](int n) {
        const XPixels shown = GrabXWindow(GetNativeWindowId(grid.GetPlayVideoWnd(n - 1)->GetHWND()));
        if (shown.bytes.empty()) return false;
        const size_t middle = (static_cast<size_t>(shown.height / 2) * shown.width + shown.width / 2) * 3;
        return shown.bytes[middle] + shown.bytes[middle + 1] + shown.bytes[middle + 2] > 150;
    };
    EXPECT_TRUE(zv::test::PumpUntil([&] {
        for (int n : {1, 2, 5, 6}) {
            if (grid.Core().Window(n - 1)->Width() != 320 || !showsBars(n)) return false;
        }
        return true;
    }));
    EXPECT_TRUE(SaveScreenshot("driving_record_four_windows.png"));
}

TEST_F(DrivingRecordPlay, AnEncipheredRecordingWithoutTheVideoKeyAsksTheMainFrameOnceForThePassword) {
    const playtest::Stream stream = playtest::LoadStream("h264");
    page.InitWindow();
    page.PlayOneRecordFile(
        playtest::WriteContainer(playtest::SpecOf(stream, {.encipherKeys = true}), "enciphered.krd"));
    PlayWindowWorker& worker = page.GetPlayWndDlg().GetPlayVideoWnd(0)->Worker();
    ASSERT_TRUE(zv::test::PumpUntil([&] { return host.passwordPrompts > 0 && worker.IsIdle(); }));
    PumpMessages();  // what the worker posted before it went idle
    EXPECT_EQ(host.passwordPrompts, 1);
}

// A pipe, a folder or a device handed to the window: nothing waits on it, the window stays idle with its
// open-file picture, the transport bar shows it stopped and a box names the file; after the box the window
// plays a recording as before.
TEST_F(DrivingRecordPlay, AFileThatCannotBePlayedLeavesTheWindowIdleAndABoxSaysSo) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "unplayable";
    fs::create_directories(folder / "folder");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    page.InitWindow();
    CPlayWndDlg& grid = page.GetPlayWndDlg();
    CPlayVideoWnd* window = grid.GetPlayVideoWnd(0);
    ASSERT_NE(window, nullptr);
    CControlUI* picture = host.GetPaintManager()->FindControl(L"VideoPicture_Ver_1");
    ASSERT_NE(picture, nullptr);

    std::ofstream(folder / "order.rpo") << "not a recording";
    const struct {
        fs::path file;
        const wchar_t* textKey;
        const char* screenshot;
    } cases[] = {{folder / "pipe", L"PlayBack_Msg_PlayError", "driving_record_play_failure.png"},
                 {folder / "folder", L"PlayBack_Msg_PlayError", nullptr},
                 {"/dev/zero", L"PlayBack_Msg_PlayError", nullptr},
                 {folder / "order.rpo", L"PlayBack_Msg_CannotPlay", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        const std::wstring text = GetLangString(c.textKey) + L"\n" + c.file.filename().wstring();
        // The box is modal: it is looked at and closed from its own loop.
        bool idle = false, pictureShown = false, stoppedLook = false;
        zv::test::WindowWatch box(L"UIMessageDialog", text, [&](HWND found) {
            idle = window->Worker().IsIdle();
            pictureShown = picture->IsVisible();
            stoppedLook = grid.Buttons().play->IsVisible() && !grid.Buttons().pause->IsVisible();
            PumpMessages();
            if (c.screenshot) {
                EXPECT_TRUE(SaveScreenshot(c.screenshot));
            }
            PostMessage(found, WM_CLOSE, 0, 0);
        });
        page.PlayOneRecordFile(c.file.wstring());
        ASSERT_TRUE(zv::test::PumpUntil([&] { return box.Seen(); }));
        EXPECT_TRUE(idle);
        EXPECT_TRUE(pictureShown);
        EXPECT_TRUE(stoppedLook);
    }

    const playtest::Stream stream = playtest::LoadStream("h264");
    page.PlayOneRecordFile(playtest::WriteContainer(playtest::SpecOf(stream), "after.krd"));
    EXPECT_TRUE(zv::test::PumpUntil([&] { return window->Worker().Width() == 320; }));
}

// A folder of recordings plays in window 1 with the transport bar showing it plays: one click pauses it.
TEST_F(DrivingRecordPlay, AFolderPlaysWithTheTransportBarShowingItPlaysAndOneClickPausesIt) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "folder_play";
    fs::create_directories(folder);
    const playtest::Stream stream = playtest::LoadStream("h264");
    fs::copy_file(playtest::WriteContainer(playtest::SpecOf(stream), "folder.krd"), folder / "a.krd",
                  fs::copy_options::overwrite_existing);
    page.InitWindow();
    CPlayWndDlg& grid = page.GetPlayWndDlg();
    CPlayVideoWnd* window = grid.GetPlayVideoWnd(0);
    ASSERT_NE(window, nullptr);
    grid.State().m_sPlaySpeed = -2;

    page.PlayFolder(folder.wstring());
    ASSERT_TRUE(zv::test::PumpUntil([&] { return window->Worker().Width() == 320; }));
    EXPECT_TRUE(grid.Buttons().pause->IsVisible());
    EXPECT_FALSE(grid.Buttons().play->IsVisible());

    page.PlayOrPause();
    EXPECT_EQ(window->Worker().GetPlayControl(), PLAYCONTROL_PAUSE);
    EXPECT_TRUE(grid.Buttons().play->IsVisible());
    EXPECT_FALSE(grid.Buttons().pause->IsVisible());
}

TEST_F(DrivingRecordPlay, SettingsAndTheCloseReachAPlayingWindow) {
    const playtest::Stream stream = playtest::LoadStream("h264");
    page.InitWindow();
    page.PlayOneRecordFile(playtest::WriteContainer(playtest::SpecOf(stream), "settings.krd"));
    CPlayWndDlg& grid = page.GetPlayWndDlg();
    grid.State().m_sPlaySpeed = -2;
    PlayWindowWorker& worker = grid.GetPlayVideoWnd(0)->Worker();
    ASSERT_TRUE(zv::test::PumpUntil([&] { return worker.Width() == 320; }));
    CControlUI* infoBar = host.GetPaintManager()->FindControl(L"PLAYTOOLWND_1");
    EXPECT_TRUE(infoBar->IsVisible());
    page.UpdateMediaInfoShow(0);
    EXPECT_FALSE(infoBar->IsVisible());
    page.UpdateMediaInfoShow(1);
    EXPECT_TRUE(infoBar->IsVisible());

    // The close stops play, then the windows' workers let their decoders go.
    page.StopPlayBack();
    EXPECT_TRUE(worker.IsIdle());
    EXPECT_FALSE(infoBar->IsVisible());
    page.ReleasePlayDecoder();
    EXPECT_TRUE(zv::test::PumpUntil([&] { return worker.Width() == 0; }));
}

std::string PageFixture(const std::string& name) {
    return std::string(std::getenv("ZV_BUILD_DIR")) + "/fixtures/page_play/" + name;
}

// The colour in the middle of a window's picture.
struct Rgb {
    int r, g, b;
};
Rgb MiddleColour(const XPixels& shown) {
    const size_t middle = (static_cast<size_t>(shown.height / 2) * shown.width + shown.width / 2) * 3;
    return {shown.bytes[middle], shown.bytes[middle + 1], shown.bytes[middle + 2]};
}

TEST_F(DrivingRecordPlay, AChosenRecordingGoesOntoTheTimelineAndAMediaFileClearsIt) {
    page.InitWindow();
    CPlayWndDlg& grid = page.GetPlayWndDlg();
    const std::wstring krd =
        playtest::WriteContainer(playtest::SpecOf(playtest::LoadStream("h264")), "one.krd");
    // A recorder's ".rpo" file is a media file of its own, played by the engine's media player.
    const std::filesystem::path rpo = std::filesystem::path(::testing::TempDir()) / "fc00001.rpo";
    std::filesystem::copy_file(PageFixture("clip.mp4"), rpo,
                               std::filesystem::copy_options::overwrite_existing);
    // The media file is blue all over; the recording's test picture has bright colour bars in its middle row.
    const auto blue = [](Rgb c) { return c.b > 150 && c.r < 60; };
    const auto bars = [&](Rgb c) { return c.r + c.g + c.b > 150 && !blue(c); };
    struct Case {
        std::wstring path;
        bool onTimeline;  // the recording's span shows on the timeline; a media file clears it
        int playType;
        std::function<bool(Rgb)> shows;
    };
    const Case cases[] = {
        {StringToWString(PageFixture("clip.mp4")), false, kPlayTypeFile, blue},
        {krd, true, kPlayTypeFile, bars},
        {StringToWString(rpo.string()), false, kPlayTypeRpo, blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToString(c.path));
        ASSERT_NE(timeline, nullptr);
        timeline->shown.clear();
        const int clearsBefore = timeline->clears;
        page.PlayOneRecordFile(c.path);
        if (c.onTimeline) {
            ASSERT_EQ(timeline->shown.size(), 1u);
            const ChannelRecordList& list = timeline->shown.front().at(1);
            ASSERT_EQ(list.lstRecFile.size(), 1u);
            EXPECT_EQ(uint32_t{list.lstRecFile.front().start_time}, 1700000000u);
            EXPECT_EQ(uint32_t{list.lstRecFile.front().endtime}, 1700000001u);
            EXPECT_EQ(page.GetDeviceKey(), L"Unknow");
        } else {
            EXPECT_TRUE(timeline->shown.empty());
            EXPECT_GT(timeline->clears, clearsBefore);
        }
        EXPECT_EQ(grid.GetPlayType(), c.playType);
        EXPECT_EQ(grid.GetPlayWndLayout(), 0);
        EXPECT_EQ(grid.GetSelectedIndex(), 0);
        CPlayVideoWnd* window = grid.GetPlayVideoWnd(0);
        EXPECT_TRUE(zv::test::PumpUntil([&] {
            const XPixels shown = GrabXWindow(GetNativeWindowId(window->GetHWND()));
            return !shown.bytes.empty() && c.shows(MiddleColour(shown));
        }));
        // The stopped window's end of its list reaches the grid only after the next file is chosen: the
        // next file still plays in a shown window.
        page.StopPlayBack();
    }
}

TEST_F(DrivingRecordPlay, ADragOfTheSliderUnderThePointerSeeksTheRecording) {
    // Twenty seconds of the stream's pictures over again.
    const playtest::Stream stream = playtest::LoadStream("h264");
    const std::wstring path = playtest::WriteContainer(playtest::SpecOf(stream, {.frames = 500}), "drag.krd");
    page.InitWindow();
    page.PlayOneRecordFile(path);
    CPlayWndDlg& grid = page.GetPlayWndDlg();
    const SharedPlayState& state = grid.State();
    ASSERT_TRUE(zv::test::PumpUntil([&] {
        return grid.GetPlayVideoWnd(0)->Worker().Width() == 320 &&
               state.m_sEndTime >= state.m_sStartTime + 19;
    }));
    const uint32_t start = state.m_sStartTime;

    // The operator drags the thumb from the start to three quarters of the track and lets go.
    auto* slider = static_cast<CSliderUI*>(host.GetPaintManager()->FindControl(L"Driving_SliderWnd"));
    const RECT track = slider->GetPos();
    const int y = (track.top + track.bottom) / 2;
    ASSERT_TRUE(MovePointerTo(track.left + 4, y));
    ASSERT_TRUE(PressLeftButton());
    ASSERT_TRUE(MovePointerTo(track.left + (track.right - track.left) * 3 / 4, y));
    ASSERT_TRUE(ReleaseLeftButton());

    // Forty turns of the play loop later (about a second of play) the window plays on from about fifteen
    // seconds in, and the slider stays there.
    ASSERT_TRUE(clock.PumpSleeps(40));
    EXPECT_GE(state.m_sCurrTime, start + 13);
    EXPECT_LE(state.m_sCurrTime, start + 18);
    EXPECT_GE(slider->GetValue(), 65);
}

TEST_F(DrivingRecordPlay, ADiskSearchShowsTheBusyLabelRefusesASecondAndEndsTheSameWayWhenItThrows) {
    // The machine's volumes: none, listed once the test lets the listing go.
    zv::search::test::HeldVolumes volumes;
    // Whatever happens, no search is left waiting on the volumes when they go.
    struct ReleaseAtEnd {
        zv::search::test::HeldVolumes& volumes;
        CZVDrivingRecord& page;
        ~ReleaseAtEnd() {
            volumes.Release(false);
            page.WaitForSearch();
        }
    } releaseAtEnd{volumes, page};
    page.SetSearch(std::make_unique<CSearchRecordFile>(&volumes));
    page.InitWindow();
    CPaintManagerUI* manager = host.GetPaintManager();
    CControlUI* busy = manager->FindControl(L"Login_Label_Schedule");
    TNotifyUI click;
    click.sType = L"click";
    click.pSender = manager->FindControl(L"Driving_Option_MoveHD");
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "the search throws" : "the search ends");
        const int listings = volumes.Listings();
        volumes.Hold();
        page.OnNotify(click);
        ASSERT_TRUE(zv::test::PumpUntil([&] { return volumes.Listings() == listings + 1; }));
        // While the search runs the page says so and takes no input; a second search is refused with a box.
        EXPECT_TRUE(busy->IsVisible());
        EXPECT_EQ(std::wstring(busy->GetText()), GetLangString(L"Login_Label_Schedule"));
        EXPECT_FALSE(page.GetRoot()->IsEnabled());
        // A language change meanwhile keeps the label and leaves the disk's figures to the search.
        page.SetDrivingRecordText();
        EXPECT_TRUE(busy->IsVisible());
        zv::test::WindowWatch refused(L"UIMessageDialog", GetLangString(L"Search_Execute"),
                                      [](HWND found) { PostMessage(found, WM_CLOSE, 0, 0); });
        page.OnNotify(click);
        EXPECT_TRUE(refused.Seen());
        EXPECT_EQ(page.SearchesStarted(), throws ? 2 : 1);

        volumes.Release(throws);
        ASSERT_TRUE(zv::test::PumpUntil([&] { return !page.IsSearchRunning(); }));
        PumpMessages();
        EXPECT_FALSE(busy->IsVisible());
        EXPECT_TRUE(page.GetRoot()->IsEnabled());
    }
}

// The recording second the grey of a picture tells: the streams' level is 16 + 24 × (second mod 10), which
// RGB shows as about 28 steps per second.
int GreySecond(const XPixels& shown) {
    long sum = 0;
    int count = 0;
    for (int y = shown.height / 2 - 8; y < shown.height / 2 + 8; ++y) {
        for (int x = shown.width / 2 - 8; x < shown.width / 2 + 8; ++x) {
            const size_t at = (static_cast<size_t>(y) * shown.width + x) * 3;
            sum += shown.bytes[at] + shown.bytes[at + 1] + shown.bytes[at + 2];
            count += 3;
        }
    }
    const double level = static_cast<double>(sum) / count;
    return static_cast<int>(std::lround(level * 219.0 / 255.0 / 24.0)) % 10;
}

// The packets of the grey stream as the fixture script lists them ("size,pos,flags").
std::vector<playtest::Packet> GreyPackets() {
    std::vector<playtest::Packet> packets;
    std::ifstream list(PageFixture("grey.packets"));
    std::string line;
    while (std::getline(list, line)) {
        unsigned long long size = 0, pos = 0;
        char flags[8] = {};
        if (std::sscanf(line.c_str(), "%llu,%llu,%7s", &size, &pos, flags) == 3)
            packets.push_back({pos, size, flags[0] == 'K'});
    }
    return packets;
}

TEST_F(DrivingRecordPlay, FourChannelsOfATimePlayShowTheSameSecond) {
    constexpr uint32_t kDay = 1700000000;  // a whole ten seconds: the grey tells the second of the day
    constexpr int kFps = 25;
    std::ifstream greyFile(PageFixture("grey.h264"), std::ios::binary);
    playtest::Stream grey{std::vector<uint8_t>(std::istreambuf_iterator<char>(greyFile), {}), GreyPackets()};
    ASSERT_EQ(grey.packets.size(), 10u * kFps);

    // Channel n records from its offset on to the end of the ten seconds: a slice of the grey stream from
    // the key frame of that second, so that every picture's grey is its recording second.
    const std::map<int, uint32_t> offsets{{1, 0}, {2, 2}, {3, 3}, {4, 5}};
    ChannelPlayJobMap jobs;
    for (const auto& [channel, offset] : offsets) {
        const playtest::Stream slice{grey.bytes, {grey.packets.begin() + offset * kFps, grey.packets.end()}};
        krdfix::Spec spec =
            playtest::SpecOf(slice, {.frames = slice.packets.size(), .audio = false, .attachBytes = 0});
        spec.start_time = kDay + offset;
        for (krdfix::Record& record : spec.segments.back().records) {
            if (record.kind == krdfix::kVideo) record.pts += uint64_t{offset} * 1000000;
        }
        PlayJobInfo job =
            playtest::TimePlayJob(playtest::WriteContainer(spec, "grey" + std::to_string(channel) + ".krd"),
                                  kDay + offset, kDay + 10);
        job.recordfileinfo.source_kind = 2;
        job.recordfileinfo.chnno = static_cast<uint8_t>(channel);
        jobs[channel][kDay + offset] = job;
    }

    page.InitWindow();
    CPlayWndDlg& grid = page.GetPlayWndDlg();
    grid.SetPlayType(kPlayTypeTimePlay);
    grid.SetPlayWndLayout(1, true);
    SharedPlayState& state = grid.State();
    state.m_sStartTime = kDay;
    state.m_sEndTime = kDay + 10;
    state.m_sCurrTime = kDay;
    ASSERT_EQ(grid.AddFileInfo(jobs, PLAYCONTROL_TIMEPLAY), (std::vector<int>{1, 2, 5, 6}));

    // At moments over the play, every window whose channel records at the common clock shows the clock's
    // second, give or take the one the clock is crossing.
    int fourShown = 0;
    bool screenshot = false;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (state.m_sCurrTime < kDay + 9 && std::chrono::steady_clock::now() < deadline) {
        PumpMessagesUntil([] { return false; }, 700);
        const uint32_t clock = state.m_sCurrTime;
        // Each window's second against the clock's: the nearest that its grey tells.
        std::map<int, int> seconds;  // by channel
        for (const auto& [channel, offset] : offsets) {
            if (kDay + offset + 1 > clock || clock + 1 >= kDay + 10) continue;
            const int window = zv::play::WindowForChannel(1, channel);
            const XPixels shown = GrabXWindow(GetNativeWindowId(grid.GetPlayVideoWnd(window - 1)->GetHWND()));
            ASSERT_FALSE(shown.bytes.empty()) << channel;
            seconds[channel] = (GreySecond(shown) - static_cast<int>(clock % 10) + 15) % 10 - 5;
        }
        if (seconds.empty()) continue;
        std::string shownText;
        int first = 5, last = -5;
        for (const auto& [channel, second] : seconds) {
            shownText += " ch" + std::to_string(channel) + " at " + std::to_string(second);
            first = std::min(first, second);
            last = std::max(last, second);
        }
        EXPECT_LE(last - first, 1) << "clock " << clock - kDay << ":" << shownText;
        EXPECT_TRUE(first >= -1 && last <= 1) << "clock " << clock - kDay << ":" << shownText;
        if (seconds.size() == 4) {
            ++fourShown;
            if (!screenshot) screenshot = SaveScreenshot("driving_record_time_play.png");
        }
    }
    EXPECT_GE(state.m_sCurrTime, kDay + 9);
    EXPECT_GE(fourShown, 3);
    EXPECT_TRUE(screenshot);
}

}  // namespace
