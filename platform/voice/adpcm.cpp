/*
 * Turns 4-bit ADPCM codes into 16-bit samples. Each of the two entry points reads the starting
 * sample in its own byte order, then hands the payload to one shared loop that differs only in
 * nibble order. Predictor and step index are rebuilt from the payload at each call, so no state
 * passes between frames. The caller provides an output buffer large enough for the payload.
 */
#include "platform/voice/adpcm.h"

#include <algorithm>
#include <array>

namespace zv::voice {
namespace {

constexpr std::array<int, 89> kStepTable = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

constexpr std::array<int, 16> kIndexTable = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

constexpr size_t kPredictorStateSize = 4;

struct ImaChannel {
    int predictor;
    int index;

    // Adds step/8 plus the fractions of the step picked by the low three bits; bit 3 subtracts
    // instead. From predictor 0 and index 0, code 7 gives 0 + 7 + 3 + 1 = 11 and moves the index
    // to 8, where the step is 16.
    int16_t Step(int code) {
        const int step = kStepTable[index];
        int diff = step >> 3;
        if (code & 4) diff += step;
        if (code & 2) diff += step >> 1;
        if (code & 1) diff += step >> 2;
        predictor = std::clamp(code & 8 ? predictor - diff : predictor + diff, -32768, 32767);
        // The index moves after the step was used, so a code changes the step size of the next
        // code, not its own. The clamp keeps it inside the 89-entry table.
        index = std::clamp(index + kIndexTable[code], 0, 88);
        return static_cast<int16_t>(predictor);
    }
};

// Decodes the codes behind the predictor state from the predicted sample, the high or the low nibble of each
// code byte first.
size_t DecodeCodes(int16_t predicted, const uint8_t* payload, size_t bytes, bool highNibbleFirst,
                   int16_t* out) {
    // The index byte can hold up to 255, so it is capped at the last table entry before the first
    // lookup.
    ImaChannel channel{predicted, std::min<int>(payload[2], 88)};
    size_t n = 0;
    for (size_t i = kPredictorStateSize; i < bytes; ++i) {
        const int high = payload[i] >> 4;
        const int low = payload[i] & 0x0f;
        out[n++] = channel.Step(highNibbleFirst ? high : low);
        out[n++] = channel.Step(highNibbleFirst ? low : high);
    }
    return n;
}

}  // namespace

size_t DecodeImaAdpcm(const uint8_t* payload, size_t bytes, int16_t* out) {
    if (bytes < kPredictorStateSize) return 0;
    // The cast restores the sign: bytes 0xff 0xff become -1, not 65535.
    const auto predicted = static_cast<int16_t>(payload[0] | payload[1] << 8);
    out[0] = predicted;
    return 1 + DecodeCodes(predicted, payload, bytes, false, out + 1);
}

size_t DecodeDvi4Adpcm(const uint8_t* payload, size_t bytes, int16_t* out) {
    if (bytes < kPredictorStateSize) return 0;
    return DecodeCodes(static_cast<int16_t>(payload[0] << 8 | payload[1]), payload, bytes, true, out);
}

}  // namespace zv::voice
