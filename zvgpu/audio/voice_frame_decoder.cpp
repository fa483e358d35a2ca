/*
 * Decodes voice frames one by one through a state kept between calls; Reset picks the codec and
 * restarts the frame count, and Decode heads raw frames first.
 */
#include "zvgpu/audio/voice_frame_decoder.h"

#include <cstring>
#include <mutex>

#include "zvgpu/audio/voice_frame.h"
#include "zvgpu/common/engine_init_lock.h"

namespace zvgpu {

VoiceFrameDecoder::~VoiceFrameDecoder() {
    HI_VOICE_DecRelease(m_state.data());
}

void VoiceFrameDecoder::Reset(int32_t compress) {
    {
        std::lock_guard lock(EngineInitLock());
        HI_VOICE_DecReset(m_state.data(), VoiceDecoderTypeForCodec(compress));
    }
    m_frameCounter = 0;
}

int VoiceFrameDecoder::Decode(const uint8_t* frame, size_t length, int16_t* out, size_t* sampleCount) {
    if (frame == nullptr || length == 0 || out == nullptr || sampleCount == nullptr) return -1;
    // Taken before the size check, so a raw frame refused as too long still uses up a number.
    const uint8_t sequence = m_frameCounter++;  // every frame counts, headed or not
    std::array<uint8_t, HI_VOICE_HEADER_SIZE + kMaxVoicePayloadBytes> headed;
    const uint8_t* input = frame;
    if (!IsHeadedVoiceFrame(frame, length)) {
        // The one-byte word count ends at 255, and this limit also keeps the copy inside the
        // buffer.
        if (length > kMaxVoicePayloadBytes) return -1;
        headed = {0, 1, static_cast<uint8_t>(length / 2), sequence};
        std::memcpy(headed.data() + HI_VOICE_HEADER_SIZE, frame, length);
        input = headed.data();
    }
    uint16_t count = 0;
    // On failure the caller's sample count stays untouched.
    if (HI_VOICE_DecodeFrame(m_state.data(), input, out, &count) != HI_SUCCESS) return -1;
    *sampleCount = count;
    return 0;
}

}  // namespace zvgpu
