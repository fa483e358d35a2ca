#pragma once
#include <cstdint>

namespace zvgpu {

// Picture size from the sequence parameter set of a key frame: codec 0 H.264, any other value H.265.
// 1 with both sizes written, 0 with nothing written.
int ZVPLAY_GetResolutionBySPS(int codec, const uint8_t* frame, int length, uint16_t* width, uint16_t* height);

}  // namespace zvgpu
