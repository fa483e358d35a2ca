/*
 * Expands one A-law or mu-law byte to one 16-bit sample.
 */
#pragma once
#include <cstdint>

namespace zv::voice {

int16_t AlawToLinear(uint8_t code);
int16_t UlawToLinear(uint8_t code);

}  // namespace zv::voice
