/*
 * Hands out busy flags by test and set under a mutex, so of two racing callers one wins. A
 * successful TryStart or Begin needs its Finish or End, or later starts stay refused.
 */
#include "player/pages/core/page_gates.h"

namespace zv::pages {

bool SearchGate::TryStart() {
    std::lock_guard guard(lock_);
    if (busy_) return false;
    busy_ = true;
    return true;
}

void SearchGate::Finish() {
    std::lock_guard guard(lock_);
    busy_ = false;
}

bool SearchGate::Running() const {
    std::lock_guard guard(lock_);
    return busy_;
}

DoubleClickGate::Start DoubleClickGate::Begin() {
    std::lock_guard guard(lock_);
    // Checked before busy_ because both flags may be set during set-up, and this answer must win.
    if (timelinePlay_) return Start::kTimeError;
    if (busy_) return Start::kAlreadyBusy;
    busy_ = true;
    return Start::kStart;
}

void DoubleClickGate::SetTimelinePlay(bool on) {
    std::lock_guard guard(lock_);
    timelinePlay_ = on;
}

void DoubleClickGate::End() {
    std::lock_guard guard(lock_);
    timelinePlay_ = false;
    busy_ = false;
}

bool DoubleClickGate::Busy() const {
    std::lock_guard guard(lock_);
    return busy_;
}

}  // namespace zv::pages
