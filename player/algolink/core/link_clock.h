#pragma once
// The waits of the link between connect attempts, behind an interface so that a test can count them on a
// clock of its own.

#include <chrono>
#include <stop_token>

namespace zv::algolink {

class LinkClock {
public:
    virtual ~LinkClock() = default;
    // Waits for the given time, or less when stop is requested.
    virtual void Pause(std::chrono::milliseconds duration, std::stop_token stop) = 0;
};

// Waits in real time.
class SteadyLinkClock : public LinkClock {
public:
    void Pause(std::chrono::milliseconds duration, std::stop_token stop) override;
};

// The times of the link: the pause between connect attempts and after a drop, the receive thread's read
// time-out, the time-out of each frame write, and the longest wait for a connect.
struct LinkTiming {
    std::chrono::milliseconds retry{20000};
    std::chrono::milliseconds readTimeout{120000};
    std::chrono::milliseconds writeTimeout{120000};
    std::chrono::milliseconds connectTimeout{20000};
};

}  // namespace zv::algolink
