// Frame-by-frame play of media files and of AVI media read through a callback, into real X11 windows: every
// picture equals ffmpeg's decode, packet times equal ffprobe's, a slow reader still reaches the end, and the
// sound reaches the output channel by channel (recorded by SDL's disk driver).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "testing/wait_until.h"
#include "zvgpu/include/zvgpu.h"
#include "zvgpu/src/thread_player_slot.h"
#include "zvgpu/src/zv_play.h"
#include "zvgpu/tests/video_fixture.h"
#include "zvgpu/tests/x11_test_window.h"

namespace zvgpu::test {
namespace {

struct MediaCase {
    const char* file;
    int videoType;
};

struct Packet {
    int type;
    int64_t timeMs;
};

// One media player bound to its own window, driven through the exports.
class MediaWindow {
public:
    MediaWindow() : window(320, 240) {}
    ~MediaWindow() {
        if (slot) VIDEOPLAY_UnitMediaFile(&slot);
    }

    CZVPlay* player() const { return static_cast<CZVPlay*>(slot); }

    // Reads and decodes to the end: the packets read and each new picture's MD5, in order.
    std::vector<std::string> PlayToEnd(std::vector<Packet>* packets = nullptr,
                                       std::chrono::milliseconds perPicture = {}) {
        std::vector<std::string> pictures;
        const auto keep = [&] {
            const auto data = player()->LastPicture().data;
            if (data.empty()) return;
            const std::string sum = Md5Hex(data);
            if (pictures.empty() || pictures.back() != sum) pictures.push_back(sum);
        };
        int32_t type = -1;
        uint64_t time = 0;
        while (VIDEOPLAY_ReadOneFrame(&slot, &type, &time) == 0) {
            if (packets) packets->push_back({type, static_cast<int64_t>(time)});
            EXPECT_GE(VIDEOPLAY_DecodeOneFrame(&slot, type), 0);
            if (type == 0) {
                keep();
                std::this_thread::sleep_for(perPicture);
            }
        }
        keep();  // what the end's drain showed
        return pictures;
    }

    X11TestWindow window;
    void* slot = nullptr;
};

class MediaPlay : public ::testing::TestWithParam<MediaCase> {};

TEST_P(MediaPlay, EveryPictureEqualsFfmpegsAndPacketTimesEqualFfprobes) {
    const MediaCase& c = GetParam();
    const std::string path = FixturePath(c.file);
    MediaWindow media;
    VideoDecodeParam param{};
    uint64_t duration = 0;
    ASSERT_EQ(VIDEOPLAY_InitMediaFile(&media.slot, path.c_str(), &param, nullptr, &duration), 0);
    EXPECT_EQ(param.width, 320);
    EXPECT_EQ(param.height, 240);
    EXPECT_EQ(param.videoType, c.videoType);
    EXPECT_EQ(param.framerate, 25);
    EXPECT_NEAR(static_cast<double>(duration), 2e6, 0.1e6);
    ASSERT_EQ(VIDEOPLAY_SetShowWnd(&media.slot, media.window.handle(), 0), 0);

    std::vector<Packet> packets;
    EXPECT_EQ(media.PlayToEnd(&packets), ReadFrameMd5(std::string(c.file) + ".md5"));

    // Each stream's packet times in its own time base, as ffprobe gives them.
    std::istringstream probe(
        CommandOutput("ffprobe -v error -show_entries packet=stream_index,pts_time "
                      "-of csv=p=0 '" +
                      path + "'"));
    std::vector<Packet> expected;
    for (std::string line; std::getline(probe, line);) {
        int stream = -1;
        double seconds = 0;  // stays 0 for a packet without a time ("N/A")
        if (std::sscanf(line.c_str(), "%d,%lf", &stream, &seconds) >= 1)
            expected.push_back({stream, std::llround(seconds * 1000)});
    }
    ASSERT_EQ(packets.size(), expected.size());
    for (size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i].type, expected[i].type) << "packet " << i;
        EXPECT_NEAR(packets[i].timeMs, expected[i].timeMs, 1) << "packet " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MediaPlay,
                         ::testing::Values(MediaCase{"media_h264.mp4", 0}, MediaCase{"media_h265.MP4", 1},
                                           MediaCase{"media_h264.avi", 0}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST(MediaPlayFile, AReaderSlowerThanRealTimeReachesTheEnd) {
    MediaWindow media;
    const std::string path = FixturePath("media_h264.mp4");
    ASSERT_EQ(VIDEOPLAY_InitMediaFile(&media.slot, path.c_str(), nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(VIDEOPLAY_SetShowWnd(&media.slot, media.window.handle(), 0), 0);
    const auto pictures = media.PlayToEnd(nullptr, std::chrono::milliseconds(100));  // 2.5 times slower
    EXPECT_EQ(pictures.size(), ReadFrameMd5("media_h264.mp4.md5").size());
}

TEST(MediaPlayFile, FailuresAndAnOccupiedSlot) {
    MediaWindow media;
    const std::string sound = FixturePath("media_sound_only.mp4");
    // A file without video: -1, and the player stays in the slot for the release.
    EXPECT_EQ(VIDEOPLAY_InitMediaFile(&media.slot, sound.c_str(), nullptr, nullptr, nullptr), -1);
    ASSERT_NE(media.slot, nullptr);
    void* player = media.slot;
    EXPECT_EQ(VIDEOPLAY_InitMediaFile(&media.slot, "/nonexistent/media.mp4", nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(media.slot, player);  // the same player, its media released first
    int32_t type = 0;
    uint64_t time = 0;
    EXPECT_EQ(VIDEOPLAY_ReadOneFrame(&media.slot, &type, &time), -1);
    EXPECT_EQ(VIDEOPLAY_DecodeOneFrame(&media.slot, 0), -1);

    const std::string path = FixturePath("media_h264.mp4");
    ASSERT_EQ(VIDEOPLAY_InitMediaFile(&media.slot, path.c_str(), nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(media.slot, player);
    ASSERT_EQ(VIDEOPLAY_ReadOneFrame(&media.slot, &type, &time), 0);
    EXPECT_EQ(VIDEOPLAY_DecodeOneFrame(&media.slot, 2), -1);
    EXPECT_EQ(VIDEOPLAY_SeekTimeTo(&media.slot, 1), -1);
    EXPECT_EQ(VIDEOPLAY_UnitMediaFile(&media.slot), 0);
    EXPECT_EQ(VIDEOPLAY_ReadOneFrame(&media.slot, &type, &time), -1);

    // A live player's slot is reused too, and the media player joins no thread's list.
    const int before = LivePlayerCount();
    void* fresh = nullptr;
    ASSERT_EQ(VIDEOPLAY_InitMediaFile(&fresh, path.c_str(), nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(LivePlayerCount(), before + 1);
    std::thread([&] { EXPECT_EQ(VIDEOPLAY_UnitMediaFile(&fresh), 0); }).join();
    EXPECT_EQ(LivePlayerCount(), before + 1);
    EXPECT_EQ(VIDEOPLAY_UnitMediaFile(&fresh), 0);
}

// In-memory media: the AVI handed over by a read callback in small pieces.
struct MemoryMedia {
    std::vector<char> bytes;
    size_t at = 0;
    static int Read(void* opaque, uint8_t* buffer, int size) {
        auto* self = static_cast<MemoryMedia*>(opaque);
        const size_t n = std::min<size_t>({static_cast<size_t>(size), 1000, self->bytes.size() - self->at});
        std::memcpy(buffer, self->bytes.data() + self->at, n);
        self->at += n;
        return static_cast<int>(n);
    }
};

TEST(MediaPlayMemory, TheAviThroughAReadCallbackGivesTheSamePictures) {
    std::ifstream in(FixturePath("media_h264.avi"), std::ios::binary);
    MemoryMedia source{{std::istreambuf_iterator<char>(in), {}}};
    ASSERT_FALSE(source.bytes.empty());
    X11TestWindow window(320, 240);
    void* slot = nullptr;
    VideoDecodeParam param{};
    uint64_t duration = 0;
    ASSERT_EQ(DIRADERU_MemoryInitMediaFile(&slot, MemoryMedia::Read, &source, &param, nullptr, &duration), 0);
    EXPECT_EQ(param.width, 320);
    EXPECT_EQ(param.height, 240);
    EXPECT_EQ(param.framerate, 25);
    ASSERT_EQ(VIDEOPLAY_SetShowWnd(&slot, window.handle(), 0), 0);
    auto* player = static_cast<CZVPlay*>(slot);
    std::vector<std::string> pictures;
    int32_t type = -1;
    uint64_t time = 0;
    int audioPackets = 0;
    while (DIRADERU_MemoryReadOneFrame(&slot, &type, &time) == 0) {
        if (type == 1) {
            ++audioPackets;
            EXPECT_EQ(DIRADERU_MemoryDecodeOneFrame(&slot, 1), -1);
            continue;
        }
        EXPECT_EQ(DIRADERU_MemoryDecodeOneFrame(&slot, 0), 0);
        pictures.push_back(Md5Hex(player->LastPicture().data));
    }
    EXPECT_GT(audioPackets, 0);
    EXPECT_EQ(pictures, ReadFrameMd5("media_h264.avi.md5"));
    EXPECT_EQ(DIRADERU_MemoryUnitMediaFile(&slot), 0);
    EXPECT_EQ(DIRADERU_MemoryReadOneFrame(&slot, &type, &time), -1);

    MemoryMedia nothing;
    EXPECT_EQ(DIRADERU_MemoryInitMediaFile(&slot, MemoryMedia::Read, &nothing, &param, nullptr, &duration),
              1);
    EXPECT_EQ(DIRADERU_MemoryInitMediaFile(&slot, nullptr, &nothing, &param, nullptr, &duration), -1);
    DIRADERU_MemoryUnitMediaFile(&slot);
}

// The 48 kHz file's tone is on the left only: with a strong equalizer the right stays silent, which it
// would not if both channels ran through one filter.
TEST(MediaPlaySound, ALeftOnlyToneLeavesTheRightSilent) {
    // SDL's disk driver records what the device plays into the run's own folder.
    const std::string recording = (std::filesystem::temp_directory_path() / "media_disk_output.raw").string();
    ASSERT_EQ(::setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1), 0);
    MediaWindow media;
    const std::string path = FixturePath("media_h265.MP4");
    ASSERT_EQ(VIDEOPLAY_InitMediaFile(&media.slot, path.c_str(), nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(VIDEOPLAY_SetShowWnd(&media.slot, media.window.handle(), 0), 0);
    EqualizerPreset loud{"loud", 10, 6.0f, {12, 12, 12, 12, 12, 12, 12, 12, 12, 12}};
    ASSERT_EQ(media.player()->Audio().EnableAudioEqualizer(true, &loud), 0);
    media.PlayToEnd(nullptr, std::chrono::milliseconds(20));
    // The sum of each channel's loudness in what reached the file so far.
    auto loudness = [&recording] {
        std::ifstream in(recording, std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        std::pair<double, double> sums{0, 0};
        const auto* samples = reinterpret_cast<const int16_t*>(bytes.data());
        for (size_t i = 0; i + 1 < bytes.size() / 2; i += 2) {
            sums.first += std::abs(samples[i]);
            sums.second += std::abs(samples[i + 1]);
        }
        return std::make_pair(bytes.size(), sums);
    };
    EXPECT_TRUE(zv::test::WaitUntil([&] {
        const auto [size, sums] = loudness();
        return size > 48000u && sums.first > 0;
    }));
    VIDEOPLAY_UnitMediaFile(&media.slot);
    EXPECT_EQ(loudness().second.second, 0);
}

}  // namespace
}  // namespace zvgpu::test
