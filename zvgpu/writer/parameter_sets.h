#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zvgpu {

// The first position q >= from with q + 3 < n where a start code begins (00 00 01, or 00 00 00 01), or -1.
ptrdiff_t FindStartCode(const uint8_t* data, size_t n, size_t from);

// The parameter-set NAL units of an Annex B access unit, in stream order, each behind a 4-byte start code:
// H.264 (video type 0) SPS and PPS, H.265 (video type 1) VPS, SPS and PPS. Empty when there are none or the
// video type is another.
std::vector<uint8_t> CollectParameterSets(const uint8_t* data, size_t n, int videoType);

}  // namespace zvgpu
