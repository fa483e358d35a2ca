// File play end to end under the X server, into real X11 windows, with SDL's dummy sound: what the host
// hears, what the window shows, the controls, stop and restart, and SDL state shared with the live players.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "zvgpu/fileplay/tests/play_session.h"
#include "zvgpu/fileplay/tests/window_geometry.h"
#include "zvgpu/tests/bound_player.h"
#include "zvgpu/tests/video_fixture.h"
#include "zvgpu/tests/x11_test_window.h"

namespace zvgpu::fileplay::test {
namespace {

using std::chrono::milliseconds;
using zvgpu::test::X11TestWindow;

// These tests hold the X display alone among the tests that ask for it, but the live players' tests may
// run beside them: windows whose pixels are read lie where none of those lies (left of x = 900 and below
// y = 380, apart from 460..800 x 640..840), and windows that are not read lie off the screen.
constexpr int kOffScreenX = -2000;
constexpr int kOffScreenY = -2000;

CommonPlayMediaInfo MediaInfoOf(const HostEvent& e) {
    CommonPlayMediaInfo info{};
    std::memcpy(&info, e.data.data(), std::min(e.data.size(), sizeof info));
    return info;
}

int RateQuotient(const std::string& rate) {
    int num = 0;
    int den = 0;
    return std::sscanf(rate.c_str(), "%d/%d", &num, &den) == 2 && den > 0 ? num / den : 0;
}

// The part of a grab inside a rectangle, as RGB24.
zvgpu::test::RgbImage Crop(const std::vector<uint32_t>& pixels, int stride, const SDL_Rect& r) {
    zvgpu::test::RgbImage image;
    image.width = r.w;
    image.height = r.h;
    for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * stride + x];
            image.rgb.push_back(static_cast<uint8_t>(p >> 16));
            image.rgb.push_back(static_cast<uint8_t>(p >> 8));
            image.rgb.push_back(static_cast<uint8_t>(p));
        }
    }
    return image;
}

bool AllBlack(const std::vector<uint32_t>& pixels, int stride, const SDL_Rect& r) {
    for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) {
            if (pixels[static_cast<size_t>(y) * stride + x] != 0) return false;
        }
    }
    return true;
}

// ffmpeg's own decode of the picture shown at a time of the media, as RGB24.
zvgpu::test::RgbImage FfmpegPictureAt(const std::string& media, double seconds) {
    const std::string png = (std::filesystem::temp_directory_path() / "fileplay_picture.png").string();
    const std::string command = "ffmpeg -hide_banner -loglevel error -y -ss " + std::to_string(seconds) +
                                " -i '" + media + "' -frames:v 1 -pix_fmt rgb24 '" + png + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    auto image = zvgpu::test::DecodeImage(png);
    std::remove(png.c_str());
    return image;
}

// Waits until the window's pixels stop changing and gives them.
std::vector<uint32_t> SettledGrab(X11TestWindow& window) {
    std::vector<uint32_t> last = window.Grab();
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(milliseconds(50));
        std::vector<uint32_t> now = window.Grab();
        if (now == last) return now;
        last = std::move(now);
    }
    return last;
}

struct MediaCase {
    const char* file;
    bool video;
    bool audio;
};

class MediaEvents : public ::testing::TestWithParam<MediaCase> {};

TEST_P(MediaEvents, MediaInfoComesOnceFirstAndEqualsFfprobe) {
    const MediaCase& c = GetParam();
    const std::string path = MediaPath(c.file);
    X11TestWindow window(320, 240, kOffScreenX, kOffScreenY);
    ASSERT_TRUE(window.ok());
    PlaySession play(path, window.handle());
    play.Start();
    ASSERT_TRUE(play.WaitFor([](const auto& events) {
        return std::count_if(events.begin(), events.end(), [](const HostEvent& e) { return e.code == 2; }) >
               20;
    }));
    ASSERT_EQ(play.Stop(), -1);
    ASSERT_TRUE(play.Join());
    EXPECT_EQ(play.Result(), 0);

    const auto events = play.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().code, kPlayerEventMediaInfo);
    EXPECT_EQ(play.Count(kPlayerEventMediaInfo), 1);
    ASSERT_EQ(events.front().data.size(), 40u);
    const CommonPlayMediaInfo info = MediaInfoOf(events.front());
    if (c.video) {
        EXPECT_EQ(info.width, std::stoi(Probe(path, "stream=width", "v:0")));
        EXPECT_EQ(info.height, std::stoi(Probe(path, "stream=height", "v:0")));
        EXPECT_EQ(info.framerate, RateQuotient(Probe(path, "stream=r_frame_rate", "v:0")));
        const std::string duration = Probe(path, "format=duration");
        if (duration == "N/A")
            EXPECT_EQ(info.duration, INT64_MIN);  // the demuxer does not know it
        else
            EXPECT_EQ(info.duration, std::llround(std::stod(duration) * 1e6));
        EXPECT_EQ(info.videoType, 0);
    } else {
        EXPECT_EQ(info.width, 0);
        EXPECT_EQ(info.height, 0);
        EXPECT_EQ(info.framerate, 0);
        EXPECT_EQ(info.duration, 0);
    }
    if (c.audio) {
        EXPECT_EQ(info.audioChannels, std::stoi(Probe(path, "stream=channels", "a:0")));
        EXPECT_EQ(info.audioSamplerate, std::stoi(Probe(path, "stream=sample_rate", "a:0")));
    } else {
        EXPECT_EQ(info.audioChannels, 0);
        EXPECT_EQ(info.audioSamplerate, 0);
    }

    // Picture times never go back; code 3 comes once, at the close, and only with a picture stream.
    int64_t last_video = 0;
    for (const HostEvent& e : events) {
        if (e.code != kPlayerEventFrame) continue;
        ASSERT_EQ(e.data.size(), 16u);
        CommonPlayFrameInfo frame;
        std::memcpy(&frame, e.data.data(), sizeof frame);
        EXPECT_TRUE(frame.mediatype == 0 || frame.mediatype == 1);
        if (frame.mediatype == 0) {
            EXPECT_GE(static_cast<int64_t>(frame.pts), last_video);
            last_video = static_cast<int64_t>(frame.pts);
        }
    }
    EXPECT_EQ(play.Count(kPlayerEventVideoEnd), c.video ? 1 : 0);
    if (c.video) {
        EXPECT_EQ(events.back().code, kPlayerEventVideoEnd);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, MediaEvents,
    ::testing::Values(MediaCase{"mp4_h264_aac.mp4", true, true}, MediaCase{"avi_mjpeg_pcm.avi", true, true},
                      MediaCase{"audio_only.wav", false, true}, MediaCase{"video_only.mp4", true, false},
                      MediaCase{"variable_rate.mkv", true, false}, MediaCase{"elementary.h264", true, false}),
    [](const auto& info) {
        std::string name = info.param.file;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

TEST(FilePlay, AFileThatCannotBePlayedSendsNoMediaInfoAndReturns0) {
    X11TestWindow window(160, 120, kOffScreenX, kOffScreenY);
    for (const std::string& path : {MediaPath("not_media.bin"), MediaPath("no_such_file.mp4")}) {
        SCOPED_TRACE(path);
        PlaySession play(path, window.handle());
        play.Start();
        ASSERT_TRUE(play.Join());
        EXPECT_EQ(play.Result(), 0);
        EXPECT_EQ(play.Count(kPlayerEventMediaInfo), 0);
    }
    void* slot = nullptr;
    EXPECT_EQ(CommonFilePlay_PlayMediaFile(&slot, nullptr, window.handle(), nullptr, nullptr), -1);
    EXPECT_EQ(CommonFilePlay_StopPlayMediaFile(&slot), -1);
}

TEST(FilePlay, WithoutAWindowTheMediaPlaysWithoutPictures) {
    PlaySession play(MediaPath("mp4_h264_aac.mp4"), nullptr);
    play.Start();
    ASSERT_TRUE(play.WaitRegistered());
    EXPECT_TRUE(play.WaitPictures(10));
    EXPECT_TRUE(play.WaitFor([](const auto& events) { return LastSeconds(events, 1) >= 0; }));
    EXPECT_EQ(play.Stop(), -1);
    ASSERT_TRUE(play.Join());
    EXPECT_EQ(play.Result(), 0);
    EXPECT_EQ(play.Count(kPlayerEventMediaInfo), 1);
}

TEST(FilePlay, ADroppedFileReachesTheHostAsUtf8WithItsNul) {
    X11TestWindow window(160, 120, kOffScreenX, kOffScreenY);
    PlaySession play(MediaPath("video_only.mp4"), window.handle());
    play.Start();
    ASSERT_TRUE(play.WaitRegistered());
    const char* dropped = "/media/录像/行车 2024.mp4";
    SDL_Event event{};
    event.type = SDL_DROPFILE;
    event.drop.file = SDL_strdup(dropped);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    ASSERT_TRUE(play.WaitFor([](const auto& events) {
        return std::any_of(events.begin(), events.end(), [](const HostEvent& e) { return e.code == 5; });
    }));
    for (const HostEvent& e : play.Events()) {
        if (e.code != kPlayerEventDropFile) continue;
        ASSERT_EQ(e.data.size(), std::strlen(dropped) + 1);
        EXPECT_EQ(std::memcmp(e.data.data(), dropped, e.data.size()), 0);
    }
    EXPECT_TRUE(play.WaitPictures(5));  // it plays on
}

TEST(FilePlay, ASeekWhilePausedShowsTheKeyFrameInTheFittedRectangleAndStaysPaused) {
    struct Case {
        const char* file;
        uint64_t seconds;
        const char* screenshot;
    };
    // The second's pictures have no SDL texture format of their own: they are converted.
    const Case cases[] = {{"video_only.mp4", 10, "fileplay_seek_paused"},
                          {"avi_mjpeg_pcm.avi", 2, "fileplay_seek_paused_mjpeg"}};
    {
        // An input that seeks by bytes, played before them, must not change how they seek.
        PlaySession ts(MediaPath("video_only.ts"), nullptr);
        ts.Start();
        ASSERT_TRUE(ts.WaitPictures(2));
        ts.Stop();
        ASSERT_TRUE(ts.Join());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = MediaPath(c.file);
        X11TestWindow window(360, 240, 0, 380);
        const Geometry before = GeometryOf(window.handle());
        PlaySession play(path, window.handle());
        play.Start();
        ASSERT_TRUE(play.WaitRegistered());
        ASSERT_TRUE(play.WaitPictures(3));
        CommonFilePlay_PauseMediaFile(play.Slot(), 1);
        ASSERT_TRUE(WaitRefreshes(2));
        CommonFilePlay_SeekTimeTo(play.Slot(), c.seconds);
        const auto target = static_cast<int64_t>(c.seconds);
        ASSERT_TRUE(play.WaitFor([target](const auto& events) { return LastSeconds(events, 0) == target; }));
        const auto pixels = SettledGrab(window);

        SaveScreenshot(c.screenshot, pixels, 360, 240);
        // 320 x 240 in 360 x 240: bars of 20 on both sides.
        const SDL_Rect picture{20, 0, 320, 240};
        EXPECT_TRUE(AllBlack(pixels, 360, {0, 0, 20, 240}));
        EXPECT_TRUE(AllBlack(pixels, 360, {340, 0, 20, 240}));
        EXPECT_GT(zvgpu::test::Psnr(Crop(pixels, 360, picture),
                                    FfmpegPictureAt(path, static_cast<double>(c.seconds))),
                  30.0);

        // Still paused: ten refreshes later (a third of a second at the least) the picture stays.
        ASSERT_TRUE(WaitRefreshes(10));
        EXPECT_EQ(window.Grab(), pixels);
        EXPECT_EQ(play.LastSeconds(0), target);

        const Geometry after = GeometryOf(window.handle());
        EXPECT_EQ(after.x, before.x);
        EXPECT_EQ(after.y, before.y);
        EXPECT_EQ(after.width, before.width);
        EXPECT_EQ(after.height, before.height);
    }
}

TEST(FilePlay, AResizeOfTheHostIsFollowedAndItsPlaceIsKept) {
    X11TestWindow window(160, 120, 0, 810);
    PlaySession play(MediaPath("video_only.mp4"), window.handle());
    play.Start();
    ASSERT_TRUE(play.WaitPictures(5));
    const Geometry before = GeometryOf(window.handle());
    window.Resize(320, 120);
    ASSERT_TRUE(play.WaitPictures(10));
    const auto pixels = SettledGrab(window);
    SaveScreenshot("fileplay_resized", pixels, 320, 120);
    // The picture is now fitted into 320 x 120: 160 wide in the middle, black beside it.
    EXPECT_TRUE(AllBlack(pixels, 320, {0, 0, 80, 120}));
    EXPECT_TRUE(AllBlack(pixels, 320, {240, 0, 80, 120}));
    EXPECT_FALSE(AllBlack(pixels, 320, {80, 0, 160, 120}));
    const Geometry after = GeometryOf(window.handle());
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.width, 320);
}

TEST(FilePlay, SoundOnlyDrawsTheSpectrum) {
    X11TestWindow window(200, 128, 0, 650);
    PlaySession play(MediaPath("audio_only.wav"), window.handle());
    play.Start();
    ASSERT_TRUE(play.WaitRegistered());
    auto lit = [](const std::vector<uint32_t>& pixels) {
        return std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0; });
    };
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(zv::test::WaitUntil([&] {
        pixels = window.Grab();
        return lit(pixels) > 200;
    }));
    SaveScreenshot("fileplay_spectrum", pixels, 200, 128);
    // Columns of the spectrum colours: red and green from the two channels, blue their mean.
    for (uint32_t p : pixels) {
        const int r = (p >> 16) & 0xFF;
        const int g = (p >> 8) & 0xFF;
        const int b = p & 0xFF;
        if (!p) continue;
        EXPECT_LE(std::abs(b - (r + g) / 2), 2) << std::hex << p;
        if (HasFailure()) break;
    }
}

TEST(FilePlay, PauseTwicePlaysOnAndThePauseStopsTheClocks) {
    X11TestWindow window(320, 240, kOffScreenX, kOffScreenY);
    PlaySession play(MediaPath("mp4_h264_aac.mp4"), window.handle());
    play.Start();
    ASSERT_TRUE(play.WaitRegistered());
    ASSERT_TRUE(play.WaitPictures(5));
    CommonFilePlay_PauseMediaFile(play.Slot(), 1);
    ASSERT_TRUE(WaitRefreshes(2));
    // While paused the clocks stand still: a pause they ran through would leave the pictures behind the sound
    // by the pause's length on resuming, and the player would drop them all to catch up.
    const size_t paused = StatusLines().size();
    ASSERT_TRUE(WaitRefreshes(20));
    const std::vector<StatusLine> lines = StatusLines();
    for (size_t i = paused + 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].clock, lines[paused].clock) << i;
    CommonFilePlay_PauseMediaFile(play.Slot(), 0);
    ASSERT_TRUE(play.WaitPictures(20));
    EXPECT_GE(StatusDrops(), 0);
}

TEST(FilePlay, AStepWhilePausedChangesThePictureOnceAndThenItStays) {
    X11TestWindow window(160, 120, 230, 650);
    PlaySession play(MediaPath("video_only.mp4"), window.handle());
    play.Start();
    ASSERT_TRUE(play.WaitRegistered());
    ASSERT_TRUE(play.WaitPictures(3));
    CommonFilePlay_PauseMediaFile(play.Slot(), 1);
    ASSERT_TRUE(WaitRefreshes(2));
    const auto paused = SettledGrab(window);
    CommonFilePlay_FrameStep(play.Slot());
    std::vector<uint32_t> stepped;
    ASSERT_TRUE(zv::test::WaitUntil([&] {
        stepped = window.Grab();
        return stepped != paused;
    }));
    // Ten refreshes later (a third of a second at the least) the stepped picture stays.
    ASSERT_TRUE(WaitRefreshes(10));
    EXPECT_EQ(window.Grab(), stepped);
}

TEST(FilePlay, StopFromAnotherThreadReturnsAfterThePlayCall) {
    X11TestWindow window(160, 120, kOffScreenX, kOffScreenY);
    PlaySession play(MediaPath("mp4_h264_aac.mp4"), window.handle());
    play.Start();
    ASSERT_TRUE(play.WaitPictures(3));
    EXPECT_EQ(play.Stop(), -1);
    EXPECT_EQ(*play.Slot(), nullptr);
    // The play is over when the stop returns: its threads have ended and the play call is returning. A stop
    // that gave up waiting for a play that went on would find a picture or sound event last, and more of
    // them after it.
    const size_t events = play.Events().size();
    EXPECT_EQ(play.Events().back().code, kPlayerEventVideoEnd);
    ASSERT_TRUE(play.Join());
    EXPECT_EQ(play.Result(), 0);
    EXPECT_EQ(play.Events().size(), events);
}

TEST(FilePlay, AStopRightAfterTheStartEndsThePlay) {
    X11TestWindow window(160, 120, kOffScreenX, kOffScreenY);
    for (int delay_ms : {0, 1, 3, 10}) {
        SCOPED_TRACE(delay_ms);
        PlaySession play(MediaPath("video_only.mp4"), window.handle());
        play.Start();
        while (!play.HasHolder()) std::this_thread::yield();
        std::this_thread::sleep_for(milliseconds(delay_ms));
        play.Stop();
        EXPECT_TRUE(play.Join());
    }
}

TEST(FilePlay, ASecondPlayIsRefusedWhileOneRunsAndAcceptedAfterAStop) {
    X11TestWindow first_window(160, 120, kOffScreenX, kOffScreenY);
    X11TestWindow second_window(160, 120, kOffScreenX, kOffScreenY);
    PlaySession first(MediaPath("video_only.mp4"), first_window.handle());
    first.Start();
    ASSERT_TRUE(first.WaitRegistered());
    void* slot = nullptr;
    EXPECT_EQ(CommonFilePlay_PlayMediaFile(&slot, MediaPath("video_only.mp4").c_str(), second_window.handle(),
                                           nullptr, nullptr),
              -1);
    EXPECT_EQ(slot, nullptr);
    first.Stop();
    PlaySession second(MediaPath("video_only.mp4"), second_window.handle());
    second.Start();
    EXPECT_TRUE(second.WaitPictures(3));
    EXPECT_TRUE(first.Join());
}

TEST(FilePlay, PlaysWhereALivePlayerWasBoundAndCleanedUp) {
    X11TestWindow window(160, 120, 400, 380);
    {
        void* live = nullptr;
        const VideoDecodeParam param{1280, 720, 0, 25, 0};
        ASSERT_EQ(DIRADERU_InitVideoDecoder(&live, &param, 1), 0);
        DIRADERU_SetShowWnd(&live, window.handle(), 0);
        DIRADERU_Uninitgpu(&live);
    }
    PlaySession play(MediaPath("video_only.mp4"), window.handle());
    play.Start();
    ASSERT_TRUE(play.WaitPictures(5));
    const auto pixels = SettledGrab(window);
    EXPECT_FALSE(AllBlack(pixels, 160, {0, 0, 160, 120}));
}

TEST(FilePlay, ALivePlayerBesideItKeepsItsPicturesAndTheFilePlayItsResizes) {
    zvgpu::test::BoundPlayer live(1280, 720, 0, 160, 90, 600, 380);
    X11TestWindow window(160, 120, 550, 860);
    PlaySession play(MediaPath("video_only.mp4"), window.handle());
    play.Start();
    ASSERT_TRUE(play.WaitPictures(3));

    const auto units = zvgpu::test::ReadAccessUnits("h264_720.h264");
    const auto sums = zvgpu::test::ReadFrameMd5("h264_720.md5");
    ASSERT_EQ(units.size(), sums.size());
    window.Resize(320, 120);
    for (size_t i = 0; i < units.size(); ++i) {
        ASSERT_EQ(live.Push(units[i]).result, 0);
        EXPECT_EQ(live.PictureMd5(), sums[i]) << i;
        std::this_thread::sleep_for(milliseconds(40));
    }
    EXPECT_FALSE(AllBlack(live.window.Grab(), 160, {0, 0, 160, 90}));
    ASSERT_TRUE(play.WaitPictures(5));
    const auto pixels = SettledGrab(window);
    EXPECT_TRUE(AllBlack(pixels, 320, {0, 0, 80, 120}));
    EXPECT_FALSE(AllBlack(pixels, 320, {80, 0, 160, 120}));
}

}  // namespace
}  // namespace zvgpu::fileplay::test
