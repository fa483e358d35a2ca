/*
 * Decodes headed voice frames for G.711, G.726 and IMA/DVI4 ADPCM behind a C interface. A reset
 * records the decoder type in the caller's state bytes and, for G.726, opens a decoder whose
 * pointer is kept there too. Each frame call loads that record, checks the header and hands the
 * payload to the helper for the type. The state must be reset before the first frame and released
 * at the end, or the G.726 decoder leaks. Frames of a G.726 stream must come in order, since its
 * decoder adapts as it goes.
 */
#include "platform/voice/voice_codec.h"

#include <cstring>
#include <memory>

#include "platform/voice/adpcm.h"
#include "platform/voice/g711.h"
#include "platform/voice/g726_decoder.h"

namespace {

using zv::voice::G726Decoder;

// What a reset leaves in the caller's state bytes. The marker tells a state set up here from a zeroed one,
// so that a reset knows whether the pointer it finds is ours to free.
struct StoredState {
    uint64_t marker;
    int32_t type;
    int32_t reserved;
    G726Decoder* g726;  // owned; G.726 types only
};
// The record is copied into the caller's buffer, so it has to fit; a new field that makes it too
// large stops the build here.
static_assert(sizeof(StoredState) <= HI_VOICE_STATE_SIZE);

constexpr uint64_t kStateMarker = 0x5a56564f49434531ull;
constexpr int kMaxCodecSamples = 480;  // G.711 and G.726 frames

// Copies instead of casting, as the caller's bytes need not be aligned for the struct. Without the
// marker the content is ignored and an empty record returned, so a stray pointer is not used.
StoredState Load(const void* state) {
    StoredState s;
    std::memcpy(&s, state, sizeof s);
    if (s.marker != kStateMarker) s = StoredState{};
    return s;
}

void Store(void* state, const StoredState& s) {
    std::memcpy(state, &s, sizeof s);
}

// Writes the null pointer back, so a second release or a reset after it doesn't free the decoder
// twice.
void ReleaseCodec(void* state) {
    StoredState s = Load(state);
    delete s.g726;
    s.g726 = nullptr;
    Store(state, s);
}

struct G726Type {
    int type;
    int bitsPerCode;
    bool lsbFirst;
};

constexpr G726Type kG726Types[] = {
    {HI_VOICE_G726_16K_LSB, 2, true}, {HI_VOICE_G726_24K_LSB, 3, true}, {HI_VOICE_G726_32K_LSB, 4, true},
    {HI_VOICE_G726_40K_LSB, 5, true}, {HI_VOICE_G726_16K, 2, false},    {HI_VOICE_G726_24K, 3, false},
    {HI_VOICE_G726_32K, 4, false},    {HI_VOICE_G726_40K, 5, false},
};

// The G.726 variant of a decoder type, or null for the other types.
const G726Type* G726TypeOf(int type) {
    for (const G726Type& g726 : kG726Types) {
        if (g726.type == type) return &g726;
    }
    return nullptr;
}

int32_t DecodeG711(const uint8_t* payload, size_t bytes, int16_t (*expand)(uint8_t), int16_t* out,
                   uint16_t* count) {
    // One byte is one sample, so the byte count is also the sample count.
    if (bytes == 0 || bytes > kMaxCodecSamples) return HI_ERR_VOICE_DEC_FRAMESIZE;
    for (size_t i = 0; i < bytes; ++i) out[i] = expand(payload[i]);
    *count = static_cast<uint16_t>(bytes);
    return HI_SUCCESS;
}

int32_t DecodeG726(G726Decoder* decoder, const uint8_t* payload, size_t bytes, int16_t* out,
                   uint16_t* count) {
    // Also catches states never reset, released or left by a failed reset: their type is 0 and
    // they hold no decoder.
    if (decoder == nullptr) return HI_ERR_VOICE_DEC_TYPE;
    const size_t bits = bytes * 8;
    const auto codeBits = static_cast<size_t>(decoder->BitsPerCode());
    // A frame must end on a code boundary. With 3-bit codes, 6 bytes are 48 bits and 16 samples,
    // while 4 bytes are 32 bits and refused.
    if (bytes == 0 || bits % codeBits != 0 || bits / codeBits > kMaxCodecSamples) {
        return HI_ERR_VOICE_DEC_FRAMESIZE;
    }
    const int n = decoder->Decode(payload, bytes, out, HI_VOICE_MAX_FRAME_SAMPLES);
    if (n < 0) return HI_ERR_VOICE_DEC_FRAMESIZE;
    *count = static_cast<uint16_t>(n);
    return HI_SUCCESS;
}

// minBytes is the shortest payload that yields a sample. There is no upper check: the header
// allows at most 510 bytes, which is 1,013 samples for IMA and 1,012 for DVI4.
int32_t DecodeAdpcm(size_t (*decode)(const uint8_t*, size_t, int16_t*), size_t minBytes,
                    const uint8_t* payload, size_t bytes, int16_t* out, uint16_t* count) {
    if (bytes < minBytes) return HI_ERR_VOICE_DEC_FRAMESIZE;
    *count = static_cast<uint16_t>(decode(payload, bytes, out));
    return HI_SUCCESS;
}

}  // namespace

int32_t HI_VOICE_DecReset(void* state, int decoderType) {
    if (state == nullptr) return HI_ERR_VOICE_INVALID_DEVICE;
    // Must come before the new record is stored, which would overwrite the only pointer to the old
    // decoder. A reset to the same type also gets a new decoder and so a fresh adaptation state.
    ReleaseCodec(state);
    StoredState s{kStateMarker, decoderType, 0, nullptr};
    int32_t status = HI_SUCCESS;
    if (const G726Type* g726 = G726TypeOf(decoderType)) {
        // Ownership passes to the state bytes; ReleaseCodec deletes the decoder later.
        s.g726 = G726Decoder::Open(g726->bitsPerCode, g726->lsbFirst).release();
        if (s.g726 == nullptr) status = HI_ERR_VOICE_DEC_TYPE;
    } else if (decoderType != HI_VOICE_G711A && decoderType != HI_VOICE_G711U &&
               decoderType != HI_VOICE_ADPCM_IMA && decoderType != HI_VOICE_ADPCM_DVI4) {
        status = HI_ERR_VOICE_DEC_TYPE;
    }
    // The failed state is still stored, with type 0, so later frames are refused instead of being
    // decoded with the previous type.
    if (status != HI_SUCCESS) s.type = 0;
    Store(state, s);
    return status;
}

int32_t HI_VOICE_DecodeFrame(void* state, const uint8_t* frame, int16_t* out, uint16_t* sampleCount) {
    if (state == nullptr) return HI_ERR_VOICE_INVALID_DEVICE;
    if (frame == nullptr) return HI_ERR_VOICE_INVALID_INBUF;
    if (out == nullptr || sampleCount == nullptr) return HI_ERR_VOICE_INVALID_OUTBUF;
    // This is a copy, but its pointer leads to the same decoder, so G.726 adaptation carries on
    // without storing the record again.
    const StoredState s = Load(state);
    if ((frame[1] & 3) != 1) return HI_ERR_VOICE_DEC_FRAMETYPE;
    const uint8_t* payload = frame + HI_VOICE_HEADER_SIZE;
    // The header counts 16-bit words: 160 means 320 bytes. The frame's size isn't passed in, so
    // the caller must supply as many bytes as the header states.
    const size_t bytes = 2u * frame[2];
    switch (s.type) {
        case HI_VOICE_G711A:
            return DecodeG711(payload, bytes, zv::voice::AlawToLinear, out, sampleCount);
        case HI_VOICE_G711U:
            return DecodeG711(payload, bytes, zv::voice::UlawToLinear, out, sampleCount);
        case HI_VOICE_ADPCM_IMA:
            return DecodeAdpcm(zv::voice::DecodeImaAdpcm, 4, payload, bytes, out, sampleCount);
        case HI_VOICE_ADPCM_DVI4:
            return DecodeAdpcm(zv::voice::DecodeDvi4Adpcm, 6, payload, bytes, out, sampleCount);
        // Takes the G.726 types and type 0 alike; the decoder pointer tells them apart.
        default:
            return DecodeG726(s.g726, payload, bytes, out, sampleCount);
    }
}

void HI_VOICE_DecRelease(void* state) {
    if (state == nullptr) return;
    ReleaseCodec(state);
    // Clears the marker and type too, so frames are refused until the next reset.
    Store(state, StoredState{});
}
