#pragma once
// Waiting on the UI thread of a window test: the UI thread's messages, posted calls and timers run while the
// condition is checked, so a result handed over by a message or a repaint can arrive.

#include <chrono>
#include <functional>

#include "testing/wait_until.h"

namespace zv::test {

// Runs the UI thread's messages until condition holds or bound has passed; returns whether it holds.
bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound = kWaitBound);

}  // namespace zv::test
