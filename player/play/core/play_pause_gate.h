#pragma once
// The gate every play loop passes before each frame. It stands open; a released slider drag closes it only
// while it hands the new seek target to the windows. A waiting loop also leaves when its window is stopped.

#include <functional>

#include "platform/win/sync_objects.h"

class PlayPauseGate {
public:
    void Open() { event_.Set(); }
    void Close() { event_.Reset(); }
    // True once the gate is open; false when stopped() turned true first (tested at each Interrupt).
    bool WaitOpen(const std::function<bool()>& stopped) { return event_.Wait(zv::win::kInfinite, stopped); }
    // Makes every waiting loop test its stop condition again.
    void Interrupt() { event_.Interrupt(); }

private:
    zv::win::Event event_{true, true};
};
