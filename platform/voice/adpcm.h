#pragma once
#include <cstddef>
#include <cstdint>

namespace zv::voice {

// Both ADPCM payloads open with a 4-byte predictor state (predicted sample, step index, reserved byte)
// followed by 4-bit codes, decoded step by step with the standard IMA tables.

// IMA: little-endian predicted sample, which is also the first output sample; the low nibble of each code
// byte comes first. Gives (bytes - 4) x 2 + 1 samples.
size_t DecodeImaAdpcm(const uint8_t* payload, size_t bytes, int16_t* out);

// DVI4: big-endian predicted sample, which is not output; the high nibble of each code byte comes first.
// Gives (bytes - 4) x 2 samples.
size_t DecodeDvi4Adpcm(const uint8_t* payload, size_t bytes, int16_t* out);

}  // namespace zv::voice
