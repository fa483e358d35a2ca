// The sound a file play sends to the device, recorded by SDL's disk driver: at volume 100 the decoded
// samples bit for bit, at 50 scaled, at 0 silence while the frame events go on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "zvgpu/fileplay/tests/play_session.h"
#include "zvgpu/tests/x11_test_window.h"

namespace zvgpu::fileplay::test {
namespace {

std::vector<int16_t> ReadSamples(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

size_t FirstNonZero(const std::vector<int16_t>& samples) {
    size_t i = 0;
    while (i < samples.size() && samples[i] == 0) ++i;
    return i;
}

// Plays the sound-only file at a volume for a while and gives what the device recorded.
std::vector<int16_t> RecordAtVolume(int volume, int* sound_events) {
    zvgpu::test::X11TestWindow window(160, 120, -2000, -2000);  // off the screen: nobody reads it
    PlaySession play(MediaPath("audio_only.wav"), window.handle());
    play.Start();
    EXPECT_TRUE(play.WaitRegistered());
    EXPECT_EQ(DIRADERU_SetCommonAudioVolume(play.Slot(), volume), 0);
    EXPECT_TRUE(play.WaitFor([](const auto& events) { return LastSeconds(events, 1) >= 1; }));
    *sound_events = 0;
    for (const HostEvent& e : play.Events()) *sound_events += e.code == kPlayerEventFrame;
    play.Stop();
    EXPECT_TRUE(play.Join());
    return ReadSamples(std::getenv("SDL_DISKAUDIOFILE"));
}

TEST(FilePlaySound, VolumeScalesTheDecodedSamples) {
    // SDL's disk driver records what the device plays into the run's own folder.
    const std::string recording = (std::filesystem::temp_directory_path() / "disk_output.raw").string();
    ASSERT_EQ(::setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1), 0);
    const std::vector<int16_t> decoded = ReadSamples(MediaPath("audio_only.s16"));
    ASSERT_GT(decoded.size(), 48000u * 2);
    const size_t first = FirstNonZero(decoded);

    struct Case {
        int volume;
        int scale;  // of 128
    };
    for (const Case c : {Case{100, 128}, Case{50, 64}}) {
        SCOPED_TRACE(c.volume);
        int events = 0;
        const std::vector<int16_t> recorded = RecordAtVolume(c.volume, &events);
        const size_t start = FirstNonZero(recorded);
        ASSERT_LT(start, recorded.size());
        ASSERT_GE(start, first);
        const size_t offset = start - first;
        ASSERT_EQ(offset % 2, 0u);  // whole stereo frames
        size_t compared = 0;
        for (size_t i = first; i < decoded.size() && offset + i < recorded.size(); ++i, ++compared) {
            const int want = decoded[i] * c.scale / 128;
            if (recorded[offset + i] == want) continue;
            ADD_FAILURE() << "sample " << i << ": " << recorded[offset + i] << " instead of " << want;
            break;
        }
        EXPECT_GT(compared, 48000u * 2);  // a second of sound at least
    }

    int events = 0;
    const std::vector<int16_t> silent = RecordAtVolume(0, &events);
    EXPECT_GT(silent.size(), 48000u * 2);
    EXPECT_EQ(FirstNonZero(silent), silent.size());
    EXPECT_GT(events, 10);
}

}  // namespace
}  // namespace zvgpu::fileplay::test
