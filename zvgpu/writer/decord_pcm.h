#pragma once
#include <cstdint>

#include "zvgpu/audio/voice_frame_decoder.h"
#include "zvgpu/include/zvgpu.h"

namespace zvgpu {

// Decodes voice frames (headed or raw) to 16-bit PCM. Audio codec codes above 12 decode as G.726 at
// 32 kbit/s. One thread at a time.
class CDecordPCM {
public:
    // 1 when the decoder is set up.
    int Init(const AudioDecodeParam& param);
    // Decodes one frame into pcm, which holds HI_VOICE_MAX_FRAME_SAMPLES samples (2,026 bytes): 1 with the
    // byte count written, or 0 with a count of 0.
    int Decode(const uint8_t* frame, int32_t length, uint8_t* pcm, int32_t* pcmLength);

private:
    AudioDecodeParam m_param{};
    VoiceFrameDecoder m_decoder;
};

}  // namespace zvgpu
