/*
 * Calls the show function of each member once per round on a single thread. Join adds a member and
 * wakes the thread; destroying or leaving the membership removes it. One lock guards the members,
 * and showing_ marks the one whose function runs outside that lock, so that a leave can wait for
 * it.
 */
#include "player/play/core/paused_picture_clock.h"

#include <algorithm>
#include <utility>

PausedPictureClock::Membership::Membership(Membership&& other) noexcept
    : clock_(std::exchange(other.clock_, nullptr)), id_(std::exchange(other.id_, 0)) {}

PausedPictureClock::Membership& PausedPictureClock::Membership::operator=(Membership&& other) noexcept {
    if (this != &other) {
        Leave();
        clock_ = std::exchange(other.clock_, nullptr);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void PausedPictureClock::Membership::Leave() {
    if (clock_) clock_->Leave(id_);
    clock_ = nullptr;
    id_ = 0;
}

PausedPictureClock::Membership PausedPictureClock::Join(std::function<void()> show) {
    uint64_t id = 0;
    {
        std::lock_guard lock(lock_);
        id = nextId_++;
        members_.emplace(id, std::move(show));
        if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
    }
    joined_.notify_all();
    return Membership(this, id);
}

void PausedPictureClock::Leave(uint64_t id) {
    std::unique_lock lock(lock_);
    // A show must not end its own membership: this wait would then block the clock's thread for
    // good.
    shown_.wait(lock, [&] { return showing_ != id; });
    members_.erase(id);
}

void PausedPictureClock::Run(std::stop_token stop) {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(lock_);
    while (joined_.wait(lock, stop, [&] { return !members_.empty(); })) {
        // Missed rounds are not made up for: if one due at 100 ms ends at 140, the next is due at
        // 140, not 125.
        for (auto due = Clock::now() + kPeriod; !members_.empty();
             due = std::max(due + kPeriod, Clock::now())) {
            // The predicate stays false so that a join does not cut the period short.
            joined_.wait_until(lock, stop, due, [] { return false; });
            if (stop.stop_requested()) return;
            // Each member once, in the order they joined, while others join and leave.
            for (auto member = members_.begin(); member != members_.end();) {
                const uint64_t id = member->first;
                // The entry stays while it is shown: its leave waits for the show to end.
                showing_ = id;
                lock.unlock();
                member->second();
                lock.lock();
                showing_ = 0;
                shown_.notify_all();
                member = members_.upper_bound(id);
            }
            ++rounds_;
        }
    }
}
