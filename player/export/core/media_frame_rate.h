#pragma once
// The frame rate an MP4 or AVI cut is written at.

#include <cstdint>

namespace zv::cut {

// A recording's rate: its frames over its seconds, rounded up from a remainder of 5 frames; the stored rate
// (its fraction dropped) when it has no length.
int CutFrameRate(uint32_t frameCount, uint32_t start, uint32_t end, float storedRate);
// A PXN file's rate: measured from its first two pictures' times (microseconds) when that gives 1 to 60 a
// second, else the header's rate (25 when the header has none).
int MeasuredFrameRate(uint64_t firstPts, uint64_t secondPts, int headerRate);

}  // namespace zv::cut
