#pragma once

#include <cstdint>

// Writes the code as four characters, least significant byte first, without a terminator.
inline void FourCCToChars(char* dst, uint32_t code) {
    for (int i = 0; i < 4; ++i) dst[i] = static_cast<char>((code >> (8 * i)) & 0xFF);
}
