// A play window whose info bar is hidden or shown again while it plays or is paused, on the X server with the
// real engine: the window takes the bar's place and the video fills all of it, and once the bar is back the
// video fits above it and the bar is drawn as before.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/win/window_qt.h"
#include "player/pages/ui/driving_record.h"
#include "player/pages/ui/tests/ffmpeg_frames.h"
#include "player/pages/ui/tests/page_frame.h"
#include "player/pages/ui/tests/x11_screen.h"
#include "player/play/core/play_settings.h"
#include "player/play/core/tests/play_test_support.h"
#include "player/play/ui/tests/program_windows.h"
#include "testing/pump_until.h"

namespace {

using namespace zv::win;

// Rows [top, bottom) of an RGB24 picture width pixels wide.
std::vector<uint8_t> Rows(const std::vector<uint8_t>& pixels, int width, int top, int bottom) {
    const size_t stride = static_cast<size_t>(width) * 3;
    return {pixels.begin() + static_cast<long>(stride * top),
            pixels.begin() + static_cast<long>(stride * bottom)};
}

// ffmpeg's decode of the recording's stream scaled to width x height, as RGB24 pictures.
std::vector<std::vector<uint8_t>> FfmpegFrames(int width, int height) {
    return ::FfmpegFrames(std::string(std::getenv("ZV_BUILD_DIR")) + "/fixtures/play/h264.h264", width,
                          height);
}

// Of the frames, the one closest to what the window shows above row `bottom`.
std::vector<uint8_t> ClosestFrame(const std::vector<std::vector<uint8_t>>& frames, const XPixels& shown,
                                  int bottom) {
    std::vector<uint8_t> best;
    double bestPsnr = -1;
    const auto upper = Rows(shown.bytes, shown.width, 0, bottom);
    for (const std::vector<uint8_t>& frame : frames) {
        if (frame.size() != shown.bytes.size()) continue;
        if (const double psnr = Psnr(Rows(frame, shown.width, 0, bottom), upper); psnr > bestPsnr) {
            bestPsnr = psnr;
            best = frame;
        }
    }
    return best;
}

// How many colours the picture holds: a part of a window not drawn yet is one.
size_t Colours(const XPixels& shown) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < shown.bytes.size(); i += 3)
        colours.insert(uint32_t{shown.bytes[i]} << 16 | uint32_t{shown.bytes[i + 1]} << 8 |
                       shown.bytes[i + 2]);
    return colours.size();
}

// Paused or playing.
class InfoBarSwitch : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        zv::play::test::UseProgramSkinsInEnglish();
        // Stretched pictures: every pixel of the window is the picture's.
        zv::play::SetPlaySettingsProvider([] {
            auto settings = std::make_shared<PlaySettings>();
            settings->videoScale = 0;
            settings->mediaInfo = true;
            return settings;
        });
        ASSERT_TRUE(frame.Open(page));
    }
    void TearDown() override {
        frame.Close();
        zv::play::SetPlaySettingsProvider(nullptr);
    }

    CControlUI* Control(const wchar_t* name) { return frame.Control(name); }
    // The frame's pixels in the rectangle, as the X server holds them.
    XPixels FrameArea(RECT rc) {
        const XPixels all = GrabXWindow(GetNativeWindowId(frame.GetHWND()));
        XPixels area{rc.right - rc.left, rc.bottom - rc.top, {}};
        for (int y = rc.top; y < rc.bottom; ++y) {
            const auto row = all.bytes.begin() + (static_cast<long>(y) * all.width + rc.left) * 3;
            area.bytes.insert(area.bytes.end(), row, row + static_cast<long>(area.width) * 3);
        }
        return area;
    }

    PageFrameWindow frame;
    CZVDrivingRecord page;
};

// At a thirty-second of the speed the window shows a new frame only every 1.28 s: what it shows right after
// the switch is its last picture drawn again, or nothing.
TEST_P(InfoBarSwitch, TheVideoTakesTheBarsPlaceAndGivesItBack) {
    const bool paused = GetParam();
    const std::string state = paused ? "paused" : "playing";
    CPlayWndDlg& grid = page.GetPlayWndDlg();
    CPlayVideoWnd* window = grid.GetPlayVideoWnd(0);
    page.PlayOneRecordFile(
        playtest::WriteContainer(playtest::SpecOf(playtest::LoadStream("h264")), "bar.krd"));
    grid.State().m_sPlaySpeed = -5;
    ASSERT_TRUE(zv::test::PumpUntil([&] { return window->Worker().Width() == 320; }));
    CControlUI* bar = Control(L"PLAYTOOLWND_1");
    ASSERT_TRUE(bar->IsVisible());
    const RECT barPlace = bar->GetPos();
    // Both drawn before they are taken as they were: the window shows a picture of the recording and the bar
    // its texts and buttons.
    XPixels withBar;
    ASSERT_TRUE(zv::test::PumpUntil([&] {
        withBar = GrabXWindow(GetNativeWindowId(window->GetHWND()));
        return !withBar.bytes.empty();
    }));
    const auto frames = FfmpegFrames(withBar.width, withBar.height);
    ASSERT_FALSE(frames.empty());
    XPixels barShown;
    EXPECT_TRUE(zv::test::PumpUntil([&] {
        withBar = GrabXWindow(GetNativeWindowId(window->GetHWND()));
        barShown = FrameArea(barPlace);
        return Psnr(ClosestFrame(frames, withBar, withBar.height), withBar.bytes) > 30.0 &&
               Colours(barShown) > 2;
    }));
    if (paused) {
        page.PlayOrPause();
        ASSERT_EQ(window->Worker().GetPlayControl(), PLAYCONTROL_PAUSE);
    }

    grid.ShowPlayToolWnd(false);
    EXPECT_FALSE(bar->IsVisible());
    // The window grows into the bar's place and draws the picture there: what it shows once it is as high.
    const int stripTop = withBar.height;
    const int taller = withBar.height + (barPlace.bottom - barPlace.top);
    const auto tallFrames = FfmpegFrames(withBar.width, taller);
    ASSERT_FALSE(tallFrames.empty());
    XPixels without;
    double upper = 0;
    double strip = 0;
    zv::test::PumpUntil([&] {
        without = GrabXWindow(GetNativeWindowId(window->GetHWND()));
        if (without.height != taller) return false;
        const auto reference = ClosestFrame(tallFrames, without, stripTop);
        upper = Psnr(Rows(reference, without.width, 0, stripTop),
                     Rows(without.bytes, without.width, 0, stripTop));
        strip = Psnr(Rows(reference, without.width, stripTop, without.height),
                     Rows(without.bytes, without.width, stripTop, without.height));
        return upper > 30.0 && strip > 30.0;
    });
    ASSERT_EQ(without.height, taller);
    EXPECT_GT(upper, 30.0) << "the window does not show the video";
    EXPECT_GT(strip, 30.0) << "the strip the bar left is not the video's";
    PageFrameWindow::SaveScreenshot("play_window_info_bar_hidden_" + state + ".png");

    grid.ShowPlayToolWnd(true);
    EXPECT_TRUE(bar->IsVisible());
    // The whole picture fits the smaller window, and the bar is as it was, once both are drawn again.
    XPixels back;
    double fit = 0;
    double barAgain = 0;
    zv::test::PumpUntil([&] {
        back = GrabXWindow(GetNativeWindowId(window->GetHWND()));
        if (back.height != withBar.height) return false;
        fit = Psnr(ClosestFrame(frames, back, back.height), back.bytes);
        barAgain = Psnr(FrameArea(bar->GetPos()).bytes, barShown.bytes);
        return fit > 30.0 && barAgain > 40.0;
    });
    ASSERT_EQ(back.height, withBar.height);
    EXPECT_GT(fit, 30.0) << "the video does not fit the window above the bar";
    EXPECT_GT(barAgain, 40.0) << "the bar is not drawn as before";
    PageFrameWindow::SaveScreenshot("play_window_info_bar_shown_" + state + ".png");
}

INSTANTIATE_TEST_SUITE_P(PlayWindow, InfoBarSwitch, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Paused" : "Playing"; });

}  // namespace
