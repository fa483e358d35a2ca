/*
 * Runs one media-file play on a thread of its own and lets other threads control it. StartThread
 * launches a function that is meant to call Play; flags guarded by lock_ tie that call to Stop,
 * SetPaused, SeekTimeTo and SetVolume, which reach the player while it is registered.
 * WaitThreadEnd joins the thread, and StartThread accepts a new run once the previous one has
 * ended.
 */
#include "player/play/core/common_player_slot.h"

#include <algorithm>

namespace {
constexpr auto kRestopInterval = std::chrono::milliseconds(100);
}  // namespace

void CommonPlayerSlot::StopAndJoin() {
    Stop();
    // Stop sends its stop once per play; the repeats come from WaitThreadEnd, so each further
    // round keeps asking.
    while (!WaitThreadEnd(std::chrono::seconds(3))) {
    }
}

bool CommonPlayerSlot::StartThread(std::function<void()> run) {
    std::unique_lock lock(lock_);
    if (!threadEnded_) return false;
    // An ended thread stays joinable until joined, and assigning over a joinable std::thread
    // terminates the process.
    if (thread_.joinable()) {
        lock.unlock();
        thread_.join();
        lock.lock();
    }
    threadEnded_ = false;
    stopRequested_ = false;
    thread_ = std::thread([this, run = std::move(run)] {
        run();
        {
            std::lock_guard guard(lock_);
            threadEnded_ = true;
        }
        ended_.notify_all();
    });
    return true;
}

int CommonPlayerSlot::Play(const std::string& path, PlayerEventCallback callback, void* user) {
    {
        std::lock_guard lock(lock_);
        // Tested under the same lock that sets registered_: either this sees the stop, or Stop
        // sees the registration.
        if (stopRequested_ || !player_) return -1;
        registered_ = true;
        stopSent_ = false;
        paused_ = false;
    }
    // Called without lock_, so that Stop and the other controls can take it during the play.
    const int result = player_->PlayMediaFile(path, callback, user);
    std::lock_guard lock(lock_);
    registered_ = false;
    paused_ = false;
    return result;
}

bool CommonPlayerSlot::ThreadEnded() const {
    std::lock_guard lock(lock_);
    return threadEnded_;
}

bool CommonPlayerSlot::WaitThreadEnd(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(lock_);
    while (!threadEnded_) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        // Sliced wait: a timeout of 250 ms waits 100, 100 and 50 ms, with a repeated stop possible
        // after each slice.
        if (ended_.wait_for(lock,
                            std::min<std::chrono::steady_clock::duration>(kRestopInterval, deadline - now),
                            [this] { return threadEnded_; })) {
            break;
        }
        if (registered_ && stopRequested_) {
            lock.unlock();
            player_->StopPlayMediaFile();
            lock.lock();
        }
    }
    lock.unlock();
    if (thread_.joinable()) thread_.join();
    return true;
}

bool CommonPlayerSlot::Stop() {
    std::lock_guard lock(lock_);
    stopRequested_ = true;
    if (!registered_ || stopSent_) return false;
    stopSent_ = true;
    player_->StopPlayMediaFile();
    return true;
}

bool CommonPlayerSlot::Registered() const {
    std::lock_guard lock(lock_);
    return registered_;
}

void CommonPlayerSlot::SetPaused(bool paused) {
    std::lock_guard lock(lock_);
    if (!registered_ || paused_ == paused) return;
    if (player_->PauseMediaFile()) paused_ = paused;
}

void CommonPlayerSlot::SeekTimeTo(uint64_t seconds) {
    std::lock_guard lock(lock_);
    if (registered_) player_->SeekTimeTo(seconds);
}

void CommonPlayerSlot::SetVolume(int volume) {
    std::lock_guard lock(lock_);
    if (registered_) player_->SetVolume(volume);
}
