// Media files of other kinds than KRD containers, played by the page through the real engine on the X server:
// MP4, AVI and elementary streams by the engine's embedded player, with SDL's dummy sound driver, and a
// ".grec" record file named on the command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win/message_payload.h"
#include "platform/win/window_qt.h"
#include "player/base/core/language_text.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/pages/ui/driving_record.h"
#include "player/pages/ui/tests/driven_play_clock.h"
#include "player/pages/ui/tests/page_frame.h"
#include "player/pages/ui/tests/x11_screen.h"
#include "testing/window_watch.h"

namespace {

using namespace zv::win;

std::string BuildDir() {
    return std::getenv("ZV_BUILD_DIR");
}

std::wstring Media(const std::string& name) {
    return StringToWString(BuildDir() + "/fixtures/common_media/" + name);
}

// The engine's own threads of a play, by the names they run under.
bool EnginePlayerThreadsLive() {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == "read_thread" || name == "video_decoder" || name == "audio_decoder") return true;
    }
    return false;
}

// The test picture's colour bars, not the window's black, fill the middle row.
bool ShowsColourBars(const XPixels& shown) {
    if (shown.bytes.empty()) return false;
    const size_t middle = (static_cast<size_t>(shown.height / 2) * shown.width + shown.width / 2) * 3;
    return shown.bytes[middle] + shown.bytes[middle + 1] + shown.bytes[middle + 2] > 150;
}

class CommonMediaPage : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        EnsureApplication();
        CPaintManagerUI::SetResourcePath(ZV_PROGRAM_SKINS);
        zv::SetProgramFolder(StringToWString(BuildDir() + "/bin"));
        zv::SetLanguageFile(StringToWString(BuildDir() + "/bin/Language/SvrLanguage.ini"));
        zv::SetLanguageIndex(2);
        Grid().SetPlayClock(&clock);
        ASSERT_TRUE(frame.Open(page));
    }
    void TearDown() override {
        zv::SetCmdLineFile(L"");
        frame.Close();
    }

    CPlayWndDlg& Grid() { return page.GetPlayWndDlg(); }
    CPlayVideoWnd& Window1() { return *Grid().GetPlayVideoWnd(0); }
    PlayWindowWorker& Worker() { return Window1().Worker(); }
    uint32_t CurrentSecond() { return Grid().State().m_sCurrTime; }
    std::wstring Text(const wchar_t* name) {
        auto* label = static_cast<CLabelUI*>(frame.Control(name));
        return label ? std::wstring(label->GetText()) : std::wstring();
    }
    int SliderPosition() { return static_cast<CSliderUI*>(frame.Control(L"Driving_SliderWnd"))->GetValue(); }
    bool ShowsOpenFilePicture() {
        return frame.Control(L"VideoPicture_Ver_1")->IsVisible() && !IsWindowVisible(Window1().GetHWND());
    }
    XPixels Shown() { return GrabXWindow(GetNativeWindowId(Window1().GetHWND())); }
    // Plays the file in window 1 and waits for the engine's media information.
    bool PlayUntilInformed(const std::wstring& path, int width) {
        page.PlayOneRecordFile(path);
        return zv::test::PumpUntil([&] { return Worker().Width() == width; });
    }
    // Once window 1 shows its picture; the repaints of the info bar and the time label run with the messages
    // and reach the X server before the grab, which goes the same way.
    bool SaveScreenshot(const char* name) {
        EXPECT_TRUE(zv::test::PumpUntil([&] { return ShowsColourBars(Shown()); }));
        PumpMessages();
        return PageFrameWindow::SaveScreenshot(name);
    }

    DrivenPlayClock clock;
    PageFrameWindow frame;
    CZVDrivingRecord page;
};

TEST_F(CommonMediaPage, AFilePlaysWithItsInformationAndProgressToItsEnd) {
    struct Case {
        const char* file;
        int width;
        const wchar_t* resolution;
        const wchar_t* audio;
        const wchar_t* total;
    };
    for (const Case& c : {Case{"clip.mp4", 640, L"640x360", L"Yes", L"/00:00:03"},
                          Case{"clip.avi", 320, L"320x240", L"None", L"/00:00:02"}}) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(PlayUntilInformed(Media(c.file), c.width));
        EXPECT_TRUE(zv::test::PumpUntil([&] { return SliderPosition() > 0; }));
        EXPECT_TRUE(zv::test::PumpUntil([&] { return ShowsColourBars(Shown()); }));
        EXPECT_EQ(Text(L"PLAYTOOLWND_Resolving_1"), GetLangString(L"Record_Tool_Resolving") + c.resolution);
        EXPECT_EQ(Text(L"PLAYTOOLWND_Audio_1"), GetLangString(L"Record_Tool_Audio") + c.audio);
        EXPECT_EQ(Text(L"PLAYTOOLWND_Frame_1"), GetLangString(L"Record_Tool_Frame") + L"25");
        EXPECT_EQ(Text(L"PLAYTOOLWND_VideoFormat_1"), GetLangString(L"Record_Tool_VideoFormat") + L"H.264");
        EXPECT_NE(Text(L"Driving_Label_PlayTime").find(c.total), std::wstring::npos);
        if (c.width == 640) {
            EXPECT_TRUE(SaveScreenshot("common_media_mp4_playing.png"));
        }

        // The end of the file ends the job and the window shows its open-file picture again.
        ASSERT_TRUE(zv::test::PumpUntil([&] { return Worker().IsIdle(); }));
        EXPECT_TRUE(zv::test::PumpUntil([&] { return ShowsOpenFilePicture(); }));
        EXPECT_FALSE(EnginePlayerThreadsLive());
    }
}

TEST_F(CommonMediaPage, AStreamWithoutDurationEndsWhenItsPicturesStop) {
    ASSERT_TRUE(PlayUntilInformed(Media("stream.h264"), 320));
    EXPECT_EQ(Grid().State().m_sEndTime, 0u);
    // One second of pictures, then nothing: forty turns of the play's watch later it still plays, until 10 s
    // pass on its clock without progress.
    ASSERT_TRUE(zv::test::PumpUntil([&] { return ShowsColourBars(Shown()); }));
    ASSERT_TRUE(clock.PumpSleeps(40));
    EXPECT_FALSE(Worker().IsIdle());
    clock.MoveAhead(10'001);
    ASSERT_TRUE(zv::test::PumpUntil([&] { return Worker().IsIdle(); }));
    EXPECT_TRUE(zv::test::PumpUntil([&] { return ShowsOpenFilePicture(); }));
}

TEST_F(CommonMediaPage, AFileTheEngineRefusesEndsTheJobAndABoxSaysSo) {
    zv::test::WindowWatch box(L"UIMessageDialog", GetLangString(L"PlayBack_Msg_PlayError") + L"\nnomedia.mp4",
                              [](HWND found) { PostMessage(found, WM_CLOSE, 0, 0); });
    page.PlayOneRecordFile(Media("nomedia.mp4"));
    ASSERT_TRUE(zv::test::PumpUntil([&] { return box.Seen(); }));
    ASSERT_TRUE(zv::test::PumpUntil([&] { return Worker().IsIdle(); }));
    EXPECT_EQ(Worker().Width(), 0);
    EXPECT_TRUE(zv::test::PumpUntil([&] { return ShowsOpenFilePicture(); }));
    EXPECT_FALSE(EnginePlayerThreadsLive());
}

TEST_F(CommonMediaPage, PauseHoldsThePictureAndResumePlaysOn) {
    // Paused before the player is up: it stays still, and the resume starts it.
    page.PlayOneRecordFile(Media("long.mp4"));
    page.PlayOrPause();
    ASSERT_EQ(Worker().GetPlayControl(), PLAYCONTROL_PAUSE);
    ASSERT_TRUE(zv::test::PumpUntil([&] { return Worker().Width() == 1280; }));
    // Forty turns of the paused loop (a second at the least) later, the play has not moved.
    ASSERT_TRUE(clock.PumpSleeps(40));
    EXPECT_EQ(CurrentSecond(), 0u);
    page.PlayOrPause();
    ASSERT_TRUE(zv::test::PumpUntil([&] { return CurrentSecond() >= 2; }));

    // Paused in the middle: neither the progress nor the picture moves.
    page.PlayOrPause();
    ASSERT_TRUE(clock.PumpSleeps(20));  // the pause reached the player and its last picture was drawn
    const uint32_t pausedAt = CurrentSecond();
    const XPixels pausedPicture = Shown();
    ASSERT_TRUE(ShowsColourBars(pausedPicture));
    ASSERT_TRUE(clock.PumpSleeps(60));  // a second and a half at the least
    EXPECT_EQ(CurrentSecond(), pausedAt);
    EXPECT_EQ(Shown().bytes, pausedPicture.bytes);
    EXPECT_FALSE(Worker().IsIdle());

    page.PlayOrPause();
    EXPECT_TRUE(zv::test::PumpUntil([&] { return CurrentSecond() > pausedAt; }));
    EXPECT_NE(Shown().bytes, pausedPicture.bytes);
}

TEST_F(CommonMediaPage, AStopEndsThePlayerAtOnceAndAFileDroppedLaterPlaysInWindowOne) {
    ASSERT_TRUE(PlayUntilInformed(Media("long.mp4"), 1280));
    ASSERT_TRUE(zv::test::PumpUntil([&] { return CurrentSecond() >= 1; }));
    // Idle when the stop returns, with the engine's threads gone: a stop that gave up waiting would leave
    // them running.
    page.StopPlayBack();
    EXPECT_TRUE(Worker().IsIdle());
    EXPECT_FALSE(EnginePlayerThreadsLive());

    // Dropped on window 5 while another file plays: the play stops and the dropped file starts in window 1.
    ASSERT_TRUE(PlayUntilInformed(Media("long.mp4"), 1280));
    ASSERT_TRUE(zv::test::PumpUntil([&] { return CurrentSecond() >= 1; }));
    PostMessage(Grid().GetPlayVideoWnd(4)->GetHWND(), WM_DROPFILES, 0, 0,
                MakePayload<std::vector<std::wstring>>(std::vector<std::wstring>{Media("clip.mp4")}));
    ASSERT_TRUE(zv::test::PumpUntil([&] { return Worker().Width() == 640; }));
    EXPECT_TRUE(zv::test::PumpUntil([&] { return CurrentSecond() >= 1; }));
    EXPECT_EQ(Grid().GetSelectedIndex(), 0);
    EXPECT_EQ(Text(L"PLAYTOOLWND_Resolving_1"), GetLangString(L"Record_Tool_Resolving") + L"640x360");
}

// The program's start-up file is named before the page is initialised.
class CommonMediaPageFromCommandLine : public CommonMediaPage {
protected:
    void SetUp() override {
        zv::SetCmdLineFile(StringToWString(BuildDir() + "/fixtures/pxn/h264.grec"));
        CommonMediaPage::SetUp();
    }
};

TEST_F(CommonMediaPageFromCommandLine, ARecordFileNamedOnTheCommandLinePlaysInWindowOne) {
    EXPECT_EQ(Grid().GetSelectedIndex(), 0);
    const std::wstring resolution = GetLangString(L"Record_Tool_Resolving") + L"320x240";
    ASSERT_TRUE(zv::test::PumpUntil(
        [&] { return Text(L"PLAYTOOLWND_Resolving_1") == resolution && SliderPosition() > 0; }));
    EXPECT_NE(Text(L"Driving_Label_PlayTime").find(L"/00:00:04"), std::wstring::npos);
    EXPECT_TRUE(zv::test::PumpUntil([&] { return ShowsColourBars(Shown()); }));
    EXPECT_TRUE(SaveScreenshot("common_media_grec_command_line.png"));
}

}  // namespace
