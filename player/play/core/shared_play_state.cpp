#include "player/play/core/shared_play_state.h"

void SharedPlayState::SetEqualizer(bool on, const EqualizerPreset& preset) {
    std::lock_guard lock(equalizerLock_);
    equalizerOn_ = on;
    preset_ = preset;
}

bool SharedPlayState::GetEqualizer(EqualizerPreset* preset) const {
    std::lock_guard lock(equalizerLock_);
    *preset = preset_;
    return equalizerOn_;
}

void SharedPlayState::NotifyIdle() {
    // Taken so that a waiter between its test and its sleep cannot miss the notice.
    std::lock_guard lock(idleLock_);
    idleChanged_.notify_all();
}

bool SharedPlayState::WaitUntilIdle(const std::function<bool()>& allIdle, std::chrono::milliseconds timeout) {
    std::unique_lock lock(idleLock_);
    return idleChanged_.wait_for(lock, timeout, allIdle);
}
