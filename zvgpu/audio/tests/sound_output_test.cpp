#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zvgpu/audio/sound_output.h"

namespace {

using zvgpu::AudioBlock;
using zvgpu::AudioState;

AudioBlock Block(uint32_t length, uint8_t fill) {
    AudioBlock b;
    b.length = length;
    std::memset(b.data.data(), fill, length);
    return b;
}

std::vector<uint8_t> Callback(AudioState& state, int len) {
    std::vector<uint8_t> out(len, 0xee);  // whatever the device buffer held before
    zvgpu::Audio_CallBack(&state, out.data(), len);
    return out;
}

// 320-byte blocks into 2,048-byte callbacks: six whole blocks, 128 bytes of the seventh, whose other 192
// bytes open the next callback; when the queue runs dry the rest is silence, not a repeat of the last byte.
TEST(SoundOutputCallback, PlaysBlocksWithCarryOverThenSilence) {
    AudioState state;
    for (uint8_t i = 1; i <= 8; ++i) state.m_audioBufq.PushQueue(Block(320, i));

    const auto first = Callback(state, 2048);
    for (int i = 0; i < 2048; ++i) ASSERT_EQ(first[i], i / 320 + 1) << i;
    EXPECT_EQ(state.m_buffLast, 192u);

    const auto second = Callback(state, 2048);
    for (int i = 0; i < 192; ++i) ASSERT_EQ(second[i], 7) << i;
    for (int i = 192; i < 512; ++i) ASSERT_EQ(second[i], 8) << i;
    for (int i = 512; i < 2048; ++i) ASSERT_EQ(second[i], 0) << i;

    EXPECT_EQ(Callback(state, 2048), std::vector<uint8_t>(2048, 0));
}

// A callback shorter than a block keeps taking the block's tail before the next block.
TEST(SoundOutputCallback, CarryOverLongerThanTheNextCallback) {
    AudioState state;
    state.m_audioBufq.PushQueue(Block(1024, 3));
    state.m_audioBufq.PushQueue(Block(1024, 4));
    std::vector<uint8_t> played;
    for (int i = 0; i < 5; ++i) {
        const auto part = Callback(state, 512);
        played.insert(played.end(), part.begin(), part.end());
    }
    for (int i = 0; i < 2560; ++i) ASSERT_EQ(played[i], i < 1024 ? 3 : i < 2048 ? 4 : 0) << i;
}

struct VolumeCase {
    int stored;
    int16_t in;
    int16_t out;
};

class SoundOutputVolume : public testing::TestWithParam<VolumeCase> {};

// The stored 0..100 volume mixes at volume x 1.28 of the mixer's 128; values outside are clamped.
TEST_P(SoundOutputVolume, ScalesSamples) {
    const VolumeCase& c = GetParam();
    AudioState state;
    state.SetVolume(c.stored);
    AudioBlock b;
    b.length = 4;
    const int16_t samples[2] = {c.in, static_cast<int16_t>(-c.in)};
    std::memcpy(b.data.data(), samples, 4);
    state.m_audioBufq.PushQueue(b);
    const auto out = Callback(state, 2048);
    int16_t played[2];
    std::memcpy(played, out.data(), 4);
    EXPECT_EQ(played[0], c.out);
    EXPECT_EQ(played[1], -c.out);
}

INSTANTIATE_TEST_SUITE_P(Volumes, SoundOutputVolume,
                         testing::Values(VolumeCase{100, 12345, 12345}, VolumeCase{50, 12345, 6172},
                                         VolumeCase{0, 12345, 0}, VolumeCase{250, 12345, 12345},
                                         VolumeCase{-5, 12345, 0}));

// Quitting silences the output without consuming the queue; clearing it plays the queue again.
TEST(SoundOutputCallback, QuitGivesSilenceAndKeepsTheQueue) {
    AudioState state;
    state.m_audioBufq.PushQueue(Block(640, 9));
    state.m_quit = true;
    EXPECT_EQ(Callback(state, 2048), std::vector<uint8_t>(2048, 0));
    EXPECT_EQ(state.m_audioBufq.Count(), 1);
    state.m_quit = false;
    EXPECT_EQ(Callback(state, 2048)[639], 9);
}

// With a start mark the device plays silence, taking nothing, until that much is queued; it plays the queue
// out, and after it ran dry it waits for the mark again. A drop forgets the block being played as well.
TEST(SoundOutputCallback, WaitsForTheStartMarkAfterAStartADryQueueAndADrop) {
    AudioState state;
    state.m_startBytes = 1000;
    const struct {
        const char* step;
        int push;         // 320-byte blocks pushed before the callback
        bool drop;        // the queue dropped before the callback
        uint8_t first;    // the fill of the first block played; 0: the whole callback is silence
        int queuedAfter;  // blocks left after the callback
    } steps[] = {
        {"below the mark", 3, false, 0, 3},
        {"at the mark", 1, false, 1, 0},  // 1,280 bytes: four blocks played, silence after
        {"dry: below the mark again", 3, false, 0, 3},
        {"the mark again", 4, false, 5, 0},  // 2,240 bytes: a 192-byte carry-over is left
        {"a drop forgets the carry-over", 1, true, 0, 1},
    };
    uint8_t fill = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        if (s.drop) state.DropQueued();
        for (int i = 0; i < s.push; ++i) state.m_audioBufq.PushQueue(Block(320, ++fill));
        const auto out = Callback(state, 2048);
        if (s.first == 0) {
            EXPECT_EQ(out, std::vector<uint8_t>(2048, 0));
        } else {
            EXPECT_EQ(out[0], s.first);
        }
        EXPECT_EQ(state.m_audioBufq.Count(), s.queuedAfter);
    }
    EXPECT_EQ(state.m_audioBufq.Bytes(), 320u);
}

// Quitting holds the queue and the carry-over; clearing it plays on from the byte where it held.
TEST(SoundOutputCallback, QuitHoldsTheBlockBeingPlayed) {
    AudioState state;
    state.m_audioBufq.PushQueue(Block(1024, 4));
    state.m_audioBufq.PushQueue(Block(1024, 5));
    EXPECT_EQ(Callback(state, 512)[511], 4);
    state.m_quit = true;
    EXPECT_EQ(Callback(state, 512), std::vector<uint8_t>(512, 0));
    state.m_quit = false;
    const auto out = Callback(state, 1024);
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(out[i], i < 512 ? 4 : 5) << i;
}

// The 101st block pushes the oldest out; an empty block counts as no data.
TEST(SoundOutputQueue, HoldsAtMostOneHundredBlocks) {
    zvgpu::BuffQueue queue;
    for (int i = 0; i < 101; ++i) queue.PushQueue(Block(2, static_cast<uint8_t>(i)));
    EXPECT_EQ(queue.Count(), 100);
    AudioBlock b;
    ASSERT_TRUE(queue.PopQueue(&b));
    EXPECT_EQ(b.data[0], 1);

    zvgpu::BuffQueue withEmpty;
    withEmpty.PushQueue(Block(0, 0));
    EXPECT_FALSE(withEmpty.PopQueue(&b));
    EXPECT_EQ(withEmpty.Count(), 0);
}

// A frame above 1,024 bytes is queued whole, as several blocks, with the equalizer on ("flat") or off.
TEST(SoundOutput, SplitsLongFramesIntoBlocks) {
    for (bool equalize : {false, true}) {
        zvgpu::CSingletonPlayAudio output;
        output.EnableAudioEqualizer(equalize, zvgpu::FlatEqualizerPreset());
        std::vector<uint8_t> frame(2026);
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7);
        EXPECT_EQ(output.SaveDecodeAudioFrame(frame.data(), frame.size()), 0);

        std::vector<uint8_t> queued;
        std::vector<uint32_t> lengths;
        AudioBlock b;
        while (output.State().m_audioBufq.PopQueue(&b)) {
            lengths.push_back(b.length);
            queued.insert(queued.end(), b.data.begin(), b.data.begin() + b.length);
        }
        EXPECT_EQ(lengths, (std::vector<uint32_t>{1024, 1002})) << equalize;
        EXPECT_EQ(queued, frame) << equalize;
    }
}

// A sample rate the device can't take fails the set-up and leaves the output uninitialised.
TEST(SoundOutput, SetUpWithoutARateFails) {
    zvgpu::CSingletonPlayAudio output;
    EXPECT_EQ(output.InitAudioPlayParam(AudioDecodeParam{1, 0, 0, 11}, false, 0, 1024), -1);
}

}  // namespace
