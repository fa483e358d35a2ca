/*
 * Splits an Annex B stream at its start codes and copies the parameter sets out, giving each a
 * four-byte start code whatever it had before.
 */
#include "zvgpu/writer/parameter_sets.h"

namespace zvgpu {

namespace {

bool IsParameterSet(uint8_t header, int videoType) {
    if (videoType == 0) {
        // H.264 keeps the type in the low five bits: 0x67 gives 7, an SPS.
        const int type = header & 0x1F;
        return type == 7 || type == 8;
    }
    if (videoType == 1) {
        // H.265 keeps it in the six bits above the lowest: 0x40 gives 32, a VPS.
        const int type = (header >> 1) & 0x3F;
        return type >= 32 && type <= 34;
    }
    return false;
}

}  // namespace

ptrdiff_t FindStartCode(const uint8_t* data, size_t n, size_t from) {
    for (size_t q = from; q + 3 < n; ++q) {
        if (data[q] == 0 && data[q + 1] == 0 &&
            (data[q + 2] == 1 || (data[q + 2] == 0 && data[q + 3] == 1))) {
            return static_cast<ptrdiff_t>(q);
        }
    }
    return -1;
}

std::vector<uint8_t> CollectParameterSets(const uint8_t* data, size_t n, int videoType) {
    static constexpr uint8_t kStartCode[4] = {0, 0, 0, 1};
    std::vector<uint8_t> sets;
    ptrdiff_t start = FindStartCode(data, n, 0);
    while (start >= 0) {
        const size_t begin = static_cast<size_t>(start) + (data[start + 2] == 1 ? 3 : 4);
        const ptrdiff_t next = FindStartCode(data, n, begin);
        const size_t end = next < 0 ? n : static_cast<size_t>(next);
        // Two adjacent start codes, or one ending the data, leave no header byte to read.
        if (begin < end && IsParameterSet(data[begin], videoType)) {
            sets.insert(sets.end(), kStartCode, kStartCode + 4);
            sets.insert(sets.end(), data + begin, data + end);
        }
        start = next;
    }
    return sets;
}

}  // namespace zvgpu
