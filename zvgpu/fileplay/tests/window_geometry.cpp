/*
 * Asks the X server, over a connection opened and closed within the call, where a window lies and
 * how large it is; without a display the geometry stays all zero.
 */
#include "zvgpu/fileplay/tests/window_geometry.h"

#include <X11/Xlib.h>

#include <cstdint>

namespace zvgpu::fileplay::test {

Geometry GeometryOf(void* window) {
    Geometry g;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return g;
    ::Window root;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    XGetGeometry(display, static_cast<::Window>(reinterpret_cast<uintptr_t>(window)), &root, &g.x, &g.y, &w,
                 &h, &border, &depth);
    XCloseDisplay(display);
    g.width = static_cast<int>(w);
    g.height = static_cast<int>(h);
    return g;
}

}  // namespace zvgpu::fileplay::test
