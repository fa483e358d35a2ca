#pragma once
#include <cstdint>

// The voice codec library: decodes the recorders' voice frames into signed 16-bit samples.
//
// A voice frame starts with a 4-byte header (0, frame type 1, payload length in 16-bit words, sequence
// number) followed by the payload. The caller owns a decoder state of HI_VOICE_STATE_SIZE bytes, zeroed
// before its first HI_VOICE_DecReset. A reset sets the state up for one decoder type; for the G.726 types
// the state then points to a codec the library allocated, which the next reset or HI_VOICE_DecRelease frees.

inline constexpr int HI_VOICE_STATE_SIZE = 1024;
// The most samples one frame decodes to: an IMA ADPCM frame of 255 payload words.
inline constexpr int HI_VOICE_MAX_FRAME_SAMPLES = 1013;
inline constexpr int HI_VOICE_HEADER_SIZE = 4;

// Decoder types.
inline constexpr int HI_VOICE_G711A = 1;
inline constexpr int HI_VOICE_G711U = 2;
inline constexpr int HI_VOICE_ADPCM_DVI4 = 3;
inline constexpr int HI_VOICE_G726_16K_LSB = 4;
inline constexpr int HI_VOICE_G726_24K_LSB = 5;
inline constexpr int HI_VOICE_G726_32K_LSB = 6;
inline constexpr int HI_VOICE_G726_40K_LSB = 7;
inline constexpr int HI_VOICE_ADPCM_IMA = 35;
inline constexpr int HI_VOICE_G726_16K = 36;
inline constexpr int HI_VOICE_G726_24K = 37;
inline constexpr int HI_VOICE_G726_32K = 38;
inline constexpr int HI_VOICE_G726_40K = 39;

// Status codes.
inline constexpr int32_t HI_SUCCESS = 0;
inline constexpr int32_t HI_ERR_VOICE_INVALID_DEVICE = static_cast<int32_t>(0xA1220101u);
inline constexpr int32_t HI_ERR_VOICE_INVALID_INBUF = static_cast<int32_t>(0xA1220102u);
inline constexpr int32_t HI_ERR_VOICE_INVALID_OUTBUF = static_cast<int32_t>(0xA1220103u);
inline constexpr int32_t HI_ERR_VOICE_DEC_TYPE = static_cast<int32_t>(0xA1220011u);
inline constexpr int32_t HI_ERR_VOICE_DEC_FRAMESIZE = static_cast<int32_t>(0xA1220012u);
inline constexpr int32_t HI_ERR_VOICE_DEC_FRAMETYPE = static_cast<int32_t>(0xA1220013u);

// Sets the state up for a decoder type, releasing whatever an earlier reset attached. A type it does not
// know leaves the state refusing every frame.
int32_t HI_VOICE_DecReset(void* state, int decoderType);

// Decodes one headed frame (4 + 2 x byte 2 bytes are read) into out, which holds HI_VOICE_MAX_FRAME_SAMPLES
// samples; sampleCount receives the number of samples written.
int32_t HI_VOICE_DecodeFrame(void* state, const uint8_t* frame, int16_t* out, uint16_t* sampleCount);

// Frees what the last reset attached to the state; the state then refuses frames until the next reset.
void HI_VOICE_DecRelease(void* state);
