#pragma once
// The one thread that shows the last picture of every paused play window again every 25 ms. A paused
// window's worker waits for its play control to change while this clock shows its picture: sixteen paused
// windows wake the machine once a period, not sixteen times. While no window is paused the thread waits
// without a period.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

class PausedPictureClock {
public:
    static constexpr std::chrono::milliseconds kPeriod{25};

    PausedPictureClock() = default;
    PausedPictureClock(const PausedPictureClock&) = delete;
    PausedPictureClock& operator=(const PausedPictureClock&) = delete;

    // A window's place on the clock: its show is called every period on the clock's thread until the
    // membership ends. Ending it waits for a show of that window in progress; none is called after.
    class Membership {
    public:
        Membership() = default;
        Membership(Membership&& other) noexcept;
        Membership& operator=(Membership&& other) noexcept;
        ~Membership() { Leave(); }
        void Leave();

    private:
        friend class PausedPictureClock;
        Membership(PausedPictureClock* clock, uint64_t id) : clock_(clock), id_(id) {}
        PausedPictureClock* clock_ = nullptr;
        uint64_t id_ = 0;
    };

    // The first show comes one period after the join; a show must not throw. Any thread.
    [[nodiscard]] Membership Join(std::function<void()> show);
    // The periods in which members were shown so far.
    uint64_t Rounds() const { return rounds_; }

private:
    void Leave(uint64_t id);
    void Run(std::stop_token stop);

    std::mutex lock_;
    std::condition_variable_any joined_;
    std::condition_variable shown_;
    std::map<uint64_t, std::function<void()>> members_;
    uint64_t nextId_ = 1;
    uint64_t showing_ = 0;  // the member whose show runs now, 0 for none
    std::atomic<uint64_t> rounds_{0};
    // Started at the first join; declared last, so that it ends before the members go.
    std::jthread thread_;
};
