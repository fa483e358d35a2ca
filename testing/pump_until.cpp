/*
 * Hands the condition and the bound, as an int of milliseconds, to the window layer's message
 * loop.
 */
#include "testing/pump_until.h"

#include "platform/win/window_api.h"

namespace zv::test {

bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    return zv::win::PumpMessagesUntil(condition, static_cast<int>(bound.count()));
}

}  // namespace zv::test
