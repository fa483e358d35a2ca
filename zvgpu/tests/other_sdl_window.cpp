/*
 * Puts an SDL window on an X11 window it owns and looks through SDL's event queue for size changes
 * of that window, leaving the events queued for their owner.
 */
#include "zvgpu/tests/other_sdl_window.h"

#include <SDL.h>

#include <algorithm>

#include "zvgpu/src/foreign_window.h"

namespace zvgpu::test {

OtherSdlWindow::OtherSdlWindow(int width, int height, int x, int y) : m_native(width, height, x, y) {
    m_window = CreateWindowOnForeign(m_native.handle());
}

OtherSdlWindow::~OtherSdlWindow() {
    if (m_window) SDL_DestroyWindow(m_window);
}

bool OtherSdlWindow::SizeChangeQueued() const {
    SDL_Event events[256];
    // SDL_PeepEvents gives -1 on failure, which counts here as no events.
    const int n = std::max(0, SDL_PeepEvents(events, 256, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT));
    return std::any_of(events, events + n, [&](const SDL_Event& e) {
        return e.window.windowID == SDL_GetWindowID(m_window) &&
               e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
    });
}

}  // namespace zvgpu::test
