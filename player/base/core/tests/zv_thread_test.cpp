#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "player/base/core/zv_thread.h"

namespace {

using namespace std::chrono_literals;

// Runs the given turn; counts the turns.
class Worker : public CZVThread {
public:
    explicit Worker(std::function<void(Worker&)> turn) : turn_(std::move(turn)) {}
    ~Worker() override { Stop(); }

    using CZVThread::IdleUntilWoken;
    std::atomic<int> turns{0};

protected:
    void ZVThreadRealization(void* arg) override {
        EXPECT_EQ(arg, nullptr);
        ++turns;
        turn_(*this);
    }

private:
    std::function<void(Worker&)> turn_;
};

// Waits up to two seconds for the condition.
bool Eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(CZVThread, AThrowingTurnIsFollowedByTheNormalPause) {
    Worker worker([](Worker&) { throw std::runtime_error("turn"); });
    worker.Start(nullptr);
    std::this_thread::sleep_for(200ms);
    worker.Stop();
    // One turn a millisecond at most; without the pause the loop would spin through far more.
    EXPECT_GT(worker.turns.load(), 2);
    EXPECT_LT(worker.turns.load(), 400);
}

TEST(CZVThread, AnIdleWorkerSleepsUntilWoken) {
    Worker worker([](Worker& self) { self.IdleUntilWoken(); });
    worker.Start(nullptr);
    ASSERT_TRUE(Eventually([&] { return worker.turns == 1; }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(worker.turns.load(), 1);
    worker.Wake();
    ASSERT_TRUE(Eventually([&] { return worker.turns == 2; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(worker.turns.load(), 2);
}

TEST(CZVThread, AWakeDuringTheTurnIsNotLost) {
    // The job arrives while the turn runs, after it has looked at its queue.
    Worker worker([](Worker& self) {
        if (self.turns == 1) self.Wake();
        self.IdleUntilWoken();
    });
    worker.Start(nullptr);
    ASSERT_TRUE(Eventually([&] { return worker.turns == 2; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(worker.turns.load(), 2);
}

TEST(CZVThread, StopWaitsForTheTurnInProgress) {
    std::atomic<bool> inTurn{false};
    std::atomic<bool> finished{false};
    Worker worker([&](Worker&) {
        inTurn = true;
        std::this_thread::sleep_for(100ms);
        finished = true;
    });
    worker.Start(nullptr);
    ASSERT_TRUE(Eventually([&] { return inTurn.load(); }));
    EXPECT_TRUE(worker.Stop());
    EXPECT_TRUE(finished.load());
    const int turns = worker.turns;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(worker.turns.load(), turns);
}

TEST(CZVThread, StopFromTheWorkersOwnThreadEndsItWithoutDeadlock) {
    Worker worker([](Worker& self) {
        if (self.turns == 3) {
            EXPECT_TRUE(self.Stop());
        }
    });
    worker.Start(nullptr);
    ASSERT_TRUE(Eventually([&] { return worker.turns == 3; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(worker.turns.load(), 3);

    worker.Start(nullptr);  // a new thread runs again
    EXPECT_TRUE(Eventually([&] { return worker.turns > 3; }));
}

TEST(CZVThread, AWorkerMayDeleteItselfInItsTurn) {
    std::atomic<bool> destroyed{false};
    struct SelfDeleting : Worker {
        explicit SelfDeleting(std::atomic<bool>& flag)
            : Worker([](Worker& self) {
                  if (self.turns == 2) delete &self;
              }),
              destroyed(flag) {}
        ~SelfDeleting() override { destroyed = true; }
        std::atomic<bool>& destroyed;
    };
    (new SelfDeleting(destroyed))->Start(nullptr);
    EXPECT_TRUE(Eventually([&] { return destroyed.load(); }));
    std::this_thread::sleep_for(20ms);  // the thread leaves without touching the object
}

TEST(CZVThread, StartWhileRunningKeepsTheOneThread) {
    Worker worker([](Worker&) {});
    const auto first = worker.Start(nullptr);
    EXPECT_EQ(worker.Start(nullptr), first);
    worker.Stop();
    EXPECT_TRUE(worker.Stop());  // nothing running: still true
    // Started again after a Stop, a new thread takes up the turns.
    const int turns = worker.turns;
    worker.Start(nullptr);
    EXPECT_TRUE(Eventually([&] { return worker.turns > turns + 2; }));
}

}  // namespace
