/*
 * Compares pictures and drives the X server directly through Xlib and XTest. A grab or an input
 * call opens a connection of its own to the default display and closes it before returning, while
 * the cover keeps its connection until its destructor. A server that can't be reached gives an
 * empty picture, no cover or false.
 */
#include "player/pages/ui/tests/x11_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cmath>

// Averages the squared byte differences and sets the mean against the peak 255: one byte of 100
// off by 10 gives a mean of 1 and about 48.1 dB. Two empty pictures give 0, so two failed grabs
// don't pass for equal.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0.0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        sum += d * d;
    }
    const double mse = sum / static_cast<double>(a.size());
    // Equal pictures would divide by zero here, hence the fixed 100.
    return mse == 0 ? 100.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

XPixels GrabXWindow(void* windowId) {
    XPixels image;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return image;
    const ::Window window = reinterpret_cast<::Window>(windowId);
    XWindowAttributes attributes{};
    // A failed query or grab falls through to the close below and leaves the picture empty.
    if (XGetWindowAttributes(display, window, &attributes)) {
        if (XImage* x =
                XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap)) {
            image.width = attributes.width;
            image.height = attributes.height;
            image.bytes.reserve(static_cast<size_t>(image.width) * image.height * 3);
            for (int y = 0; y < image.height; ++y) {
                for (int col = 0; col < image.width; ++col) {
                    const unsigned long pixel = XGetPixel(x, col, y);
                    // The pixel is taken as 0xRRGGBB, red first: 0x123456 is stored as 0x12, 0x34,
                    // 0x56.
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

XCover::XCover(void* windowId) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    const int screen = DefaultScreen(display);
    const ::Window covered = reinterpret_cast<::Window>(windowId);
    XWindowAttributes place{};
    int x = 0;
    int y = 0;
    ::Window child = 0;
    // The attributes hold a position relative to the parent window, so the window's own origin is
    // translated to root coordinates.
    if (!XGetWindowAttributes(display, covered, &place) ||
        !XTranslateCoordinates(display, covered, RootWindow(display, screen), 0, 0, &x, &y, &child)) {
        XCloseDisplay(display);
        return;
    }
    XSetWindowAttributes attributes{};
    // Keeps the window manager from moving or framing the cover.
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, screen);
    window_ = XCreateWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(place.width),
                            static_cast<unsigned>(place.height), 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, window_);
    XSync(display, False);
    // Stored last: a null display_ tells the destructor that there is nothing to destroy.
    display_ = display;
}

XCover::~XCover() {
    if (!display_) return;
    Display* display = static_cast<Display*>(display_);
    XDestroyWindow(display, window_);
    XSync(display, False);
    XCloseDisplay(display);
}

namespace {

// Runs the fake input on a connection of its own and waits until the server has it.
template <class Input>
bool WithXTest(Input input) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    int event = 0, error = 0, major = 0, minor = 0;
    const bool ok = XTestQueryExtension(display, &event, &error, &major, &minor);
    if (ok) {
        input(display);
        XSync(display, False);
    }
    XCloseDisplay(display);
    return ok;
}

}  // namespace

bool ClickAt(int x, int y, int count) {
    return WithXTest([&](Display* display) {
        // Screen -1 means the one the pointer is on; a count of 0 moves the pointer and clicks
        // nothing.
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        for (int i = 0; i < count; ++i) {
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
        }
    });
}

bool MovePointerTo(int x, int y) {
    return WithXTest([&](Display* display) { XTestFakeMotionEvent(display, -1, x, y, CurrentTime); });
}

bool PressLeftButton() {
    return WithXTest([](Display* display) { XTestFakeButtonEvent(display, 1, True, CurrentTime); });
}

bool ReleaseLeftButton() {
    return WithXTest([](Display* display) { XTestFakeButtonEvent(display, 1, False, CurrentTime); });
}
