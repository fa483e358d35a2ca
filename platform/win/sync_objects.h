#pragma once
// Events and locks for threads that hand work to each other.

#include <condition_variable>
#include <functional>
#include <mutex>

namespace zv::win {

inline constexpr unsigned kInfinite = 0xFFFFFFFFu;

// A manual-reset or auto-reset event.
class Event {
public:
    Event(bool manualReset, bool initiallySet);
    void Set();
    void Reset();
    // True when the event was set within the time (kInfinite: no time-out). An auto-reset event
    // is reset by the wait that sees it.
    bool Wait(unsigned timeoutMs = kInfinite);
    // As Wait, but also ends, false, once cancelled() is true: it is tested when the wait begins and again
    // at every Interrupt.
    bool Wait(unsigned timeoutMs, const std::function<bool()>& cancelled);
    // Makes every waiter test its cancel condition again. Any thread.
    void Interrupt();
    bool IsSet() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool manualReset_;
    bool set_;
};

// A lock the owning thread may take again (also usable with std::lock_guard).
class CriticalSection {
public:
    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    bool try_lock() { return mutex_.try_lock(); }

private:
    std::recursive_mutex mutex_;
};

using CriticalSectionLock = std::lock_guard<CriticalSection>;

}  // namespace zv::win
