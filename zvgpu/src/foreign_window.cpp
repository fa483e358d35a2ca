#include "zvgpu/src/foreign_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>
#include <mutex>

#include "zvgpu/common/engine_init_lock.h"

namespace zvgpu {

SDL_Window* CreateWindowOnForeign(void* nativeWindow) {
    SDL_Window* window = SDL_CreateWindowFrom(nativeWindow);
    if (!window) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        const auto id = static_cast<::Window>(reinterpret_cast<uintptr_t>(nativeWindow));
        XSelectInput(info.info.x11.display, id, StructureNotifyMask | ExposureMask);
        XFlush(info.info.x11.display);
    }
    return window;
}

void PumpWindowEvents() {
    // SDL's window list is not guarded: reading the events must not meet a window being made or destroyed.
    std::lock_guard<std::recursive_mutex> lock(EngineInitLock());
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_WINDOWEVENT);
}

}  // namespace zvgpu
