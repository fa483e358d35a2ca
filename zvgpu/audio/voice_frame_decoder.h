#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/voice/voice_codec.h"

namespace zvgpu {

// Decodes a stream of voice frames with the voice codec library: heads raw payloads, numbers the frames and
// owns the decoder state. Not locked: its owner serialises the calls.
class VoiceFrameDecoder {
public:
    VoiceFrameDecoder() = default;
    ~VoiceFrameDecoder();
    VoiceFrameDecoder(const VoiceFrameDecoder&) = delete;
    VoiceFrameDecoder& operator=(const VoiceFrameDecoder&) = delete;

    // Sets the decoder up for an audio codec code under the engine's init lock and restarts the frame count.
    // A type the library refuses leaves a decoder that refuses every frame.
    void Reset(int32_t compress);

    // Decodes one frame, headed or raw, into out (HI_VOICE_MAX_FRAME_SAMPLES samples). A raw payload above
    // 510 bytes is refused. 0 with the sample count written, or -1 with nothing written.
    int Decode(const uint8_t* frame, size_t length, int16_t* out, size_t* sampleCount);

private:
    std::array<uint8_t, HI_VOICE_STATE_SIZE> m_state{};
    uint8_t m_frameCounter = 0;
};

}  // namespace zvgpu
