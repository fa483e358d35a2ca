#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/voice/tests/voice_fixtures.h"
#include "zvgpu/audio/player_audio.h"

namespace {

using namespace zv::voice::test;
using zvgpu::CZVPlayAudio;

// Decodes frames through the player into a generous buffer and collects the PCM it hands back.
std::vector<int16_t> DecodeThrough(CZVPlayAudio& player, const std::vector<std::vector<uint8_t>>& frames) {
    std::vector<int16_t> pcm;
    for (const auto& frame : frames) {
        std::vector<uint8_t> out(8192);
        uint32_t length = static_cast<uint32_t>(out.size());
        EXPECT_EQ(
            player.DecordOneAudioFrame(frame.data(), static_cast<int32_t>(frame.size()), out.data(), &length),
            0);
        const size_t before = pcm.size();
        pcm.resize(before + length / 2);
        std::memcpy(pcm.data() + before, out.data(), length);
    }
    return pcm;
}

// Recorder-sized frames as a recording holds them: some headed, some raw. A raw payload whose third byte
// happens to give its own length minus 4 in words reads as headed, as on the recorder, so such payloads
// are headed here.
std::vector<std::vector<uint8_t>> RecorderFrames(const std::string& stream, size_t frameBytes) {
    std::vector<std::vector<uint8_t>> frames;
    for (const auto& payload : StreamFrames(stream, frameBytes)) {
        const bool looksHeaded = payload.size() == 4 + 2u * payload[2];
        frames.push_back(frames.size() % 2 == 1 || looksHeaded ? Headed(payload, 0) : payload);
    }
    return frames;
}

struct CodeCase {
    int32_t compress;
    const char* stream;
    size_t frameBytes;
};

class PlayerAudioCodes : public testing::TestWithParam<CodeCase> {};

// Each audio codec code selects the voice codec that decodes its ffmpeg-encoded stream exactly.
TEST_P(PlayerAudioCodes, CodecCodeSelectsTheRightDecoder) {
    const CodeCase& c = GetParam();
    CZVPlayAudio player;
    const AudioDecodeParam param{1, 8000, 0, c.compress};
    ASSERT_EQ(player.InitAudioDecoder(&param), 0);
    const auto frames = RecorderFrames(c.stream, c.frameBytes);
    EXPECT_EQ(DecodeThrough(player, frames), ReferencePcm(c.stream));
}

INSTANTIATE_TEST_SUITE_P(Codes, PlayerAudioCodes,
                         testing::Values(CodeCase{0, "g726_32", 80}, CodeCase{3, "g726_32", 80},
                                         CodeCase{13, "g726_32", 80}, CodeCase{4, "g726_16", 40},
                                         CodeCase{5, "g726_24", 60}, CodeCase{6, "g726_40", 100},
                                         CodeCase{7, "g726le_16", 40}, CodeCase{8, "g726le_24", 60},
                                         CodeCase{9, "g726le_32", 80}, CodeCase{10, "g726le_40", 100},
                                         CodeCase{11, "alaw", 320}, CodeCase{12, "mulaw", 320}),
                         [](const testing::TestParamInfo<CodeCase>& info) {
                             return "code" + std::to_string(info.param.compress);
                         });

std::vector<int16_t> AlawReference(size_t from, size_t count) {
    const auto ref = ReferencePcm("alaw");
    return {ref.begin() + from, ref.begin() + from + count};
}

struct FrameCase {
    const char* name;
    std::vector<uint8_t> frame;
    uint32_t capacity;
    uint32_t written;  // bytes; 0xffffffff: the length is left untouched
    std::vector<int16_t> pcm;
};

// The header cases: raw payloads get a header, headed frames pass unchanged, a byte 2 that does not account
// for the frame is payload; the caller's length is its buffer's capacity.
TEST(PlayerAudio, HeadsFramesAndKeepsToTheCallersBuffer) {
    CZVPlayAudio player;
    const AudioDecodeParam param{1, 8000, 0, 11};
    ASSERT_EQ(player.InitAudioDecoder(&param), 0);
    const auto alaw = ReadFixture("alaw.bin");
    const std::vector<uint8_t> raw320(alaw.begin(), alaw.begin() + 320);
    std::vector<uint8_t> notHeaded = {0, 1, 0x50, 7};
    notHeaded.insert(notHeaded.end(), alaw.begin(), alaw.begin() + 320);

    const std::vector<FrameCase> cases = {
        {"raw 320 bytes", raw320, 8192, 640, AlawReference(0, 320)},
        {"headed 324 bytes", Headed(raw320, 9), 8192, 640, AlawReference(0, 320)},
        {"capacity 500", raw320, 500, 500, AlawReference(0, 250)},
        {"capacity 0", raw320, 0, 0, {}},
        {"raw 511 bytes", std::vector<uint8_t>(alaw.begin(), alaw.begin() + 511), 8192, 0xffffffff, {}},
    };
    for (const FrameCase& c : cases) {
        std::vector<uint8_t> out(8192 + 16, 0xcd);
        uint32_t length = c.capacity;
        EXPECT_EQ(player.DecordOneAudioFrame(c.frame.data(), static_cast<int32_t>(c.frame.size()), out.data(),
                                             &length),
                  0);
        const uint32_t expected = c.written == 0xffffffff ? c.capacity : c.written;
        ASSERT_EQ(length, expected) << c.name;
        const size_t written = c.written == 0xffffffff ? 0 : c.written;
        std::vector<int16_t> pcm(written / 2);
        if (written > 0) std::memcpy(pcm.data(), out.data(), written);
        EXPECT_EQ(pcm, c.pcm) << c.name;
        for (size_t i = written; i < out.size(); ++i) ASSERT_EQ(out[i], 0xcd) << c.name << " byte " << i;
    }

    // 324 bytes whose byte 2 is 0x50 (4 + 160 is not 324) are a raw payload of 324 samples.
    std::vector<uint8_t> out(8192);
    uint32_t length = static_cast<uint32_t>(out.size());
    player.DecordOneAudioFrame(notHeaded.data(), static_cast<int32_t>(notHeaded.size()), out.data(), &length);
    ASSERT_EQ(length, 648u);
    std::vector<int16_t> pcm(324);
    std::memcpy(pcm.data(), out.data(), 648);
    EXPECT_EQ(std::vector<int16_t>(pcm.begin() + 4, pcm.end()), AlawReference(0, 320));
}

// The largest raw IMA payload decodes to 1,013 samples, all of them reaching the caller.
TEST(PlayerAudio, LongImaFrameIsNotCut) {
    CZVPlayAudio player;
    const AudioDecodeParam param{1, 8000, 0, 1};
    ASSERT_EQ(player.InitAudioDecoder(&param), 0);
    std::vector<uint8_t> payload(510, 0x11);
    std::vector<uint8_t> out(8192);
    uint32_t length = static_cast<uint32_t>(out.size());
    player.DecordOneAudioFrame(payload.data(), 510, out.data(), &length);
    EXPECT_EQ(length, 2026u);
}

// A set-up that differs only in the channel count keeps the decoder going: no reset in mid-stream.
TEST(PlayerAudio, SameCodecRateAndBitsChangeNothing) {
    CZVPlayAudio player;
    AudioDecodeParam param{1, 8000, 0, 3};
    ASSERT_EQ(player.InitAudioDecoder(&param), 0);
    const auto frames = RecorderFrames("g726_32", 80);
    auto pcm = DecodeThrough(player, {frames.begin(), frames.begin() + 50});
    param.channel = 2;
    ASSERT_EQ(player.InitAudioDecoder(&param), 0);
    const auto rest = DecodeThrough(player, {frames.begin() + 50, frames.end()});
    pcm.insert(pcm.end(), rest.begin(), rest.end());
    EXPECT_EQ(pcm, ReferencePcm("g726_32"));
}

// Frames that come faster than the device plays them wait for it instead of growing the queue beyond its high
// mark; a drop empties the queue.
TEST(PlayerAudio, EarlyFramesWaitForTheDeviceAndADropEmptiesTheQueue) {
    CZVPlayAudio player;
    const AudioDecodeParam param{1, 8000, 0, 11};
    ASSERT_EQ(player.InitAudioDecoder(&param), 0);
    const zvgpu::BuffQueue& queue = player.SoundOutput()->State().m_audioBufq;
    constexpr uint32_t kHighBytes = 8000 * 2 * zvgpu::CSingletonPlayAudio::kHighMs / 1000;
    uint32_t most = 0;
    for (const auto& frame : StreamFrames("alaw", 320)) {
        std::vector<uint8_t> out(8192);
        uint32_t length = static_cast<uint32_t>(out.size());
        player.DecordOneAudioFrame(frame.data(), static_cast<int32_t>(frame.size()), out.data(), &length);
        most = std::max(most, queue.Bytes());
    }
    EXPECT_GT(most, kHighBytes / 2);
    EXPECT_LE(most, kHighBytes);
    player.DropQueuedSound();
    EXPECT_EQ(queue.Bytes(), 0u);
}

// Before any set-up (and after an all-zero one) the player has no sound output: frames are not decoded and
// the settings that need the output say so.
TEST(PlayerAudio, NothingBeforeTheFirstSetUp) {
    CZVPlayAudio player;
    const AudioDecodeParam zero{};
    EXPECT_EQ(player.InitAudioDecoder(&zero), 0);
    EXPECT_EQ(player.SoundOutput(), nullptr);
    const auto alaw = ReadFixture("alaw.bin");
    std::vector<uint8_t> out(8192, 0xcd);
    uint32_t length = 8192;
    EXPECT_EQ(player.DecordOneAudioFrame(alaw.data(), 320, out.data(), &length), 0);
    EXPECT_EQ(length, 8192u);
    EXPECT_EQ(out[0], 0xcd);
    EXPECT_EQ(player.SetAudioDecordQuit(1), 0);
    EXPECT_EQ(player.SetAudioVolume(50), 0);
    EXPECT_EQ(player.EnableAudioEqualizer(true, &zvgpu::FlatEqualizerPreset()), -1);
    EXPECT_EQ(player.EnableRemoveNoise(true, 2), 0);
    EXPECT_EQ(player.EnableLowPassFilter(true, 0.5f), 0);
    EXPECT_EQ(player.InitAudioDecoder(nullptr), -1);

    const AudioDecodeParam alawParam{1, 8000, 0, 11};
    ASSERT_EQ(player.InitAudioDecoder(&alawParam), 0);
    EXPECT_NE(player.SoundOutput(), nullptr);
    EXPECT_EQ(player.EnableAudioEqualizer(true, &zvgpu::FlatEqualizerPreset()), 0);
    EXPECT_EQ(player.EnableAudioEqualizer(true, nullptr), -1);
}

}  // namespace
