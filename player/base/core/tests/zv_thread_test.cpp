/*
 * Checks when a CZVThread runs its next turn and how it starts, stops and ends. A small subclass
 * counts the turns and passes each to a lambda, which may idle, throw, stop or delete the worker
 * from inside. The test thread waits for a count to be reached, then sleeps briefly to see that it
 * stays there; the counters are atomic because both threads use them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "player/base/core/zv_thread.h"
#include "testing/wait_until.h"

namespace {

using namespace std::chrono_literals;

// Runs the given turn; counts the turns.
class Worker : public CZVThread {
public:
    explicit Worker(std::function<void(Worker&)> turn) : turn_(std::move(turn)) {}
    // The thread calls the override below, which uses turn_, so it must be stopped while this part
    // of the object exists. The base destructor would run too late.
    ~Worker() override { Stop(); }

    using CZVThread::IdleUntilWoken;
    std::atomic<int> turns{0};

protected:
    void ZVThreadRealization(void* arg) override {
        EXPECT_EQ(arg, nullptr);
        // Counted before the lambda runs, so the first turn sees 1 and a turn that throws counts
        // as well.
        ++turns;
        turn_(*this);
    }

private:
    std::function<void(Worker&)> turn_;
};

using zv::test::WaitUntil;

TEST(CZVThread, AThrowingTurnIsFollowedByTheNormalPause) {
    // The exception ends neither the thread nor its turns.
    Worker thrower([](Worker&) { throw std::runtime_error("turn"); });
    thrower.Start(nullptr);
    EXPECT_TRUE(WaitUntil([&] { return thrower.turns > 2; }));
    thrower.Stop();

    // A turn that idles and then throws still idles: the next turn waits for the wake.
    Worker idler([](Worker& self) {
        self.IdleUntilWoken();
        throw std::runtime_error("turn");
    });
    idler.Start(nullptr);
    ASSERT_TRUE(WaitUntil([&] { return idler.turns == 1; }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(idler.turns.load(), 1);
    idler.Wake();
    EXPECT_TRUE(WaitUntil([&] { return idler.turns == 2; }));
}

TEST(CZVThread, AnIdleWorkerSleepsUntilWoken) {
    Worker worker([](Worker& self) { self.IdleUntilWoken(); });
    worker.Start(nullptr);
    ASSERT_TRUE(WaitUntil([&] { return worker.turns == 1; }));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(worker.turns.load(), 1);
    worker.Wake();
    ASSERT_TRUE(WaitUntil([&] { return worker.turns == 2; }));
    std::this_thread::sleep_for(50ms);
    // One wake buys one turn: the second turn idles again.
    EXPECT_EQ(worker.turns.load(), 2);
}

TEST(CZVThread, AWakeDuringTheTurnIsNotLost) {
    // The job arrives while the turn runs, after it has looked at its queue.
    Worker worker([](Worker& self) {
        // Only the first turn wakes itself. That wake must bring turn 2, which then idles, so the
        // count ends at exactly 2.
        if (self.turns == 1) self.Wake();
        self.IdleUntilWoken();
    });
    worker.Start(nullptr);
    ASSERT_TRUE(WaitUntil([&] { return worker.turns == 2; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(worker.turns.load(), 2);
}

TEST(CZVThread, StopWaitsForTheTurnInProgress) {
    // Both flags are declared before the worker, so they outlive the thread that writes them.
    std::atomic<bool> inTurn{false};
    std::atomic<bool> finished{false};
    Worker worker([&](Worker&) {
        inTurn = true;
        std::this_thread::sleep_for(100ms);
        finished = true;
    });
    worker.Start(nullptr);
    ASSERT_TRUE(WaitUntil([&] { return inTurn.load(); }));
    EXPECT_TRUE(worker.Stop());
    EXPECT_TRUE(finished.load());
    const int turns = worker.turns;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(worker.turns.load(), turns);
}

TEST(CZVThread, StopFromTheWorkersOwnThreadEndsItWithoutDeadlock) {
    Worker worker([](Worker& self) {
        if (self.turns == 3) {
            // A thread cannot join itself, so here Stop has to return while the turn is still
            // running; the turn then ends as the last one.
            EXPECT_TRUE(self.Stop());
        }
    });
    worker.Start(nullptr);
    ASSERT_TRUE(WaitUntil([&] { return worker.turns == 3; }));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(worker.turns.load(), 3);

    worker.Start(nullptr);  // a new thread runs again
    EXPECT_TRUE(WaitUntil([&] { return worker.turns > 3; }));
}

TEST(CZVThread, AWorkerMayDeleteItselfInItsTurn) {
    std::atomic<bool> destroyed{false};
    struct SelfDeleting : Worker {
        explicit SelfDeleting(std::atomic<bool>& flag)
            : Worker([](Worker& self) {
                  // The virtual destructor leads to Stop on the worker's own thread. Nothing may
                  // touch self after the delete.
                  if (self.turns == 2) delete &self;
              }),
              destroyed(flag) {}
        // Runs before the destructor of Worker, so the flag shows that deletion has begun, not
        // that it is over.
        ~SelfDeleting() override { destroyed = true; }
        std::atomic<bool>& destroyed;
    };
    (new SelfDeleting(destroyed))->Start(nullptr);
    EXPECT_TRUE(WaitUntil([&] { return destroyed.load(); }));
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
    EXPECT_TRUE(WaitUntil([&] { return worker.turns > turns + 2; }));
}

}  // namespace
