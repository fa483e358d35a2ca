#pragma once
// SDL windows made on native X11 windows that belong to the host (kept apart from the rest of the engine
// so that the X11 headers' macros stay in one file).
struct SDL_Window;

namespace zvgpu {

// An SDL window on the host's X11 window id. SDL is asked to watch the window's structure and expose events
// on its own display connection, so it learns of the host's resizes. The window is never moved or sized.
// Made under EngineInitLock.
SDL_Window* CreateWindowOnForeign(void* nativeWindow);

// The windows the players draw (the live players' and the embedded play's): made on a foreign window with
// their window events held back for the drawing thread (window_events.h), and forgotten and destroyed, under
// EngineInitLock.
SDL_Window* CreatePlayerWindow(void* nativeWindow);
void DestroyPlayerWindow(SDL_Window* window);

// Called by the thread that draws a live player's window, before it draws: lets SDL read the events waiting
// on its display connection (sizes of foreign windows) unless a window is being drawn, hands the drawn
// window's held-back events to its renderer and drops them, as nobody else reads them. The events of any
// other window stay held back or queued for their owner. With sharedLook (a paused window's redraw), the
// connection is looked at only when no such caller looked in the last few milliseconds. Does nothing when no
// event is waiting, or when
// another thread holds EngineInitLock (it is reading them, or making or destroying a window): a caller never
// waits for the events. True when events of the drawn window were handed over.
bool PumpWindowEvents(SDL_Window* drawn, bool sharedLook = false);

}  // namespace zvgpu
