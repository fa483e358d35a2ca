#include "zvgpu/src/foreign_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "zvgpu/common/engine_init_lock.h"

namespace zvgpu {

namespace {

// SDL's ids of the live players' windows, guarded by EngineInitLock.
std::vector<Uint32>& PlayerWindows() {
    static auto* windows = new std::vector<Uint32>;
    return *windows;
}

// SDL's display connection, known once the first window is made on X11.
std::atomic<Display*> g_display{nullptr};

int KeepOtherWindowsEvents(void*, SDL_Event* event) {
    if (event->type != SDL_WINDOWEVENT) return 1;
    const auto& ours = PlayerWindows();
    return std::find(ours.begin(), ours.end(), event->window.windowID) == ours.end() ? 1 : 0;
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
    if (window) PlayerWindows().push_back(SDL_GetWindowID(window));
    return window;
}

void DestroyPlayerWindow(SDL_Window* window) {
    std::lock_guard<std::recursive_mutex> lock(EngineInitLock());
    auto& ours = PlayerWindows();
    ours.erase(std::remove(ours.begin(), ours.end(), SDL_GetWindowID(window)), ours.end());
    SDL_DestroyWindow(window);
}

void PumpWindowEvents() {
    // Xlib is thread-safe on SDL's connection (SDL starts Xlib's threads); asking it costs no engine lock.
    if (Display* display = g_display.load(); display && XPending(display) == 0) return;
    // SDL's window list is not guarded: reading the events must not meet a window being made or destroyed.
    std::unique_lock<std::recursive_mutex> lock(EngineInitLock(), std::try_to_lock);
    if (!lock.owns_lock()) return;
    SDL_PumpEvents();
    SDL_FilterEvents(KeepOtherWindowsEvents, nullptr);
}

}  // namespace zvgpu
