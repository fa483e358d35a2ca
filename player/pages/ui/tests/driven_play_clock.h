#pragma once
// The machine's clock for the play windows of a page test: the test can move it ahead and count the play
// loops' sleeps, which tell that the loops turned (a pause reached a window, a paused window redrew its last
// picture) without timing them.

#include <atomic>
#include <cstdint>
#include <functional>

#include "player/play/core/play_engine.h"
#include "testing/pump_until.h"

class DrivenPlayClock final : public PlayClock {
public:
    uint64_t NowMs() override { return machine_.NowMs() + ahead_; }
    void Sleep(uint32_t ms, const std::function<bool(uint32_t)>& waitOrWoken) override {
        machine_.Sleep(ms, waitOrWoken);
        ++sleeps_;
    }
    void MoveAhead(uint64_t ms) { ahead_ += ms; }
    // Runs the UI thread's messages until the play loops slept n more times than now.
    bool PumpSleeps(int n) {
        const uint64_t target = sleeps_ + static_cast<uint64_t>(n);
        return zv::test::PumpUntil([&] { return sleeps_ >= target; });
    }

private:
    SteadyPlayClock machine_;
    std::atomic<uint64_t> ahead_{0};
    std::atomic<uint64_t> sleeps_{0};
};
