/*
 * Reads a window's pixels back from the X server over a connection of its own, opened and closed
 * within the call. The size is asked for first, then the image is fetched and unpacked row by row
 * into three bytes a pixel. If the display, the attributes or the image cannot be had, the result
 * is returned unfilled.
 */
#include "player/pages/ui/tests/x11_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

XPixels GrabXWindow(void* windowId) {
    XPixels image;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return image;
    const ::Window window = reinterpret_cast<::Window>(windowId);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes)) {
        if (XImage* x =
                XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap)) {
            image.width = attributes.width;
            image.height = attributes.height;
            image.bytes.reserve(static_cast<size_t>(image.width) * image.height * 3);
            for (int y = 0; y < image.height; ++y) {
                for (int col = 0; col < image.width; ++col) {
                    const unsigned long pixel = XGetPixel(x, col, y);
                    // Red, green, blue order, which relies on pixel values laid out as 0xRRGGBB.
                    image.bytes.push_back(static_cast<uint8_t>(pixel >> 16));
                    image.bytes.push_back(static_cast<uint8_t>(pixel >> 8));
                    image.bytes.push_back(static_cast<uint8_t>(pixel));
                }
            }
            XDestroyImage(x);
        }
    }
    XCloseDisplay(display);
    return image;
}
