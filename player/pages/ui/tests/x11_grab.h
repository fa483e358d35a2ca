#pragma once
// The pixels of an X window as the X server holds them (kept apart: the X headers clash with Qt's).
#include <cstdint>
#include <vector>

struct XPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;  // RGB24, row after row
};

// Empty when the display or the window can't be read.
XPixels GrabXWindow(void* windowId);
