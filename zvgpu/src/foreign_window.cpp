#include "foreign_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>
#include <mutex>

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
    static std::mutex pumpLock;
    std::lock_guard<std::mutex> lock(pumpLock);
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_WINDOWEVENT);
}

}  // namespace zvgpu
