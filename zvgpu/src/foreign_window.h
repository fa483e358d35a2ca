#pragma once
// SDL windows made on native X11 windows that belong to the host (kept apart from the rest of the engine
// so that the X11 headers' macros stay in one file).
struct SDL_Window;

namespace zvgpu {

// An SDL window on the host's X11 window id. SDL is asked to watch the window's structure and expose events
// on its own display connection, so it learns of the host's resizes. The window is never moved or sized.
SDL_Window* CreateWindowOnForeign(void* nativeWindow);

// Lets SDL read the window events waiting on its display connection (sizes of foreign windows), from any
// thread, under EngineInitLock like every making and destroying of SDL windows, and drops the window events
// it queued: nobody reads them.
void PumpWindowEvents();

}  // namespace zvgpu
