#pragma once
// What the link's tests share: settings pointing at a test server, and a clock that counts the link's
// pauses without waiting them out.

#include <atomic>
#include <chrono>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "player/algolink/core/link_clock.h"
#include "player/algolink/core/test_server_settings.h"

namespace zv::algolink::test {

using namespace std::chrono_literals;

inline TestServerSettings ServerSettings(uint16_t port, std::wstring deviceId = L"dev") {
    TestServerSettings settings;
    settings.serverAddress = L"127.0.0.1";
    settings.port = port;
    settings.deviceId = std::move(deviceId);
    return settings;
}

// Short read and write time-outs; the pauses are counted on a CountingClock.
inline LinkTiming FastTiming() {
    LinkTiming timing;
    timing.readTimeout = 5000ms;
    timing.writeTimeout = 5000ms;
    timing.connectTimeout = 5000ms;
    return timing;
}

// A clock whose time moves only by the link's pauses; each pause takes a millisecond of real time.
class CountingClock : public LinkClock {
public:
    void Pause(std::chrono::milliseconds duration, std::stop_token) override {
        {
            std::lock_guard<std::mutex> guard(lock_);
            pauses_.push_back(duration);
            now_ += duration;
        }
        std::this_thread::sleep_for(1ms);
    }
    std::chrono::milliseconds Now() const {
        std::lock_guard<std::mutex> guard(lock_);
        return now_;
    }
    std::vector<std::chrono::milliseconds> Pauses() const {
        std::lock_guard<std::mutex> guard(lock_);
        return pauses_;
    }

private:
    mutable std::mutex lock_;
    std::chrono::milliseconds now_{0};
    std::vector<std::chrono::milliseconds> pauses_;
};

}  // namespace zv::algolink::test
