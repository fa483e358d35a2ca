#pragma once
// The sound output's callback size for a media file's audio.
#include <algorithm>
#include <bit>

namespace zvgpu {

// About a fifteenth of a second of samples at the rate, as a power of two, at least 512.
inline int MediaSamplesPerCallback(int sampleRate) {
    const unsigned perThirtieth = static_cast<unsigned>(std::max(sampleRate / 30, 1));
    return std::max(2 << (std::bit_width(perThirtieth) - 1), 512);
}

}  // namespace zvgpu
