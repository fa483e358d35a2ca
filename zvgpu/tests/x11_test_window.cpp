/*
 * Puts a real X11 window pair on the screen over a connection of its own: the constructor maps a
 * child inside a larger top-level window, Resize keeps the two in step, and Grab reads the child
 * back from the server. The child's id is stored last, so ok() holds only once the child is
 * mapped. Resize and Grab use the connection unchecked, so they need ok() first.
 */
#include "zvgpu/tests/x11_test_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zvgpu::test {

namespace {
Display* Dpy(void* display) {
    return static_cast<Display*>(display);
}
}  // namespace

X11TestWindow::X11TestWindow(int width, int height, int x, int y, int margin)
    : m_width(width), m_height(height), m_margin(margin) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    m_display = display;
    const int screen = DefaultScreen(display);
    m_top = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, width + 2 * margin,
                                height + 2 * margin, 0, 0, WhitePixel(display, screen));
    // Override-redirect keeps a window manager from moving or framing the window, so it stays at
    // x, y. It is set before mapping, because the map request is where a manager would step in.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(display, m_top, CWOverrideRedirect, &attributes);
    const Window child =
        XCreateSimpleWindow(display, m_top, margin, margin, width, height, 0, 0, WhitePixel(display, screen));
    XSetWindowAttributes keep{};
    keep.backing_store = Always;  // where the server offers it, a covered part keeps what was drawn
    XChangeWindowAttributes(display, child, CWBackingStore, &keep);
    // Selected before the map request: otherwise the MapNotify would not be reported and the loop
    // below would wait forever.
    XSelectInput(display, child, StructureNotifyMask);
    XMapWindow(display, child);
    XMapWindow(display, m_top);
    for (XEvent event;;) {
        XWindowEvent(display, child, StructureNotifyMask, &event);
        if (event.type == MapNotify) break;
    }
    m_child = child;
}

X11TestWindow::~X11TestWindow() {
    if (!m_display) return;
    // Destroying the top-level window destroys its child too.
    XDestroyWindow(Dpy(m_display), m_top);
    XCloseDisplay(Dpy(m_display));
}

void X11TestWindow::Resize(int width, int height) {
    m_width = width;
    m_height = height;
    XResizeWindow(Dpy(m_display), m_top, width + 2 * m_margin, height + 2 * m_margin);
    XResizeWindow(Dpy(m_display), m_child, width, height);
    XSync(Dpy(m_display), False);
}

std::vector<uint32_t> X11TestWindow::Grab() {
    std::vector<uint32_t> pixels;
    XSync(Dpy(m_display), False);
    XImage* image = XGetImage(Dpy(m_display), m_child, 0, 0, m_width, m_height, AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.reserve(static_cast<size_t>(m_width) * m_height);
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return pixels;
}

}  // namespace zvgpu::test
