/*
 * Copies a window's pixels into an image kept behind an opaque type, which callers can measure and
 * then hand over to be written as a picture file.
 */
#include "platform/win/window_capture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "platform/win/window_qt.h"

namespace zv::win {

struct WindowBitmap {
    QImage image;
};

// The header only declares the bitmap type, so the delete stands here, where the type is complete.
void WindowBitmapDeleter::operator()(WindowBitmap* bitmap) const {
    delete bitmap;
}

WindowBitmapPtr CaptureWindowBitmap(HWND hwnd) {
    QWidget* widget = WidgetFromHandle(hwnd);
    if (!widget || widget->width() <= 0 || widget->height() <= 0) return nullptr;
    QPixmap pixels;
    // internalWinId only reports an existing id, while winId would create a native window as a
    // side effect.
    if (widget->internalWinId()) {
        // A native window: read back from the window system, which holds what was drawn into it directly.
        QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
        if (screen)
            pixels = screen->grabWindow(widget->internalWinId(), 0, 0, widget->width(), widget->height());
    } else {
        pixels = widget->grab();
    }
    if (pixels.isNull()) return nullptr;
    return WindowBitmapPtr(new WindowBitmap{pixels.toImage()});
}

int BitmapWidth(const WindowBitmap& bitmap) {
    return bitmap.image.width();
}

int BitmapHeight(const WindowBitmap& bitmap) {
    return bitmap.image.height();
}

int SaveBitmapToFile(WindowBitmapPtr bitmap, const wchar_t* path, int format) {
    if (!bitmap || !path || !*path) return -1;
    // The format picks the writer, not the path's extension: format 0 with "a.png" writes JPEG
    // data.
    const char* writer = format == 0 ? "JPG" : format == 1 ? "PNG" : "BMP";
    return bitmap->image.save(QString::fromWCharArray(path), writer) ? 0 : -1;
}

}  // namespace zv::win
