#pragma once
// A window's pixels as the window system shows them, what other code drew into a native child included,
// and their writing to a picture file.

#include <memory>

#include "platform/win/win_types.h"

namespace zv::win {

struct WindowBitmap;
struct WindowBitmapDeleter {
    void operator()(WindowBitmap* bitmap) const;
};
using WindowBitmapPtr = std::unique_ptr<WindowBitmap, WindowBitmapDeleter>;

// The client area's pixels; null when the window does not exist, its client area is empty or the screen
// could not be read. UI thread.
WindowBitmapPtr CaptureWindowBitmap(HWND hwnd);
int BitmapWidth(const WindowBitmap& bitmap);
int BitmapHeight(const WindowBitmap& bitmap);
// Writes the bitmap as JPEG (format 0), PNG (1) or BMP (any other value) and frees it: 0 when written,
// else -1 (no bitmap, no path, or the writer failed).
int SaveBitmapToFile(WindowBitmapPtr bitmap, const wchar_t* path, int format);

}  // namespace zv::win
