#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/voice/tests/voice_fixtures.h"
#include "zvgpu/audio/player_audio.h"
#include "zvgpu/audio/sound_output.h"

namespace {

using namespace zv::voice::test;

// End to end on SDL's disk driver: A-law frames decoded by a player reach the device through the sound
// output and the "flat" equalizer unchanged. The recorded file holds the decoded signal whole, with silence
// before it (while quitting) and after it (the queue ran dry).
TEST(SoundOutputDevice, DiskDriverRecordsTheDecodedSignal) {
    const char* file = std::getenv("SDL_DISKAUDIOFILE");
    ASSERT_NE(file, nullptr);
    std::remove(file);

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
    // The disk driver plays in real time; wait until the queue is played out, however slow the machine,
    // then long enough for the last block and some silence to reach the file.
    const zvgpu::BuffQueue& queue = zvgpu::CSingletonPlayAudio::GetInstance().State().m_audioBufq;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (queue.Count() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    SDL_QuitSubSystem(SDL_INIT_AUDIO);  // closes the device and its file

    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<int16_t> recorded(bytes.size() / 2);
    std::memcpy(recorded.data(), bytes.data(), recorded.size() * 2);
    const auto reference = ReferencePcm("alaw");
    const auto start = std::find_if(recorded.begin(), recorded.end(), [](int16_t s) { return s != 0; });
    ASSERT_GE(recorded.end() - start, static_cast<ptrdiff_t>(reference.size()));
    EXPECT_TRUE(std::equal(reference.begin(), reference.end(), start));
    EXPECT_TRUE(std::all_of(start + reference.size(), recorded.end(), [](int16_t s) { return s == 0; }));
}

}  // namespace
