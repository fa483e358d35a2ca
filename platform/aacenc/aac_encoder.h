#pragma once
#include <cstdint>

// The AAC encoder library: takes interleaved 16-bit PCM at any rate and channel count and gives raw AAC-LC
// frames (no ADTS header) of 1,024 samples at 8,000 Hz mono, 32 kbit/s. The encoder gathers samples across
// calls and hands out at most one frame per call, keeping the others for the next calls; samples it still
// holds when it is released are lost.

#pragma pack(push, 1)
// The set-up record of an encoder.
struct Easy_AACEncoderParam {
    uint8_t inputFormat;  // EASY_INPUT_PCM16
    uint8_t channels;
    uint16_t reserved0;
    uint32_t sampleRate;
    uint32_t bitsPerSample;  // 16
    uint8_t reserved1[4];
};
#pragma pack(pop)
static_assert(sizeof(Easy_AACEncoderParam) == 16);

inline constexpr uint8_t EASY_INPUT_PCM16 = 2;
// The most configuration bytes an encoder writes.
inline constexpr int EASY_AAC_CONFIG_MAX = 10;

typedef void* Easy_Handle;

// A new encoder, or null when the set-up record is refused (another input format or sample size, no
// channels, more than 8 channels, no sample rate) or FFmpeg cannot open its encoder.
Easy_Handle Easy_AACEncoder_Init(const Easy_AACEncoderParam* param);

// Feeds length bytes of PCM. When a frame is ready it is copied to out (which holds at least 4,096 bytes; a
// loud moment can take a mono frame past 768) and its size is both written to *outLength and returned;
// otherwise 0 with *outLength 0. -1 for a null handle or output, a failing encoder or a larger frame.
int Easy_AACEncoder_Encode(Easy_Handle handle, const uint8_t* pcm, uint32_t length, uint8_t* out,
                           uint32_t* outLength);

// Where the frame that Easy_AACEncoder_Encode handed out last begins, in samples at 8,000 Hz from the first
// sample fed: negative for the first frame, the encoder's priming, which a decoder drops. 0 for a null
// handle.
int64_t Easy_AACEncoder_FrameStart(Easy_Handle handle);

// Writes the AudioSpecificConfig bytes (at most EASY_AAC_CONFIG_MAX) and their count: 0, or -1 for a null
// handle.
int Easy_AACGetEncoder_Config(Easy_Handle handle, uint8_t* config, int32_t* length);

void Easy_AACEncoder_Release(Easy_Handle handle);
