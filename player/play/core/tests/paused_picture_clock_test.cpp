// The clock that shows the paused windows' pictures again: one thread for every member, shows that go on
// while members join and leave, and a leave that waits for the member's show in progress.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "player/play/core/paused_picture_clock.h"
#include "testing/wait_until.h"

namespace {

using namespace std::chrono_literals;

// The clock's thread writes here while the test thread reads, so each access to the sets and
// counts goes through the lock. The vector gets its size once, so a member number must be below
// the count given to the constructor.
struct ShowLog {
    std::mutex lock;
    std::set<std::thread::id> threads;
    std::vector<int> counts;

    explicit ShowLog(int members) : counts(static_cast<size_t>(members)) {}
    void Shown(int member) {
        std::lock_guard hold(lock);
        threads.insert(std::this_thread::get_id());
        ++counts[static_cast<size_t>(member)];
    }
    int Count(int member) {
        std::lock_guard hold(lock);
        return counts[static_cast<size_t>(member)];
    }
};

TEST(PausedPictureClock, SixteenMembersAreShownOverAndOverByOneThreadAndNotAfterTheyLeft) {
    PausedPictureClock clock;
    ShowLog log(16);
    std::vector<PausedPictureClock::Membership> members;
    // The number is captured by value, because the loop variable has gone by the time most shows
    // run.
    for (int i = 0; i < 16; ++i) members.push_back(clock.Join([&log, i] { log.Shown(i); }));
    ASSERT_TRUE(zv::test::WaitUntil([&] {
        for (int i = 0; i < 16; ++i)
            if (log.Count(i) < 3) return false;
        return true;
    }));
    // Shrinking destroys the memberships of members 8 to 15, and the counts taken next are
    // expected to be their last.
    members.resize(8);
    std::vector<int> left;
    for (int i = 8; i < 16; ++i) left.push_back(log.Count(i));
    // Member 7 is still in. If member 15 left at 3 shows, this waits until member 7 has 7, which
    // leaves rounds in which a departed member could wrongly turn up.
    ASSERT_TRUE(zv::test::WaitUntil([&] { return log.Count(7) >= left.back() + 4; }));
    for (int i = 8; i < 16; ++i) EXPECT_EQ(log.Count(i), left[static_cast<size_t>(i - 8)]) << i;
    // Declared last, this lock is released before the memberships are destroyed. Their leave may
    // wait for a show that is itself waiting for the lock.
    std::lock_guard hold(log.lock);
    ASSERT_EQ(log.threads.size(), 1u);
    EXPECT_NE(*log.threads.begin(), std::this_thread::get_id());
}

// A show may end another member's place or make a new one; the round goes on over what is there.
TEST(PausedPictureClock, MembersJoiningAndLeavingDuringAShowAreFollowed) {
    PausedPictureClock clock;
    ShowLog log(3);
    PausedPictureClock::Membership second;
    PausedPictureClock::Membership third;
    // Shows of the first member can start as soon as it joins, so this flag keeps its callback
    // away from the second membership until that is assigned.
    std::atomic<bool> armed{false};
    std::atomic<bool> changed{false};
    std::atomic<int> secondShowsAtLeave{-1};
    PausedPictureClock::Membership first = clock.Join([&] {
        log.Shown(0);
        // The order of the two tests matters: an unarmed show returns before the exchange, so it
        // doesn't use up the single change.
        if (!armed || changed.exchange(true)) return;
        second.Leave();
        // Read after the leave has returned, so it must already be the final count.
        secondShowsAtLeave = log.Count(1);
        third = clock.Join([&] { log.Shown(2); });
    });
    second = clock.Join([&] { log.Shown(1); });
    armed = true;
    ASSERT_TRUE(zv::test::WaitUntil([&] { return log.Count(2) >= 3; }));
    EXPECT_EQ(log.Count(1), secondShowsAtLeave);
    EXPECT_GE(log.Count(0), 3);
    // With the first member gone, the callback that assigns the third membership can no longer run
    // beside this thread.
    first.Leave();
    third.Leave();
}

TEST(PausedPictureClock, ALeaveWaitsForTheMembersShowInProgress) {
    PausedPictureClock clock;
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> shows{0};
    std::atomic<bool> inShow{false};
    PausedPictureClock::Membership member = clock.Join([&] {
        inShow = true;
        // Only the first show blocks. A promise can be set once, so a second set_value would
        // throw.
        if (shows++ == 0) {
            entered.set_value();
            released.wait();
        }
        inShow = false;
    });
    // The leave must start while a show is in progress, so the test waits until the callback has
    // been entered.
    entered.get_future().wait();
    std::atomic<bool> left{false};
    std::thread leaving([&] {
        member.Leave();
        left = true;
        EXPECT_FALSE(inShow);
    });
    // A leave that did not wait would have set the flag within this time.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(left);
    release.set_value();
    leaving.join();
    const int shown = shows;
    std::this_thread::sleep_for(3 * PausedPictureClock::kPeriod);
    EXPECT_EQ(shows, shown);
}

}  // namespace
