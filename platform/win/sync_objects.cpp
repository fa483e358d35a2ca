/*
 * Builds a Windows-style event from a flag, a mutex and a condition variable. Set raises the flag
 * and wakes one waiter, or all of them for a manual-reset event. A successful wait on an
 * auto-reset event lowers the flag under the same lock, so one Set lets one waiter through, and
 * two Sets before a wait count as one.
 */
#include "platform/win/sync_objects.h"

#include <chrono>

namespace zv::win {

Event::Event(bool manualReset, bool initiallySet) : manualReset_(manualReset), set_(initiallySet) {}

void Event::Set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    if (manualReset_) {
        changed_.notify_all();
    } else {
        changed_.notify_one();
    }
}

void Event::Reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

// A time-out of 0 tests the flag once without sleeping.
bool Event::Wait(unsigned timeoutMs) {
    std::unique_lock lock(mutex_);
    if (timeoutMs == kInfinite) {
        changed_.wait(lock, [this] { return set_; });
    } else if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return set_; })) {
        return false;
    }
    if (!manualReset_) set_ = false;
    return true;
}

// cancelled runs with the mutex held, so it must not call this event's methods: the mutex is not
// recursive.
bool Event::Wait(unsigned timeoutMs, const std::function<bool()>& cancelled) {
    std::unique_lock lock(mutex_);
    const auto done = [&] { return set_ || cancelled(); };
    if (timeoutMs == kInfinite) {
        changed_.wait(lock, done);
    } else {
        changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
    }
    // The flag decides: an event that is set counts as seen even when cancelled() is true too.
    if (!set_) return false;
    if (!manualReset_) set_ = false;
    return true;
}

void Event::Interrupt() {
    // Taken so that a waiter between its test and its sleep cannot miss the notice.
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

bool Event::IsSet() const {
    std::lock_guard lock(mutex_);
    return set_;
}

}  // namespace zv::win
