/*
 * Expands G.711 bytes to linear samples by arithmetic instead of a lookup table; each call depends
 * on its argument alone.
 */
#include "platform/voice/g711.h"

namespace zv::voice {

int16_t AlawToLinear(uint8_t code) {
    // The XOR undoes the bit inversion of A-law. Code 0xd5 becomes 0x80: segment 0, positive, so
    // the result is 8.
    const int a = code ^ 0x55;
    int magnitude = (a & 0x0f) << 4;
    const int segment = (a & 0x70) >> 4;
    if (segment == 0) {
        magnitude += 8;
    } else {
        // Adds the implied leading bit (0x100) and half a quantizing step (8) before scaling by
        // the segment.
        magnitude = (magnitude + 0x108) << (segment - 1);
    }
    return static_cast<int16_t>((a & 0x80) ? magnitude : -magnitude);
}

int16_t UlawToLinear(uint8_t code) {
    const int u = ~code & 0xff;
    // The bias 0x84 is added before the shift and taken off after it: code 0xff gives 0, code 0x00
    // gives 132 - 32256 = -32124.
    const int magnitude = (((u & 0x0f) << 3) + 0x84) << ((u & 0x70) >> 4);
    return static_cast<int16_t>((u & 0x80) ? (0x84 - magnitude) : (magnitude - 0x84));
}

}  // namespace zv::voice
