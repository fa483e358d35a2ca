#pragma once
#include <shared_mutex>

namespace zvgpu {

// SDL keeps each window's size and the validity of its surface in the window itself, and writes them on
// whichever thread reads the display connection. Reading it (SDL_PumpEvents) holds this lock exclusively, and
// only ever tries to, inside EngineInitLock; drawing into a window, from its first render call to the
// present, and handing its events over hold it shared. A drawing thread thus never sees a new size beside the
// old surface: X11 refuses to put an image wider than its buffer and ends the process.
std::shared_mutex& WindowStateLock();

}  // namespace zvgpu
