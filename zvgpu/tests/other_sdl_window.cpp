#include "zvgpu/tests/other_sdl_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdint>

namespace zvgpu::test {

OtherSdlWindow::OtherSdlWindow(int width, int height, int x, int y) : m_native(width, height, x, y) {
    m_window = SDL_CreateWindowFrom(m_native.handle());
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (m_window && SDL_GetWindowWMInfo(m_window, &info) && info.subsystem == SDL_SYSWM_X11) {
        XSelectInput(info.info.x11.display, reinterpret_cast<uintptr_t>(m_native.handle()),
                     StructureNotifyMask);
        XFlush(info.info.x11.display);
    }
}

OtherSdlWindow::~OtherSdlWindow() {
    if (m_window) SDL_DestroyWindow(m_window);
}

bool OtherSdlWindow::SizeChangeQueued() const {
    SDL_Event events[256];
    const int n = std::max(0, SDL_PeepEvents(events, 256, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT));
    return std::any_of(events, events + n, [&](const SDL_Event& e) {
        return e.window.windowID == SDL_GetWindowID(m_window) &&
               e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
    });
}

}  // namespace zvgpu::test
