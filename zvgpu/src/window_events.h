#pragma once
// Window events of the windows the engine draws reach the window's renderer only on the thread that draws it.
// SDL hands every event it reads from its one display connection to the renderers' watchers on the reading
// thread, and on a resize a renderer's watcher rebuilds the window's surface: read by another player's
// thread, that freed the surface under the thread drawing into it. The events of such a window are held back
// instead, the latest of each kind, until the drawing thread hands them over.
#include <cstdint>

namespace zvgpu {

// Starts holding back the window's events; the first call sets SDL's event filter. Under EngineInitLock,
// before the window gets a renderer.
void HoldBackWindowEvents(uint32_t windowId);
// Stops holding them back and drops what was kept. Under EngineInitLock, before the window is destroyed.
void ForgetWindowEvents(uint32_t windowId);
bool HasHeldBackWindowEvents(uint32_t windowId);
// Posts the kept events again on the calling thread, the one that draws the window: the window's renderer
// takes them here, and they are queued like any other event. Under EngineInitLock (SDL reads its window
// list); holds WindowStateLock shared. True when it posted any.
bool HandOverWindowEvents(uint32_t windowId);

}  // namespace zvgpu
