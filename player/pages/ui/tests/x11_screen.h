#pragma once
// The X server as a user meets it: the pixels of a window as the server holds them, how close two such
// pictures are, and the mouse (moves, presses, releases, clicks) through the XTest extension (kept apart: the
// X headers clash with Qt's).
#include <cstdint>
#include <vector>

struct XPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;  // RGB24, row after row
};

// The peak signal-to-noise ratio of two RGB24 pictures in dB: 100 when equal, 0 when their sizes differ.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// Empty when the display or the window can't be read.
XPixels GrabXWindow(void* windowId);

// A plain white window of another program over the given window's place on the screen while the object
// lives; it is on the screen once made and gone once destroyed.
class XCover {
public:
    explicit XCover(void* windowId);
    ~XCover();
    XCover(const XCover&) = delete;
    XCover& operator=(const XCover&) = delete;

private:
    void* display_ = nullptr;
    unsigned long window_ = 0;
};

// Moves the pointer to the screen point and clicks the left button count times; false without XTest.
bool ClickAt(int x, int y, int count);
// The pointer to the screen point; the left button down or up where the pointer is. False without XTest.
bool MovePointerTo(int x, int y);
bool PressLeftButton();
bool ReleaseLeftButton();
