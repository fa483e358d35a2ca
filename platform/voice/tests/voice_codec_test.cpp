/*
 * Tests the voice decoder through its C interface: reset, frame decoding and release. Fixture
 * streams are cut into payloads, given a frame header and decoded one after another on one state,
 * and the collected samples are compared with ffmpeg's output. G.711 and G.726 must match exactly,
 * IMA within a tolerance, and DVI4 is checked against the IMA result for the same codes. Further
 * tests cover status codes, accepted payload lengths and the output buffer's bounds. The fixtures
 * must have been made beforehand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/voice/tests/voice_fixtures.h"
#include "platform/voice/voice_codec.h"

namespace {

using namespace zv::voice::test;

// A caller-owned decoder state, released at the end of the test.
struct VoiceState {
    // Zeroed at the start, so the first reset or release finds no decoder pointer to free.
    std::array<uint8_t, HI_VOICE_STATE_SIZE> bytes{};
    ~VoiceState() { HI_VOICE_DecRelease(bytes.data()); }
    int32_t Reset(int type) { return HI_VOICE_DecReset(bytes.data(), type); }
    int32_t Decode(const std::vector<uint8_t>& frame, std::vector<int16_t>* out) {
        int16_t samples[HI_VOICE_MAX_FRAME_SAMPLES];
        uint16_t count = 0;
        const int32_t status = HI_VOICE_DecodeFrame(bytes.data(), frame.data(), samples, &count);
        // Samples are appended only on success, so a refused frame leaves out as it was; the size
        // tests count on this.
        if (status == HI_SUCCESS) out->insert(out->end(), samples, samples + count);
        return status;
    }
    // Adds the header to each payload. A frame that fails is reported but doesn't stop the run, so
    // the result then comes out shorter.
    std::vector<int16_t> DecodeAll(const std::vector<std::vector<uint8_t>>& payloads) {
        std::vector<int16_t> out;
        for (const auto& payload : payloads) EXPECT_EQ(Decode(Headed(payload), &out), HI_SUCCESS);
        return out;
    }
};

// One stream and the decoder type that fits it. frameBytes must hold a whole number of code words,
// as each frame is decoded by itself.
struct CodecCase {
    const char* stream;
    int type;
    int otherPacking;  // the same rate with the code words packed the other way; 0 for G.711
    size_t frameBytes;
};

class VoiceCodecStream : public testing::TestWithParam<CodecCase> {};

// Recorder-sized frames of an ffmpeg-encoded stream decode to exactly what ffmpeg decodes of the whole
// stream.
TEST_P(VoiceCodecStream, DecodesLikeFfmpegInFrames) {
    const CodecCase& c = GetParam();
    const auto frames = StreamFrames(c.stream, c.frameBytes);
    const auto reference = ReferencePcm(c.stream);
    // A missing fixture reads as an empty vector; without this check, two empty results would
    // compare equal.
    ASSERT_EQ(reference.size(), 8000u);

    VoiceState state;
    ASSERT_EQ(state.Reset(c.type), HI_SUCCESS);
    EXPECT_EQ(state.DecodeAll(frames), reference);
}

// A reset in mid-stream gives the output of a fresh decoder, for the adaptive G.726 state too.
TEST_P(VoiceCodecStream, ResetStartsAfresh) {
    const CodecCase& c = GetParam();
    const auto frames = StreamFrames(c.stream, c.frameBytes);
    VoiceState state;
    ASSERT_EQ(state.Reset(c.type), HI_SUCCESS);
    // The first half moves the G.726 adaptation away from its initial state, so a reset that kept
    // it would show up in the second run.
    state.DecodeAll({frames.begin(), frames.begin() + frames.size() / 2});
    ASSERT_EQ(state.Reset(c.type), HI_SUCCESS);
    EXPECT_EQ(state.DecodeAll(frames), ReferencePcm(c.stream));
}

class VoiceCodecPacking : public testing::TestWithParam<CodecCase> {};

// The two G.726 packings are not interchangeable: the other packing's decoder gives other samples.
TEST_P(VoiceCodecPacking, PackingsAreToldApart) {
    const CodecCase& c = GetParam();
    const auto frames = StreamFrames(c.stream, c.frameBytes);
    VoiceState state;
    ASSERT_EQ(state.Reset(c.otherPacking), HI_SUCCESS);
    const auto decoded = state.DecodeAll(frames);
    // With the length pinned, the inequality below can only come from sample values, not from
    // missing samples.
    ASSERT_EQ(decoded.size(), 8000u);
    EXPECT_NE(decoded, ReferencePcm(c.stream));
}

// 160 samples per G.726 frame (20 ms), 320 per G.711 frame.
const CodecCase kG711Cases[] = {{"alaw", HI_VOICE_G711A, 0, 320}, {"mulaw", HI_VOICE_G711U, 0, 320}};
// Each size gives 160 codes: 40 x 8 / 2, 60 x 8 / 3, 80 x 8 / 4 and 100 x 8 / 5. Each packing is
// paired with its opposite at the same rate.
const CodecCase kG726Cases[] = {
    {"g726_16", HI_VOICE_G726_16K, HI_VOICE_G726_16K_LSB, 40},
    {"g726_24", HI_VOICE_G726_24K, HI_VOICE_G726_24K_LSB, 60},
    {"g726_32", HI_VOICE_G726_32K, HI_VOICE_G726_32K_LSB, 80},
    {"g726_40", HI_VOICE_G726_40K, HI_VOICE_G726_40K_LSB, 100},
    {"g726le_16", HI_VOICE_G726_16K_LSB, HI_VOICE_G726_16K, 40},
    {"g726le_24", HI_VOICE_G726_24K_LSB, HI_VOICE_G726_24K, 60},
    {"g726le_32", HI_VOICE_G726_32K_LSB, HI_VOICE_G726_32K, 80},
    {"g726le_40", HI_VOICE_G726_40K_LSB, HI_VOICE_G726_40K, 100},
};

// Names each case after its stream, so a failure shows which codec broke.
std::string CaseName(const testing::TestParamInfo<CodecCase>& info) {
    return info.param.stream;
}

INSTANTIATE_TEST_SUITE_P(G711, VoiceCodecStream, testing::ValuesIn(kG711Cases), CaseName);
INSTANTIATE_TEST_SUITE_P(G726, VoiceCodecStream, testing::ValuesIn(kG726Cases), CaseName);
INSTANTIATE_TEST_SUITE_P(G726, VoiceCodecPacking, testing::ValuesIn(kG726Cases), CaseName);

// Cuts at 256 bytes so that each payload starts with a block's own predictor state; another size
// would read codes as a predictor.
std::vector<std::vector<uint8_t>> ImaBlocks() {
    return CutFrames(WavData(ReadFixture("ima.wav")), 256);
}

// IMA blocks from ffmpeg's adpcm_ima_wav encoder decode step by step close to ffmpeg's decoder, which rounds
// each step differently: a few LSB on average, at most 0.1 % of full scale.
TEST(VoiceCodecAdpcm, ImaFollowsFfmpegWithinAFewLsb) {
    const auto blocks = ImaBlocks();
    const auto reference = ReferencePcm("ima");
    VoiceState state;
    ASSERT_EQ(state.Reset(HI_VOICE_ADPCM_IMA), HI_SUCCESS);
    std::vector<int16_t> decoded;
    for (const auto& block : blocks) {
        const size_t before = decoded.size();
        ASSERT_EQ(state.Decode(Headed(block), &decoded), HI_SUCCESS);
        // The last block may be shorter, so only full ones are counted: 252 code bytes give 504
        // samples, plus the predictor sample, 505 in all.
        if (block.size() == 256) {
            EXPECT_EQ(decoded.size() - before, (128u - 2) * 4 + 1);
        }
    }
    // The decoded stream may run past the reference; the comparison covers the reference's length
    // only.
    ASSERT_GE(decoded.size(), reference.size());
    int worst = 0;
    double total = 0;
    for (size_t i = 0; i < reference.size(); ++i) {
        const int difference = std::abs(decoded[i] - reference[i]);
        worst = std::max(worst, difference);
        total += difference;
    }
    // The rounding differences of single steps add up within a block (it restarts from the block's
    // predictor).
    EXPECT_LE(worst, 32);
    // Bounds the mean absolute difference, which catches a small drift that stays under the limit
    // for single samples.
    EXPECT_LE(total / reference.size(), 8.0);
}

// A DVI4 frame holds the same codes as an IMA frame with a big-endian predictor, the high nibble first and
// no predictor sample in the output.
TEST(VoiceCodecAdpcm, Dvi4MatchesImaOfTheSameCodes) {
    VoiceState ima, dvi4;
    ASSERT_EQ(ima.Reset(HI_VOICE_ADPCM_IMA), HI_SUCCESS);
    ASSERT_EQ(dvi4.Reset(HI_VOICE_ADPCM_DVI4), HI_SUCCESS);
    for (const auto& block : ImaBlocks()) {
        std::vector<uint8_t> swapped = block;
        std::swap(swapped[0], swapped[1]);
        // Starts behind the predictor state, so the step index and reserved byte stay as they are.
        // The cast drops the bits shifted out: 0x4b becomes 0x4b4, then 0xb4.
        for (size_t i = 4; i < swapped.size(); ++i)
            swapped[i] = static_cast<uint8_t>(block[i] << 4 | block[i] >> 4);
        std::vector<int16_t> fromIma, fromDvi4;
        ASSERT_EQ(ima.Decode(Headed(block), &fromIma), HI_SUCCESS);
        ASSERT_EQ(dvi4.Decode(Headed(swapped), &fromDvi4), HI_SUCCESS);
        // Skips the first IMA sample, which is the predictor itself and has no counterpart in the
        // DVI4 output.
        EXPECT_EQ(fromDvi4, std::vector<int16_t>(fromIma.begin() + 1, fromIma.end()));
    }
}

// The largest IMA frame (255 words) gives 1,013 samples and writes nothing past them.
TEST(VoiceCodecAdpcm, LargestImaFrameStaysInItsBuffer) {
    // 510 bytes are 255 words, the most the one-byte length field can state: 506 x 2 + 1 = 1,013
    // samples. Code 7 throughout drives the predictor upwards until it is clamped.
    std::vector<uint8_t> payload(510, 0x77);
    payload[0] = 0x00;
    payload[1] = 0x10;
    payload[2] = 40;
    VoiceState state;
    ASSERT_EQ(state.Reset(HI_VOICE_ADPCM_IMA), HI_SUCCESS);
    // The eight extra samples hold a pattern that must survive the call; a write past the limit
    // would change it.
    std::vector<int16_t> out(HI_VOICE_MAX_FRAME_SAMPLES + 8, 0x5a5a);
    uint16_t count = 0;
    const auto frame = Headed(payload);
    // Calls the interface directly, because the helper's own buffer has no guard area behind it.
    ASSERT_EQ(HI_VOICE_DecodeFrame(state.bytes.data(), frame.data(), out.data(), &count), HI_SUCCESS);
    EXPECT_EQ(count, HI_VOICE_MAX_FRAME_SAMPLES);
    // The predictor bytes 0x00 0x10 are little-endian, so the first sample is 0x1000.
    EXPECT_EQ(out[0], 0x1000);
    for (size_t i = HI_VOICE_MAX_FRAME_SAMPLES; i < out.size(); ++i) EXPECT_EQ(out[i], 0x5a5a);
}

TEST(VoiceCodecStatus, RefusesWhatItCannotDecode) {
    VoiceState state;
    std::vector<int16_t> out;
    int16_t samples[HI_VOICE_MAX_FRAME_SAMPLES];
    uint16_t count;
    const auto frame = Headed(std::vector<uint8_t>(320, 0xd5));

    // The zeroed state has no marker and loads as type 0, which ends in the G.726 branch without a
    // decoder.
    EXPECT_EQ(state.Decode(frame, &out), HI_ERR_VOICE_DEC_TYPE) << "never reset";
    EXPECT_EQ(HI_VOICE_DecReset(nullptr, HI_VOICE_G711A), HI_ERR_VOICE_INVALID_DEVICE);
    EXPECT_EQ(HI_VOICE_DecodeFrame(nullptr, frame.data(), samples, &count), HI_ERR_VOICE_INVALID_DEVICE);
    // The state still has no decoder here, so these checks also show that null pointers are
    // reported ahead of the missing type.
    EXPECT_EQ(HI_VOICE_DecodeFrame(state.bytes.data(), nullptr, samples, &count), HI_ERR_VOICE_INVALID_INBUF);
    EXPECT_EQ(HI_VOICE_DecodeFrame(state.bytes.data(), frame.data(), nullptr, &count),
              HI_ERR_VOICE_INVALID_OUTBUF);
    EXPECT_EQ(HI_VOICE_DecodeFrame(state.bytes.data(), frame.data(), samples, nullptr),
              HI_ERR_VOICE_INVALID_OUTBUF);

    EXPECT_EQ(state.Reset(99), HI_ERR_VOICE_DEC_TYPE);
    EXPECT_EQ(state.Decode(frame, &out), HI_ERR_VOICE_DEC_TYPE)
        << "unknown type refuses the frames that follow";

    ASSERT_EQ(state.Reset(HI_VOICE_G711A), HI_SUCCESS);
    // The low two bits of these values are 0, 2, 3 and 0; only 1 marks a voice frame.
    for (uint8_t type : {0, 2, 3, 4}) {
        auto wrong = frame;
        wrong[1] = type;
        EXPECT_EQ(state.Decode(wrong, &out), HI_ERR_VOICE_DEC_FRAMETYPE) << int(type);
    }
    auto typeFive = frame;
    typeFive[1] = 5;  // only the low two bits count
    EXPECT_EQ(state.Decode(typeFive, &out), HI_SUCCESS);

    // The destructor releases the same state again afterwards, which finds nothing left to free.
    HI_VOICE_DecRelease(state.bytes.data());
    EXPECT_EQ(state.Decode(frame, &out), HI_ERR_VOICE_DEC_TYPE) << "released";
}

// A payload length with the status and sample count it must give; refused lengths expect 0
// samples.
struct SizeCase {
    int type;
    size_t payloadBytes;
    int32_t status;
    size_t samples;
};

class VoiceCodecFrameSize : public testing::TestWithParam<SizeCase> {};

TEST_P(VoiceCodecFrameSize, AcceptsOnlyLengthsValidForTheCodec) {
    const SizeCase& c = GetParam();
    VoiceState state;
    ASSERT_EQ(state.Reset(c.type), HI_SUCCESS);
    std::vector<int16_t> out;
    // The fill byte hardly matters, as only status and count are checked.
    EXPECT_EQ(state.Decode(Headed(std::vector<uint8_t>(c.payloadBytes, 0x55)), &out), c.status);
    EXPECT_EQ(out.size(), c.samples);
}

// The limits at work: 482 G.711 bytes exceed 480 samples; 122 bytes of 2-bit codes make 488; 4
// bytes are 32 bits, no multiple of 3; 8 bytes are 64 bits, no multiple of 5. Four bytes are
// enough for IMA, which outputs its predictor, but would give DVI4 no sample.
INSTANTIATE_TEST_SUITE_P(Lengths, VoiceCodecFrameSize,
                         testing::Values(SizeCase{HI_VOICE_G711A, 0, HI_ERR_VOICE_DEC_FRAMESIZE, 0},
                                         SizeCase{HI_VOICE_G711U, 480, HI_SUCCESS, 480},
                                         SizeCase{HI_VOICE_G711A, 482, HI_ERR_VOICE_DEC_FRAMESIZE, 0},
                                         SizeCase{HI_VOICE_G726_16K, 120, HI_SUCCESS, 480},
                                         SizeCase{HI_VOICE_G726_16K_LSB, 122, HI_ERR_VOICE_DEC_FRAMESIZE, 0},
                                         SizeCase{HI_VOICE_G726_24K, 6, HI_SUCCESS, 16},
                                         SizeCase{HI_VOICE_G726_24K, 4, HI_ERR_VOICE_DEC_FRAMESIZE, 0},
                                         SizeCase{HI_VOICE_G726_40K_LSB, 300, HI_SUCCESS, 480},
                                         SizeCase{HI_VOICE_G726_40K, 8, HI_ERR_VOICE_DEC_FRAMESIZE, 0},
                                         SizeCase{HI_VOICE_ADPCM_IMA, 4, HI_SUCCESS, 1},
                                         SizeCase{HI_VOICE_ADPCM_IMA, 2, HI_ERR_VOICE_DEC_FRAMESIZE, 0},
                                         SizeCase{HI_VOICE_ADPCM_DVI4, 6, HI_SUCCESS, 4},
                                         SizeCase{HI_VOICE_ADPCM_DVI4, 4, HI_ERR_VOICE_DEC_FRAMESIZE, 0}));

}  // namespace
