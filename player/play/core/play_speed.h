#pragma once
// The play speed: an exponent e from -5 (X1/32) to 6 (X64); the loops divide the frame delay by 2^e.

#include <cstdint>
#include <string>

namespace zv::play {

// Faster: 0 to 6 step by step, then back to 0; from a slow speed straight to 0. Slower the same way down to
// -5.
int ChangePlaySpeed(int speed, bool faster);
// " X1", " X1/32", " X64"; " X1" for a value outside the range.
std::wstring PlaySpeedText(int speed);
// The pacing sleep of a frame: what is left of its delay after the time already spent since the last frame,
// divided by 2^speed and cut to whole milliseconds; 1 when nothing is left.
uint32_t PacingSleepMs(uint32_t delayMs, uint64_t elapsedMs, int speed);

}  // namespace zv::play
