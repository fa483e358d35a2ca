#pragma once
#include <cstdint>

#include "platform/aacenc/aac_encoder.h"
#include "zvgpu/audio/voice_frame_decoder.h"
#include "zvgpu/include/zvgpu.h"

namespace zvgpu {

// Transcodes a recording's voice frames (headed or raw) into the AAC stream the MP4/AVI writer declares:
// AAC-LC at 8 kHz mono, whatever the voice's sample rate. The encoder gathers samples across frames, so the
// first frames give no output; samples it holds when the transcoder is released are lost. One thread at a
// time.
class CHSAudioToAAC {
public:
    CHSAudioToAAC() = default;
    ~CHSAudioToAAC();
    CHSAudioToAAC(const CHSAudioToAAC&) = delete;
    CHSAudioToAAC& operator=(const CHSAudioToAAC&) = delete;

    // 1 when the AAC encoder exists afterwards; 0 for an audio codec code outside 0..12 or a refused encoder.
    int InitHSAudioToAACEncoder(const AudioDecodeParam& param);
    // Decodes one voice frame and feeds it to the encoder: 1 when an AAC frame (raw, at most 768 bytes) was
    // written to aac, else 0. The length is written whenever the encoder ran (0 when it gave nothing).
    int HSAudioToAACEncoder(const uint8_t* frame, uint32_t length, uint8_t* aac, int32_t* aacLength);
    // The encoder's configuration bytes (at most 10) and their count; 0 bytes without an encoder. 1.
    int GetEncoderConfig(uint8_t* config, int32_t* length);
    // Releases the encoder. 1.
    int Release();

private:
    Easy_Handle m_hAacEncoder = nullptr;
    AudioDecodeParam m_param{};
    VoiceFrameDecoder m_decoder;
};

}  // namespace zvgpu
