/*
 * Waits on a condition variable that nobody notifies, so only the time or a stop request ends the
 * pause.
 */
#include "player/algolink/core/link_clock.h"

#include <condition_variable>
#include <mutex>

namespace zv::algolink {

void SteadyLinkClock::Pause(std::chrono::milliseconds duration, std::stop_token stop) {
    std::mutex lock;
    std::condition_variable_any wake;
    std::unique_lock<std::mutex> guard(lock);
    wake.wait_for(guard, stop, duration, [] { return false; });
}

}  // namespace zv::algolink
