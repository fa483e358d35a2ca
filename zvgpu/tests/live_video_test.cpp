// Live decoding and presentation: pictures equal ffmpeg's decode of the same streams, rebuilds on size
// changes, clean-up from another thread, letterboxing in a real X11 window, the OSD text and the picture
// size.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "zvgpu/src/letterbox.h"
#include "zvgpu/src/thread_player_slot.h"
#include "zvgpu/src/window_events.h"
#include "zvgpu/tests/bound_player.h"
#include "zvgpu/tests/other_sdl_window.h"

namespace zvgpu::test {
namespace {

// Pushes a whole stream one access unit per call; every picture must equal ffmpeg's own decode.
void ExpectStreamDecodesLikeFfmpeg(BoundPlayer& player, const StreamCase& s, bool markKeys = true) {
    const auto units = ReadAccessUnits(s.stream);
    const auto sums = ReadFrameMd5(s.md5);
    ASSERT_EQ(units.size(), sums.size());
    for (size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(std::string(s.stream) + " picture " + std::to_string(i));
        AccessUnit unit = units[i];
        unit.key = unit.key && markKeys;
        const PushResult r = player.Push(unit);
        ASSERT_EQ(r.result, 0);
        EXPECT_EQ(r.width, s.width);
        EXPECT_EQ(r.height, s.height);
        EXPECT_EQ(r.frameBytes, s.width * s.height * 3 / 2);
        EXPECT_EQ(player.PictureMd5(), sums[i]);
    }
}

// Pushes the access units from `from` on; each must give ffmpeg's picture.
void ExpectFfmpegPicturesFrom(BoundPlayer& player, const std::vector<AccessUnit>& units,
                              const std::vector<std::string>& sums, size_t from) {
    for (size_t i = from; i < units.size(); ++i) {
        ASSERT_EQ(player.Push(units[i]).result, 0) << "picture " << i;
        EXPECT_EQ(player.PictureMd5(), sums[i]) << "picture " << i;
    }
}

class LiveDecode : public ::testing::TestWithParam<StreamCase> {};

TEST_P(LiveDecode, EveryPushedAccessUnitGivesFfmpegsPicture) {
    const StreamCase& s = GetParam();
    BoundPlayer player(s.width, s.height, s.videoType);
    ASSERT_EQ(player.setup, 0);
    ASSERT_EQ(player.bind, 0);
    EXPECT_FALSE(player.player()->HardwareDecoding());
    ExpectStreamDecodesLikeFfmpeg(player, s);
}

INSTANTIATE_TEST_SUITE_P(Streams, LiveDecode, ::testing::Values(kH264_720, kH264_1080, kH265_720, kH265_1080),
                         [](const auto& info) {
                             const std::string name = info.param.md5;
                             return name.substr(0, name.find('.'));
                         });

struct SizeChangeCase {
    StreamCase first;
    StreamCase second;
    bool markKeys;  // without key marks the parameter sets are not read: only the decoded size changes
};

class LiveSizeChange : public ::testing::TestWithParam<SizeChangeCase> {};

TEST_P(LiveSizeChange, PicturesFollowTheNewSize) {
    const SizeChangeCase& c = GetParam();
    BoundPlayer player(c.first.width, c.first.height, c.first.videoType);
    ASSERT_EQ(player.bind, 0);
    ExpectStreamDecodesLikeFfmpeg(player, c.first);
    ExpectStreamDecodesLikeFfmpeg(player, c.second, c.markKeys);
    EXPECT_EQ(player.player()->LastPicture().width, c.second.width);
}

INSTANTIATE_TEST_SUITE_P(Streams, LiveSizeChange,
                         ::testing::Values(SizeChangeCase{kH264_720, kH264_1080, true},
                                           SizeChangeCase{kH265_720, kH265_1080, true},
                                           SizeChangeCase{kH264_1080, kH264_720, true},
                                           SizeChangeCase{kH264_720, kH264_1080, false}),
                         [](const auto& info) {
                             return std::string(info.param.first.md5).substr(0, 4) +
                                    std::to_string(info.param.first.height) + "To" +
                                    std::to_string(info.param.second.height) +
                                    (info.param.markKeys ? "" : "Unmarked");
                         });

// A key mark on a frame without parameter sets gives no size: the decoder keeps its set-up and its
// reference pictures, so every following picture still equals ffmpeg's.
TEST(LiveVideo, KeyMarksOnFramesWithoutParameterSetsKeepTheDecoder) {
    for (const StreamCase& s : {kH264_720, kH265_720}) {
        SCOPED_TRACE(s.stream);
        BoundPlayer player(s.width, s.height, s.videoType);
        ASSERT_EQ(player.bind, 0);
        const auto units = ReadAccessUnits(s.stream);
        const auto sums = ReadFrameMd5(s.md5);
        ASSERT_FALSE(units[1].key);
        for (size_t i = 0; i < units.size(); ++i) {
            AccessUnit unit = units[i];
            unit.key = true;
            ASSERT_EQ(player.Push(unit).result, 0);
            EXPECT_EQ(player.PictureMd5(), sums[i]) << "picture " << i;
        }
    }
}

TEST(LiveVideo, CleanupFromAnotherThreadLeavesAPlayerThatRebuildsAtTheNextKeyFrame) {
    BoundPlayer player(1280, 720, 0);
    ASSERT_EQ(player.bind, 0);
    const auto units = ReadAccessUnits(kH264_720.stream);
    const auto sums = ReadFrameMd5(kH264_720.md5);
    ASSERT_TRUE(units[0].key && units[5].key && !units[6].key);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(player.Push(units[i]).result, 0);

    void* before = player.slot;
    std::thread([&] { DIRADERU_Uninitgpu(&player.slot); }).join();
    ASSERT_EQ(player.slot, before);

    EXPECT_EQ(player.Push(units[3]).result, -2);
    EXPECT_EQ(DIRADERU_ShowLastFrame(&player.slot), -2);
    EXPECT_EQ(DIRADERU_SavePictureFile(
                  &player.slot,
                  (std::filesystem::temp_directory_path() / "zvgpu-after-cleanup.bmp").wstring().c_str(), 2),
              -1);
    ExpectFfmpegPicturesFrom(player, units, sums, 5);
}

TEST(LiveVideo, MainThreadSnapshotsAndCleanUpsWhileTheWorkerDecodes) {
    BoundPlayer player(1280, 720, 0);
    ASSERT_EQ(player.bind, 0);
    const auto units = ReadAccessUnits(kH264_720.stream);
    const auto sums = ReadFrameMd5(kH264_720.md5);
    const std::wstring wideBmp = (std::filesystem::temp_directory_path() / "zvgpu-concurrent.bmp").wstring();
    std::atomic<bool> decoding{true};
    std::thread main([&] {
        for (int i = 0; decoding; ++i) {
            const int saved = DIRADERU_SavePictureFile(&player.slot, wideBmp.c_str(), 2);
            EXPECT_TRUE(saved == 0 || saved == -1) << saved;
            DIRADERU_SetVideoDisplayScale(&player.slot, i % 2);
            if (i % 3 == 0) DIRADERU_Uninitgpu(&player.slot);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    for (int round = 0; round < 4; ++round) {
        for (const auto& unit : units) {
            const int result = player.Push(unit).result;
            EXPECT_TRUE(result == 0 || result == -2) << result;
        }
    }
    decoding = false;
    main.join();
    // Whatever the last clean-up left, the next key frame decodes ffmpeg's picture.
    ExpectFfmpegPicturesFrom(player, units, sums, 0);
}

TEST(LiveVideo, ReleasingOnePlayerOfAThreadLeavesItsOtherPlayerWhole) {
    BoundPlayer first(1280, 720, 0);
    BoundPlayer second(1280, 720, 0);
    ASSERT_EQ(first.bind, 0);
    ASSERT_EQ(second.bind, 0);
    const auto units = ReadAccessUnits(kH264_720.stream);
    const auto sums = ReadFrameMd5(kH264_720.md5);
    ASSERT_EQ(second.Push(units[0]).result, 0);
    DIRADERU_Uninitgpu(&first.slot);  // made on this thread: destroyed
    first.slot = nullptr;
    ExpectFfmpegPicturesFrom(second, units, sums, 1);
}

TEST(LiveVideo, DrainingWithoutDataLeavesTheDecoderReadyForTheNextFrames) {
    BoundPlayer player(1280, 720, 0);
    ASSERT_EQ(player.bind, 0);
    const auto units = ReadAccessUnits(kH264_720.stream);
    const auto sums = ReadFrameMd5(kH264_720.md5);
    for (size_t i = 0; i < 5; ++i) ASSERT_EQ(player.Push(units[i], false).result, 0);
    int32_t bytes = -1, width = -1, height = -1;
    EXPECT_EQ(DIRADERU_DecodeFrame(&player.slot, nullptr, 0, 0, nullptr, &bytes, &width, &height, false), 0);
    ExpectFfmpegPicturesFrom(player, units, sums, 5);
}

TEST(LiveVideo, SettingUpAFilledSlotAgainKeepsItsPlayer) {
    BoundPlayer player(1280, 720, 0);
    void* first = player.slot;
    const VideoDecodeParam param{1920, 1080, 0, 25, 0};
    EXPECT_EQ(DIRADERU_InitVideoDecoder(&player.slot, &param, 1), 0);
    EXPECT_EQ(player.slot, first);
}

TEST(LiveVideo, LetterboxTargets) {
    struct Case {
        int w, h, W, H, scale;
        TargetRect expected;
    };
    const Case cases[] = {
        {1920, 1080, 1000, 1000, 1, {0, 219, 1000, 562}},  // bars above and below
        {352, 288, 1000, 400, 1, {256, 0, 488, 400}},      // bars left and right
        {1280, 720, 1280, 720, 1, {0, 0, 1280, 720}},      // same shape: no bars
        {1920, 1080, 1000, 1000, 0, {0, 0, 1000, 1000}},   // stretched
        {1920, 1080, 1000, 1000, 2, {0, 0, 1000, 1000}},
    };
    for (const Case& c : cases) {
        const TargetRect r = LetterboxRect(c.w, c.h, c.W, c.H, c.scale);
        EXPECT_EQ(std::tie(r.x, r.y, r.w, r.h),
                  std::tie(c.expected.x, c.expected.y, c.expected.w, c.expected.h))
            << c.w << "x" << c.h << " in " << c.W << "x" << c.H << " scale " << c.scale;
    }
}

bool AllBlack(const std::vector<uint32_t>& pixels, int width, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (pixels[static_cast<size_t>(y) * width + x] != 0) return false;
        }
    }
    return true;
}

TEST(LiveVideo, PresentsIntoANativeChildWindowWithLetterboxBars) {
    struct Case {
        StreamCase stream;
        int W, H;
        TargetRect picture;
    };
    const Case cases[] = {{kH264_1080, 1000, 1000, {0, 219, 1000, 562}},
                          {kH264_720, 1000, 400, {144, 0, 711, 400}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream.stream);
        // Right of and below every other test's window.
        BoundPlayer player(c.stream.width, c.stream.height, 0, c.W, c.H, 900, 40);
        ASSERT_TRUE(player.window.ok());
        ASSERT_EQ(player.bind, 0);
        DIRADERU_SetVideoDisplayScale(&player.slot, 1);
        ASSERT_EQ(player.Push(ReadAccessUnits(c.stream.stream)[0]).result, 0);
        auto pixels = player.window.Grab();
        ASSERT_EQ(pixels.size(), static_cast<size_t>(c.W) * c.H);
        const TargetRect& p = c.picture;
        EXPECT_TRUE(AllBlack(pixels, c.W, 0, 0, c.W, p.y));
        EXPECT_TRUE(AllBlack(pixels, c.W, 0, p.y + p.h, c.W, c.H));
        EXPECT_TRUE(AllBlack(pixels, c.W, 0, 0, p.x, c.H));
        EXPECT_TRUE(AllBlack(pixels, c.W, p.x + p.w, 0, c.W, c.H));
        EXPECT_FALSE(AllBlack(pixels, c.W, p.x, p.y, p.x + p.w, p.y + 2));
        EXPECT_FALSE(AllBlack(pixels, c.W, p.x, p.y + p.h - 2, p.x + p.w, p.y + p.h));

        // Stretched: the last picture drawn again covers the whole window.
        DIRADERU_SetVideoDisplayScale(&player.slot, 0);
        ASSERT_EQ(DIRADERU_ShowLastFrame(&player.slot), 0);
        pixels = player.window.Grab();
        EXPECT_FALSE(AllBlack(pixels, c.W, 0, 0, c.W, 2));
        EXPECT_FALSE(AllBlack(pixels, c.W, 0, c.H - 2, c.W, c.H));
    }
}

TEST(LiveVideo, FollowsTheHostsResizesOfItsWindow) {
    BoundPlayer player(1920, 1080, 0, 320, 180, 460, 640);
    ASSERT_EQ(player.bind, 0);
    DIRADERU_SetVideoDisplayScale(&player.slot, 1);
    const auto units = ReadAccessUnits(kH264_1080.stream);
    ASSERT_EQ(player.Push(units[0]).result, 0);
    player.window.Resize(400, 400);  // the picture now fills rows 87 to 311
    ASSERT_EQ(player.Push(units[1]).result, 0);
    const auto pixels = player.window.Grab();
    EXPECT_TRUE(AllBlack(pixels, 400, 0, 0, 400, 87));
    EXPECT_FALSE(AllBlack(pixels, 400, 0, 87, 400, 89));
    EXPECT_FALSE(AllBlack(pixels, 400, 0, 310, 400, 312));
    EXPECT_TRUE(AllBlack(pixels, 400, 0, 312, 400, 400));
}

TEST(LiveVideo, TwoPlayersFollowTheirOwnWindowsAndLeaveOtherWindowsEventsQueued) {
    // Left of and below every window whose pixels another test reads.
    BoundPlayer resized(1920, 1080, 0, 320, 180, 0, 400);
    BoundPlayer kept(1920, 1080, 0, 320, 180, 0, 830);
    ASSERT_EQ(resized.bind, 0);
    ASSERT_EQ(kept.bind, 0);
    OtherSdlWindow other(100, 100, 700, 0);
    ASSERT_TRUE(other.ok());
    for (BoundPlayer* player : {&resized, &kept}) DIRADERU_SetVideoDisplayScale(&player->slot, 1);
    const auto units = ReadAccessUnits(kH264_1080.stream);
    ASSERT_EQ(resized.Push(units[0]).result, 0);
    ASSERT_EQ(kept.Push(units[0]).result, 0);

    resized.window.Resize(400, 400);  // the picture now fills rows 87 to 311
    other.Resize(150, 120);
    ASSERT_EQ(kept.Push(units[1]).result, 0);  // reads the events of all three windows
    ASSERT_EQ(resized.Push(units[1]).result, 0);

    const auto big = resized.window.Grab();
    EXPECT_TRUE(AllBlack(big, 400, 0, 0, 400, 87));
    EXPECT_FALSE(AllBlack(big, 400, 0, 87, 400, 89));
    EXPECT_FALSE(AllBlack(big, 400, 0, 310, 400, 312));
    EXPECT_TRUE(AllBlack(big, 400, 0, 312, 400, 400));
    const auto same = kept.window.Grab();
    EXPECT_FALSE(AllBlack(same, 320, 0, 0, 320, 2));
    EXPECT_FALSE(AllBlack(same, 320, 0, 178, 320, 180));
    EXPECT_TRUE(other.SizeChangeQueued());
}

// The threads on which SDL's watchers, the renderers' among them, saw a window's size change.
class SizeChangeWatch {
public:
    explicit SizeChangeWatch(uint32_t windowId) : m_windowId(windowId) { SDL_AddEventWatch(Record, this); }
    ~SizeChangeWatch() { SDL_DelEventWatch(Record, this); }
    std::vector<std::thread::id> Threads() {
        std::lock_guard lock(m_lock);
        return m_threads;
    }

private:
    static int Record(void* self, SDL_Event* event) {
        auto* watch = static_cast<SizeChangeWatch*>(self);
        if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
            event->window.windowID == watch->m_windowId) {
            std::lock_guard lock(watch->m_lock);
            watch->m_threads.push_back(std::this_thread::get_id());
        }
        return 1;
    }

    const uint32_t m_windowId;
    std::mutex m_lock;
    std::vector<std::thread::id> m_threads;
};

// Two workers each draw their own player. A resize of one's window, read from the display connection by the
// other, must not reach the resized window's renderer there: on a resize the renderer rebuilds the window's
// surface, which its own thread may be drawing into at that moment. The windows lie off the screen: no
// pixels are read.
TEST(LiveVideo, AResizeReadByAnotherWorkerReachesTheRendererOnItsOwnThread) {
    BoundPlayer resized(1920, 1080, 0, 320, 180, -2000, -2000);
    ASSERT_EQ(resized.bind, 0);
    const auto units = ReadAccessUnits(kH264_1080.stream);
    ASSERT_EQ(resized.Push(units[0]).result, 0);
    const uint32_t windowId = resized.player()->WindowId();
    ASSERT_NE(windowId, 0u);
    SizeChangeWatch watch(windowId);

    resized.window.Resize(400, 400);
    std::thread([&] {
        BoundPlayer reader(1920, 1080, 0, 160, 90, -2000, -2000);
        ASSERT_EQ(reader.bind, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (size_t i = 0; !HasHeldBackWindowEvents(windowId) && watch.Threads().empty(); ++i) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
            ASSERT_EQ(reader.Push(units[i % units.size()]).result, 0);  // every drawing reads the events
        }
    }).join();
    EXPECT_TRUE(watch.Threads().empty());

    ASSERT_EQ(resized.Push(units[1]).result, 0);
    EXPECT_EQ(watch.Threads(), std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_FALSE(HasHeldBackWindowEvents(windowId));
}

// Three workers draw while the host keeps resizing the first one's window. Whichever worker reads the
// resizes, the drawing one never meets a freed surface, nor puts an image wider than the surface it drew into
// (X11 would end the process).
TEST(LiveVideo, WorkersKeepDrawingWhileTheHostResizesOneOfTheirWindows) {
    std::atomic<bool> stop{false};
    std::atomic<X11TestWindow*> resized{nullptr};
    const auto units = ReadAccessUnits(kH264_720.stream);
    auto worker = [&](bool first) {
        BoundPlayer player(1280, 720, 0, 320, 180, -2000, -2000);
        bool drawing = player.bind == 0;
        EXPECT_TRUE(drawing);
        if (first) resized = &player.window;
        // The window stays until the host has stopped resizing it.
        for (size_t i = 0; !stop; ++i) {
            if (drawing && player.Push(units[i % units.size()]).result != 0) {
                ADD_FAILURE() << "picture " << i;
                drawing = false;
            }
            if (!drawing) std::this_thread::yield();
        }
    };
    std::thread workers[] = {std::thread(worker, true), std::thread(worker, false),
                             std::thread(worker, false)};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!resized && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    for (int i = 0; i < 2000 && resized; ++i) {
        resized.load()->Resize(320 + (i % 2) * 40, 180 + (i % 3) * 10);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    stop = true;
    for (std::thread& w : workers) w.join();
}

// A worker that ends without the clean-up export: its player goes with it, on its thread, and the slot it
// leaves behind counts as empty.
TEST(LiveVideo, AThreadThatEndsReleasesThePlayersItMade) {
    const int before = LivePlayerCount();
    void* slot = nullptr;
    X11TestWindow window(320, 180);  // the host's window outlives its worker
    std::thread([&] {
        const VideoDecodeParam param{1280, 720, 0, 25, 0};
        ASSERT_EQ(DIRADERU_InitVideoDecoder(&slot, &param, 1), 0);
        ASSERT_EQ(DIRADERU_SetShowWnd(&slot, window.handle(), 0), 0);
        const AccessUnit key = ReadAccessUnits(kH264_720.stream)[0];
        int32_t bytes = 0, width = 0, height = 0;
        EXPECT_EQ(DIRADERU_DecodeFrame(&slot, key.data.data(), static_cast<uint32_t>(key.data.size()), 3,
                                       nullptr, &bytes, &width, &height, true),
                  0);
        EXPECT_EQ(LivePlayerCount(), before + 1);
    }).join();
    EXPECT_EQ(LivePlayerCount(), before);
    ASSERT_NE(slot, nullptr);  // the caller's slot is left as it was
    EXPECT_EQ(DIRADERU_ShowLastFrame(&slot), -1);
    EXPECT_EQ(DIRADERU_SavePictureFile(
                  &slot, (std::filesystem::temp_directory_path() / "zvgpu-gone.bmp").wstring().c_str(), 2),
              -1);
    DIRADERU_Uninitgpu(&slot);
    EXPECT_EQ(LivePlayerCount(), before);
}

TEST(LiveVideo, BindingFailsWithoutAWindow) {
    void* slot = nullptr;
    const VideoDecodeParam param{1280, 720, 0, 25, 0};
    ASSERT_EQ(DIRADERU_InitVideoDecoder(&slot, &param, 1), 0);
    EXPECT_EQ(DIRADERU_SetShowWnd(&slot, nullptr, 0), -1);
    // Nothing to decode into: frames are refused, key frame or not.
    const auto units = ReadAccessUnits(kH264_720.stream);
    int32_t bytes = -1, width = -1, height = -1;
    for (const auto& unit : {units[0], units[1]}) {
        EXPECT_EQ(DIRADERU_DecodeFrame(&slot, unit.data.data(), static_cast<uint32_t>(unit.data.size()),
                                       unit.key ? 3 : 0, nullptr, &bytes, &width, &height, true),
                  -2);
    }
    EXPECT_EQ(width, -1);
    EXPECT_EQ(DIRADERU_ShowLastFrame(&slot), -2);
    EXPECT_EQ(DIRADERU_SetExitFlag(&slot, 7), 0);
    DIRADERU_Uninitgpu(&slot);
}

TEST(LiveVideo, OsdTextKeepsAtMost49BytesOfTheTextAndWholeCharacters) {
    BoundPlayer player(1280, 720, 0);
    const std::string longText(200, 'x');
    const std::string cutCharacter = std::string(48, 'a') + "\xe4\xb8\xad" + "b";  // a 3-byte character at 48
    struct Case {
        const char* text;
        int length;
        std::string expected;
    };
    const Case cases[] = {
        {"speed,alarm", 11, "speed,alarm"},
        {"ab", 40, "ab"},  // only the text's own bytes, never past its end
        {longText.c_str(), 200, std::string(49, 'x')},
        {cutCharacter.c_str(), static_cast<int>(cutCharacter.size()), std::string(48, 'a')},
        {"\xe4\xb8\xad\xe6\x96\x87", 6, "\xe4\xb8\xad\xe6\x96\x87"},
        {"abc", 0, ""},
        {"abc", -5, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DIRADERU_SetOSDText(&player.slot, c.text, c.length), 0);
        EXPECT_EQ(player.player()->OsdText(), c.expected) << c.text;
    }
}

TEST(PictureSize, KeyFramesGiveTheirParameterSetSize) {
    struct Case {
        StreamCase stream;
        uint16_t width, height;
    };
    // H.264 reports whole macroblocks (1088), H.265 its luma sample size.
    const Case cases[] = {
        {kH264_720, 1280, 720}, {kH264_1080, 1920, 1088}, {kH265_720, 1280, 720}, {kH265_1080, 1920, 1088}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream.stream);
        const auto units = ReadAccessUnits(c.stream.stream);
        uint16_t w = 1, h = 2;
        const auto& key = units[0].data;
        EXPECT_EQ(DIRADERU_GetWidthAndHeightByIFrame(c.stream.videoType, key.data(),
                                                     static_cast<int>(key.size()), &w, &h),
                  1);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        const auto& p = units[1].data;
        w = 1;
        h = 2;
        EXPECT_EQ(DIRADERU_GetWidthAndHeightByIFrame(c.stream.videoType, p.data(), static_cast<int>(p.size()),
                                                     &w, &h),
                  0);
        EXPECT_EQ(w, 1);
        EXPECT_EQ(h, 2);
    }
    uint16_t w = 0, h = 0;
    EXPECT_EQ(DIRADERU_GetWidthAndHeightByIFrame(0, nullptr, 100, &w, &h), 0);
}

}  // namespace
}  // namespace zvgpu::test
