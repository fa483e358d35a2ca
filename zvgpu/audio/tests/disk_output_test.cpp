#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/voice/tests/voice_fixtures.h"
#include "testing/wait_until.h"
#include "zvgpu/audio/player_audio.h"
#include "zvgpu/audio/sound_output.h"

namespace {

using namespace zv::voice::test;

// End to end on SDL's disk driver: A-law frames decoded by a player reach the device through the sound
// output and the "flat" equalizer unchanged. The recorded file holds the decoded signal whole, with silence
// before it (while quitting) and after it (the queue ran dry).
TEST(SoundOutputDevice, DiskDriverRecordsTheDecodedSignal) {
    // SDL's disk driver records what the device plays into the run's own folder.
    const std::string file = (std::filesystem::temp_directory_path() / "disk_output.raw").string();
    ASSERT_EQ(::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1), 0);
    auto recorded = [&file] {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    };
    const auto reference = ReferencePcm("alaw");
    // The signal has reached the file whole, with a block of silence after it.
    auto recordedWhole = [&] {
        const std::vector<int16_t> samples = recorded();
        const auto start = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
        return samples.end() - start >= static_cast<ptrdiff_t>(reference.size() + 1024);
    };

    zvgpu::CZVPlayAudio player;
    const AudioDecodeParam param{1, 8000, 0, 11};
    ASSERT_EQ(player.InitAudioDecoder(&param), 0);
    player.SetAudioVolume(100);
    player.SetAudioDecordQuit(1);  // the device plays silence and leaves the queue alone while it fills
    for (const auto& frame : StreamFrames("alaw", 320)) {
        uint8_t pcm[1024];
        uint32_t length = sizeof pcm;
        player.DecordOneAudioFrame(frame.data(), static_cast<int32_t>(frame.size()), pcm, &length);
    }
    player.SetAudioDecordQuit(0);
    // The disk driver plays in real time, however slow the machine.
    EXPECT_TRUE(zv::test::WaitUntil(recordedWhole));
    SDL_QuitSubSystem(SDL_INIT_AUDIO);  // closes the device and its file

    const std::vector<int16_t> samples = recorded();
    const auto start = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
    ASSERT_GE(samples.end() - start, static_cast<ptrdiff_t>(reference.size()));
    EXPECT_TRUE(std::equal(reference.begin(), reference.end(), start));
    EXPECT_TRUE(std::all_of(start + reference.size(), samples.end(), [](int16_t s) { return s == 0; }));
}

}  // namespace
