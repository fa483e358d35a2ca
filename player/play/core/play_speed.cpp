/*
 * Treats the play speed as a power of two, for stepping it, showing it and scaling the wait
 * between frames.
 */
#include "player/play/core/play_speed.h"

#include <cmath>

namespace zv::play {

inline constexpr int kSlowest = -5;
inline constexpr int kFastest = 6;

int ChangePlaySpeed(int speed, bool faster) {
    // Faster from -3 goes straight to 0, and so does a step beyond 6.
    if (faster) return speed < 0 || speed >= kFastest ? 0 : speed + 1;
    return speed > 0 || speed <= kSlowest ? 0 : speed - 1;
}

std::wstring PlaySpeedText(int speed) {
    if (speed < kSlowest || speed > kFastest) speed = 0;
    if (speed >= 0) return L" X" + std::to_wstring(1 << speed);
    return L" X1/" + std::to_wstring(1 << -speed);
}

uint32_t PacingSleepMs(uint32_t delayMs, uint64_t elapsedMs, int speed) {
    if (delayMs <= elapsedMs) return 1;
    // With 40 ms due and 10 spent, speed 1 sleeps 15 ms and speed -1 sleeps 60.
    return static_cast<uint32_t>(static_cast<double>(delayMs - elapsedMs) / std::ldexp(1.0, speed));
}

}  // namespace zv::play
