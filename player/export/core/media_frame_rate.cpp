/*
 * Derives a whole-number picture rate from a frame count and a span, or from two picture times.
 */
#include "player/export/core/media_frame_rate.h"

namespace {

constexpr int kMaxMeasuredRate = 60;

}  // namespace

namespace zv::cut {

int CutFrameRate(uint32_t frameCount, uint32_t start, uint32_t end, float storedRate) {
    if (end <= start) return static_cast<int>(storedRate);
    const uint32_t seconds = end - start;
    // 59 frames over 9 seconds leave a remainder of 5, so 6 becomes 7; 58 frames stay at 6.
    return static_cast<int>(frameCount / seconds + (frameCount % seconds >= 5 ? 1 : 0));
}

int MeasuredFrameRate(uint64_t firstPts, uint64_t secondPts, int headerRate) {
    const int rate = headerRate == 0 ? 25 : headerRate;
    if (secondPts <= firstPts) return rate;
    const int measured = static_cast<int>(1000000.0 / static_cast<double>(secondPts - firstPts) + 0.5);
    return measured >= 1 && measured <= kMaxMeasuredRate ? measured : rate;
}

}  // namespace zv::cut
