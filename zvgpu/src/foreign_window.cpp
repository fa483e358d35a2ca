#include "zvgpu/src/foreign_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <shared_mutex>

#include "zvgpu/common/engine_init_lock.h"
#include "zvgpu/common/window_state_lock.h"
#include "zvgpu/src/window_events.h"

namespace zvgpu {

namespace {

// SDL's display connection, known once the first window is made on X11.
std::atomic<Display*> g_display{nullptr};

// Looking for waiting events on the connection costs a read on its socket. Sixteen paused windows each ask
// every 25 ms; one look for them all every few milliseconds is enough, as what it reads is held for every
// window. Drawing looks every time: a picture drawn right after a resize takes the new size.
constexpr std::chrono::milliseconds kLookInterval{8};
std::atomic<int64_t> g_lastLook{0};

bool TimeToLook() {
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    int64_t last = g_lastLook.load(std::memory_order_relaxed);
    return now - last >= kLookInterval.count() &&
           g_lastLook.compare_exchange_strong(last, now, std::memory_order_relaxed);
}

// Nobody reads a live player's window events once its renderer has taken them.
int DropEventsOfWindow(void* windowId, SDL_Event* event) {
    return event->type == SDL_WINDOWEVENT && event->window.windowID == *static_cast<Uint32*>(windowId) ? 0
                                                                                                       : 1;
}

}  // namespace

SDL_Window* CreateWindowOnForeign(void* nativeWindow) {
    std::lock_guard<std::recursive_mutex> lock(EngineInitLock());
    SDL_Window* window = SDL_CreateWindowFrom(nativeWindow);
    if (!window) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        const auto id = static_cast<::Window>(reinterpret_cast<uintptr_t>(nativeWindow));
        XSelectInput(info.info.x11.display, id, StructureNotifyMask | ExposureMask);
        XFlush(info.info.x11.display);
        g_display = info.info.x11.display;
    }
    return window;
}

SDL_Window* CreatePlayerWindow(void* nativeWindow) {
    std::lock_guard<std::recursive_mutex> lock(EngineInitLock());
    SDL_Window* window = CreateWindowOnForeign(nativeWindow);
    if (window) HoldBackWindowEvents(SDL_GetWindowID(window));
    return window;
}

void DestroyPlayerWindow(SDL_Window* window) {
    std::lock_guard<std::recursive_mutex> lock(EngineInitLock());
    ForgetWindowEvents(SDL_GetWindowID(window));
    SDL_DestroyWindow(window);
}

bool PumpWindowEvents(SDL_Window* drawn, bool sharedLook) {
    Uint32 id = SDL_GetWindowID(drawn);
    // Xlib is thread-safe on SDL's connection (SDL starts Xlib's threads); asking it costs no engine lock.
    Display* display = g_display.load();
    const bool waiting = !display || ((!sharedLook || TimeToLook()) && XPending(display) > 0);
    if (!waiting && !HasHeldBackWindowEvents(id)) return false;
    // SDL's window list is not guarded: reading the events must not meet a window being made or destroyed.
    std::unique_lock<std::recursive_mutex> lock(EngineInitLock(), std::try_to_lock);
    if (!lock.owns_lock()) return false;
    if (waiting) {
        std::unique_lock reading(WindowStateLock(), std::try_to_lock);
        if (reading.owns_lock()) SDL_PumpEvents();
    }
    if (!HandOverWindowEvents(id)) return false;
    SDL_FilterEvents(DropEventsOfWindow, &id);
    return true;
}

}  // namespace zvgpu
