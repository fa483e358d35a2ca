#pragma once
#include <cstdint>
#include <deque>

#include "platform/aacenc/aac_encoder.h"
#include "zvgpu/audio/voice_frame_decoder.h"
#include "zvgpu/include/zvgpu.h"

namespace zvgpu {

// Transcodes a recording's voice frames (headed or raw) into the AAC stream the MP4/AVI writer declares:
// AAC-LC at 8 kHz mono, whatever the voice's sample rate. The encoder gathers samples across frames, so the
// first frames give no output; samples it holds when the transcoder is released are lost. Given the voice
// frames' times, it tells the time of each AAC frame's first sample from the frame that brought it (the
// first AAC frame, the encoder's priming, begins before the first voice). One thread at a time.
class CHSAudioToAAC {
public:
    CHSAudioToAAC() = default;
    ~CHSAudioToAAC();
    CHSAudioToAAC(const CHSAudioToAAC&) = delete;
    CHSAudioToAAC& operator=(const CHSAudioToAAC&) = delete;

    // 1 when the AAC encoder exists afterwards; 0 for an audio codec code outside 0..12 or a refused encoder.
    int InitHSAudioToAACEncoder(const AudioDecodeParam& param);
    // Decodes one voice frame and feeds it to the encoder: 1 when an AAC frame (raw, at most 4,096 bytes) was
    // written to aac, else 0. The length is written whenever the encoder ran (0 when it gave nothing).
    // frameTime: the voice frame's first sample in microseconds (0: unknown); *aacTime, when asked for,
    // receives the AAC frame's (0 when the voice that brought it had no time).
    int HSAudioToAACEncoder(const uint8_t* frame, uint32_t length, uint8_t* aac, int32_t* aacLength,
                            uint64_t frameTime = 0, uint64_t* aacTime = nullptr);
    // The encoder's configuration bytes (at most 10) and their count; 0 bytes without an encoder. 1.
    int GetEncoderConfig(uint8_t* config, int32_t* length);
    // Releases the encoder. 1.
    int Release();

private:
    // Voice fed to the encoder: its time and its samples (at the voice's rate) counted from the first.
    struct FedVoice {
        uint64_t time;
        int64_t first;
        int64_t count;
    };
    // The time of the AAC frame the encoder handed out last, from the voice its first sample came with.
    uint64_t FrameTime();

    Easy_Handle m_hAacEncoder = nullptr;
    AudioDecodeParam m_param{};
    VoiceFrameDecoder m_decoder;
    std::deque<FedVoice> m_fed;
    int64_t m_samplesFed = 0;
};

}  // namespace zvgpu
