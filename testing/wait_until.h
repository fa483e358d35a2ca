#pragma once
// Waiting in tests for a condition instead of for a time. A test waits for what it needs to see (a picture
// changed, bytes written, a thread woken) with a generous bound that only a fault reaches; how long the wait
// took is never part of what a test checks, since a loaded machine can stretch it many times over.

#include <chrono>
#include <functional>

namespace zv::test {

// Long enough that only a fault, never a busy machine, reaches it; well under CTest's time-out.
inline constexpr std::chrono::milliseconds kWaitBound{30000};

// Checks condition until it holds or bound has passed; returns whether it holds. For waits on other threads
// without a window: nothing of the calling thread's own runs meanwhile.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound = kWaitBound);

}  // namespace zv::test
