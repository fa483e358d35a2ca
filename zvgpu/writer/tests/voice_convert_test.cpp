// Voice frames to AAC and to PCM through the conversion exports, on ffmpeg-encoded voice streams; the AAC is
// written to MP4 and judged by ffprobe and ffmpeg's decode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "platform/voice/tests/voice_fixtures.h"
#include "platform/voice/voice_codec.h"
#include "zvgpu/include/zvgpu.h"
#include "zvgpu/tests/video_fixture.h"
#include "zvgpu/writer/tests/probe.h"

namespace {

namespace fs = std::filesystem;
using zv::voice::test::CutFrames;
using zv::voice::test::Headed;
using zv::voice::test::ReadFixture;
using zv::voice::test::ReferencePcm;
using zv::voice::test::StreamFrames;

// A fixture of make_writer_fixtures.sh.
std::vector<uint8_t> ReadWriterFixture(const std::string& name) {
    const char* build = std::getenv("ZV_BUILD_DIR");
    std::ifstream in(std::string(build ? build : ".") + "/fixtures/writer/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The amplitude of one frequency over samples [begin, begin + count).
double ToneAmplitude(const std::vector<int16_t>& pcm, int rate, double hz, size_t begin, size_t count) {
    double re = 0, im = 0;
    for (size_t i = 0; i < count; ++i) {
        const double phase = 2 * std::numbers::pi * hz * static_cast<double>(i) / rate;
        re += pcm[begin + i] * std::cos(phase);
        im += pcm[begin + i] * std::sin(phase);
    }
    return 2 * std::hypot(re, im) / static_cast<double>(count);
}

struct VoiceStream {
    const char* name;
    int32_t compress;
    int32_t rate;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<int16_t> reference;  // ffmpeg's decode of the voice
};

std::vector<VoiceStream> VoiceStreams() {
    std::vector<VoiceStream> streams = {
        {"alaw", 11, 8000, StreamFrames("alaw", 320), ReferencePcm("alaw")},
        {"mulaw", 12, 8000, StreamFrames("mulaw", 320), ReferencePcm("mulaw")},
        {"g726_32", 3, 8000, StreamFrames("g726_32", 80), ReferencePcm("g726_32")},
        {"alaw 16 kHz", 11, 16000, CutFrames(ReadWriterFixture("alaw16k.bin"), 320),
         Samples(ReadWriterFixture("alaw16k.ref.pcm"))},
    };
    // Headed frames, as recordings store them, but for the first stream.
    for (size_t i = 1; i < streams.size(); ++i) {
        for (auto& frame : streams[i].frames) frame = Headed(frame);
    }
    return streams;
}

// Transcodes a voice stream into a file holding one key frame and the AAC; the number of AAC frames.
int TranscodeInto(const fs::path& out, const VoiceStream& s, const zvgpu::test::AccessUnit& key) {
    void* writer = nullptr;
    const VideoDecodeParam videoParam{1280, 720, 0, 25, 0};
    EXPECT_GE(DIRADERU_CreateMp4FileInit(&writer, &videoParam, out.c_str(), 0), 0);
    EXPECT_GE(
        DIRADERU_WriteMp4VideoData(&writer, key.data.data(), static_cast<uint32_t>(key.data.size()), 5, 0, 0),
        0);

    void* transcoder = nullptr;
    const AudioDecodeParam param{1, s.rate, 0, s.compress};
    EXPECT_EQ(DIRADERU_ConvertPCMToAACInit(&transcoder, &param), 1);
    uint8_t config[10] = {};
    int32_t configLength = 0;
    EXPECT_EQ(DIRADERU_ConvertPCMToAACGetEncConfig(&transcoder, config, &configLength), 1);
    EXPECT_GE(configLength, 2);
    EXPECT_EQ(config[0], 0x15);
    EXPECT_EQ(config[1], 0x88);

    int produced = 0;
    for (const auto& frame : s.frames) {
        uint8_t aac[4096];
        int32_t aacLength = -1;
        if (DIRADERU_ConvertPCMToAACEncode(&transcoder, frame.data(), static_cast<uint32_t>(frame.size()),
                                           aac, &aacLength) == 0) {
            EXPECT_EQ(aacLength, 0);
            continue;
        }
        EXPECT_GT(aacLength, 0);
        EXPECT_GE(DIRADERU_WriteMp4AudioData(&writer, aac, static_cast<uint32_t>(aacLength), 0, 0), 0);
        ++produced;
    }
    EXPECT_EQ(DIRADERU_ConvertPCMToAACUnit(&transcoder), 1);
    EXPECT_EQ(DIRADERU_CloseMp4File(&writer), 0);
    return produced;
}

// Each voice stream becomes the AAC stream the writer declares (8 kHz mono, whatever the voice's rate) in
// both containers, lasting as long as the voice less what the encoder still holds at release (the part-filled
// frame and its one frame of look-ahead), and keeping the voice's two tones.
TEST(VoiceToAac, TranscodedVoiceKeepsItsLengthAndTones) {
    const fs::path dir = fs::temp_directory_path() / ("zvgpu-aac-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const auto video = zvgpu::test::ReadAccessUnits("h264_720.h264");
    for (const VoiceStream& s : VoiceStreams()) {
        for (const char* container : {"voice.mp4", "voice.avi"}) {
            SCOPED_TRACE(std::string(s.name) + " in " + container);
            const fs::path out = dir / container;
            const int produced = TranscodeInto(out, s, video[0]);

            const auto audio = zvgpu::test::ProbeStream(out, "a", "codec_name,sample_rate,channels,duration");
            EXPECT_EQ(audio.at("codec_name"), "aac");
            EXPECT_EQ(audio.at("sample_rate"), "8000");
            EXPECT_EQ(audio.at("channels"), "1");
            const double duration = std::stod(audio.at("duration"));
            const double voiceSeconds = static_cast<double>(s.reference.size()) / s.rate;
            EXPECT_LE(duration, voiceSeconds);
            EXPECT_GT(duration, voiceSeconds - 2 * 1024.0 / 8000);
            EXPECT_NEAR(duration, produced * 1024.0 / 8000, 1e-6);

            const std::vector<int16_t> pcm = Samples(zvgpu::test::CommandBytes(
                "ffmpeg -v error -i " + zvgpu::test::Quoted(out) + " -map 0:a -f s16le -ac 1 -ar 8000 -"));
            ASSERT_GE(pcm.size(), 6000u);
            for (double hz : {440.0, 1230.0}) {
                const double ours = ToneAmplitude(pcm, 8000, hz, 2000, 4000);
                const double theirs =
                    ToneAmplitude(s.reference, s.rate, hz, static_cast<size_t>(s.rate) / 4, s.rate / 2);
                EXPECT_NEAR(20 * std::log10(ours / theirs), 0, 1) << hz << " Hz";
            }
        }
    }
    fs::remove_all(dir);
}

// Voice frames given times give AAC frames timed by the voice of their first sample: the first (the encoder's
// priming) a frame before the voice, the others 1,024 samples of 8 kHz apart, and those after a gap in the
// voice moved by the gap.
TEST(VoiceToAac, AacFramesTakeTheTimesOfTheVoiceTheyBegin) {
    constexpr uint64_t kStart = 1700000000ull * 1000000;
    constexpr size_t kBeforeGap = 10;
    constexpr uint64_t kGap = 500000;
    for (const VoiceStream& s : VoiceStreams()) {
        if (s.compress != 11) continue;  // the A-law streams, at 8 and 16 kHz
        SCOPED_TRACE(s.name);
        void* slot = nullptr;
        const AudioDecodeParam param{1, s.rate, 0, s.compress};
        ASSERT_EQ(DIRADERU_ConvertPCMToAACInit(&slot, &param), 1);
        const uint64_t frameUs = 320 * 1000000ull / static_cast<uint64_t>(s.rate);
        std::vector<uint64_t> times, expected;
        for (size_t i = 0; i < s.frames.size(); ++i) {
            const uint64_t t = kStart + i * frameUs + (i >= kBeforeGap ? kGap : 0);
            uint8_t aac[4096];
            int32_t length = 0;
            uint64_t pts = 1;
            if (DIRADERU_ConvertPCMToAACEncodeAt(&slot, s.frames[i].data(), 320, t, aac, &length, &pts) != 1)
                continue;
            // The frame's first sample, at 8 kHz from the first voice sample on.
            const int64_t first = static_cast<int64_t>(times.size()) * 1024 - 1024;
            const bool afterGap = first * s.rate / 8000 >= static_cast<int64_t>(kBeforeGap * 320);
            expected.push_back(static_cast<uint64_t>(static_cast<int64_t>(kStart) + first * 125) +
                               (afterGap ? kGap : 0));
            times.push_back(pts);
        }
        ASSERT_GE(times.size(), 4u);
        EXPECT_EQ(times, expected);
        EXPECT_EQ(DIRADERU_ConvertPCMToAACUnit(&slot), 1);
    }
}

// A codec code outside the table refuses the set-up but leaves a transcoder that the unit export frees;
// a second set-up on an occupied slot releases the first transcoder.
TEST(VoiceToAac, UnknownCodecFailsTheSetUpAndStillReleases) {
    for (int32_t code : {13, -1}) {
        SCOPED_TRACE(code);
        void* slot = nullptr;
        const AudioDecodeParam param{1, 8000, 0, code};
        EXPECT_EQ(DIRADERU_ConvertPCMToAACInit(&slot, &param), 0);
        ASSERT_NE(slot, nullptr);
        const auto frame = StreamFrames("alaw", 320)[0];
        uint8_t aac[4096];
        int32_t aacLength = 0;
        EXPECT_EQ(DIRADERU_ConvertPCMToAACEncode(&slot, frame.data(), 320, aac, &aacLength), 0);
        const AudioDecodeParam good{1, 8000, 0, 11};
        EXPECT_EQ(DIRADERU_ConvertPCMToAACInit(&slot, &good), 1);
        EXPECT_EQ(DIRADERU_ConvertPCMToAACUnit(&slot), 1);
    }
}

std::vector<int16_t> DecodeToPcm(void** slot, const std::vector<uint8_t>& frame) {
    std::vector<uint8_t> bytes(2 * HI_VOICE_MAX_FRAME_SAMPLES);
    int32_t length = -1;
    if (DIRADERU_ConvertAudioToPCMDecord(slot, frame.data(), static_cast<int32_t>(frame.size()), bytes.data(),
                                         &length) != 1) {
        return {};
    }
    std::vector<int16_t> pcm(static_cast<size_t>(length) / 2);
    std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    return pcm;
}

// The PCM decoder takes raw payloads whole (322 bytes is no multiple of 10), headed frames without their
// header, and codes above 12 as G.726 at 32 kbit/s.
TEST(VoiceToPcm, DecodesWholeFramesRawOrHeaded) {
    const auto alaw = ReadFixture("alaw.bin");
    const auto alawReference = ReferencePcm("alaw");
    void* slot = nullptr;
    const AudioDecodeParam param{1, 8000, 0, 11};
    ASSERT_EQ(DIRADERU_ConvertAudioToPCMInit(&slot, &param), 1);
    const std::vector<uint8_t> raw(alaw.begin(), alaw.begin() + 322);
    EXPECT_EQ(DecodeToPcm(&slot, raw),
              std::vector<int16_t>(alawReference.begin(), alawReference.begin() + 322));
    const std::vector<uint8_t> payload(alaw.begin() + 322, alaw.begin() + 642);
    EXPECT_EQ(DecodeToPcm(&slot, Headed(payload)),
              std::vector<int16_t>(alawReference.begin() + 322, alawReference.begin() + 642));
    EXPECT_EQ(DIRADERU_ConvertAudioToPCMUnit(&slot), 1);

    void* g726 = nullptr;
    const AudioDecodeParam unknown{1, 8000, 0, 13};
    ASSERT_EQ(DIRADERU_ConvertAudioToPCMInit(&g726, &unknown), 1);
    std::vector<int16_t> decoded;
    for (const auto& frame : StreamFrames("g726_32", 80)) {
        const auto pcm = DecodeToPcm(&g726, Headed(frame));
        decoded.insert(decoded.end(), pcm.begin(), pcm.end());
    }
    EXPECT_EQ(decoded, ReferencePcm("g726_32"));
    EXPECT_EQ(DIRADERU_ConvertAudioToPCMUnit(&g726), 1);
}

}  // namespace
