#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/voice/voice_codec.h"

namespace zvgpu {

// A recorder's voice frame: a 4-byte header (0, frame type 1, payload length in 16-bit words, sequence number
// modulo 256) and the payload. Frames read from a recording may come with or without the header.
inline constexpr size_t kMaxVoicePayloadBytes = 510;  // 255 words

// True when the frame carries its header: a non-zero word count that accounts for the whole frame.
bool IsHeadedVoiceFrame(const uint8_t* frame, size_t length);

// The voice decoder type for an audio codec code (the index of the recording's codec name in the codec
// table); unknown codes, and 0 ("GRAW"), decode as G.726 at 32 kbit/s.
int VoiceDecoderTypeForCodec(int32_t compress);

}  // namespace zvgpu
