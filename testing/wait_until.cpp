/*
 * Polls a condition about every millisecond against a steady clock.
 */
#include "testing/wait_until.h"

#include <thread>

namespace zv::test {

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        // Checks once more, as the condition may have come true since the last check.
        if (std::chrono::steady_clock::now() >= end) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace zv::test
