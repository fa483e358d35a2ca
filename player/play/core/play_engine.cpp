/*
 * Supplies the real clock and the guarded decode call. The clock leaves the waiting to the
 * caller's function, which can be woken early.
 */
#include "player/play/core/play_engine.h"

#include <chrono>
#include <exception>

#include "player/base/core/log.h"

uint64_t SteadyPlayClock::NowMs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

void SteadyPlayClock::Sleep(uint32_t ms, const std::function<bool(uint32_t)>& waitOrWoken) {
    // The early-wake result is not passed on, so a caller has to check for a stop itself.
    waitOrWoken(ms);
}

namespace zv::play {

// An exception becomes -1, so it does not unwind through the play loop and is handled like a frame
// that failed to decode.
int SafeDecodeFrame(PlayEngine& engine, const uint8_t* data, uint32_t size, int key, int* width, int* height,
                    bool show) {
    try {
        return engine.DecodeFrame(data, size, key, width, height, show);
    } catch (const std::exception& e) {
        LogWarnA(ZV_LOG_LOCATION("SafeDecodeFrame"), "SafeDecodeFrame Exception: %s\n", e.what());
    } catch (...) {
        LogWarnA(ZV_LOG_LOCATION("SafeDecodeFrame"), "SafeDecodeFrame Exception\n");
    }
    return -1;
}

}  // namespace zv::play
