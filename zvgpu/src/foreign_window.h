#pragma once
// SDL windows made on native X11 windows that belong to the host (kept apart from the rest of the engine
// so that the X11 headers' macros stay in one file).
struct SDL_Window;

namespace zvgpu {

// An SDL window on the host's X11 window id. SDL is asked to watch the window's structure and expose events
// on its own display connection, so it learns of the host's resizes. The window is never moved or sized.
// Made under EngineInitLock.
SDL_Window* CreateWindowOnForeign(void* nativeWindow);

// The live players' windows: made on a foreign window, remembered, and forgotten and destroyed under
// EngineInitLock.
SDL_Window* CreatePlayerWindow(void* nativeWindow);
void DestroyPlayerWindow(SDL_Window* window);

// Lets SDL read the events waiting on its display connection (sizes of foreign windows) and drops the window
// events it queued for the live players' windows: nobody reads them. The events of any other SDL window of
// the process (an embedded play's) stay queued for their owner. Does nothing when no event is waiting, or
// when another thread holds EngineInitLock (it is reading them, or making or destroying a window): a caller
// never waits.
void PumpWindowEvents();

}  // namespace zvgpu
