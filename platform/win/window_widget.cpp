// What the window layer asks of a window's widget: showing it, its place and shape, drops and
// repaints.

#include <QCursor>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <algorithm>

#include "platform/win/window_qt.h"

namespace zv::win {
namespace {
// The place a window had before it was maximised.
constexpr char kRestoreGeometry[] = "zvRestoreGeometry";
}  // namespace

// Returns whether the window was visible before the command, not whether the command worked. From
// another thread the change is only queued and may still be pending on return.
BOOL ShowWindow(HWND hwnd, int command) {
    if (!IsWindow(hwnd)) return FALSE;
    BOOL wasVisible = IsWindowVisible(hwnd) ? TRUE : FALSE;
    CallOnUiThread([hwnd, command] {
        // Looked up by handle when the call runs, since a queued call can outlive the window.
        QWidget* widget = WidgetFromHandle(hwnd);
        if (!widget) return;
        switch (command) {
            case SW_HIDE:
                widget->hide();
                break;
            case SW_SHOWMINIMIZED:
                widget->showMinimized();
                break;
            case SW_SHOWMAXIMIZED:
                // Saved only when not yet maximised; a second maximise would otherwise replace the
                // normal place with the work area.
                if (!widget->isMaximized()) widget->setProperty(kRestoreGeometry, widget->geometry());
                // Without a window manager a frameless window keeps its size: it fills the work area
                // itself, first, since a window manager takes a later move of a maximised window for the
                // end of its maximised state.
                if (widget->isWindow() && widget->screen())
                    widget->setGeometry(widget->screen()->availableGeometry());
                widget->showMaximized();
                break;
            case SW_RESTORE:
            case SW_SHOWNORMAL: {
                // Read before showNormal clears the state. Only a maximised window is moved back,
                // so an old saved place, which is never erased, cannot shift a window that has
                // been moved since.
                const bool wasMaximized = widget->isMaximized();
                widget->showNormal();
                const QVariant geometry = widget->property(kRestoreGeometry);
                if (wasMaximized && geometry.isValid()) widget->setGeometry(geometry.toRect());
                break;
            }
            default:
                widget->show();
                break;
        }
    });
    return wasVisible;
}

bool IsMinimized(HWND hwnd) {
    QWidget* widget = WidgetFromHandle(hwnd);
    return widget && widget->isMinimized();
}

bool IsMaximized(HWND hwnd) {
    QWidget* widget = WidgetFromHandle(hwnd);
    return widget && widget->isMaximized();
}

BOOL SetWindowPos(HWND hwnd, int x, int y, int width, int height) {
    if (!IsWindow(hwnd)) return FALSE;
    // Negative sizes become 0, so a width of -5 gives an empty window. TRUE means that the window
    // existed, not that the move is done.
    CallOnUiThread([hwnd, x, y, width, height] {
        if (QWidget* widget = WidgetFromHandle(hwnd))
            widget->setGeometry(x, y, std::max(0, width), std::max(0, height));
    });
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    QWidget* widget = WidgetFromHandle(hwnd);
    if (!widget || !rect) return FALSE;
    *rect = RECT{0, 0, widget->width(), widget->height()};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    QWidget* widget = WidgetFromHandle(hwnd);
    if (!widget || !rect) return FALSE;
    // mapToGlobal also resolves child windows through their parents. A 300 x 200 window at (100,
    // 50) on the screen gives 100, 50, 400, 250.
    QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    *rect = RECT{origin.x(), origin.y(), origin.x() + widget->width(), origin.y() + widget->height()};
    return TRUE;
}

RECT GetWorkArea(HWND hwnd) {
    QWidget* widget = WidgetFromHandle(hwnd);
    QScreen* screen = nullptr;
    // The window's centre decides, so one that straddles two monitors gets the one holding its
    // middle. A centre outside every screen falls back to the primary.
    if (widget) screen = QGuiApplication::screenAt(widget->mapToGlobal(widget->rect().center()));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return RECT{};
    QRect area = screen->availableGeometry();
    // Right and bottom are exclusive, as in a RECT. QRect's own right() is one less: an area 1920
    // wide from 0 gives 1919 there and 1920 here.
    return RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

POINT ClientToScreen(HWND hwnd, POINT point) {
    QWidget* widget = WidgetFromHandle(hwnd);
    // Without a window the point comes back unchanged, so the caller cannot tell this from a real
    // conversion.
    if (!widget) return point;
    QPoint global = widget->mapToGlobal(QPoint(point.x, point.y));
    return POINT{global.x(), global.y()};
}

POINT ScreenToClient(HWND hwnd, POINT point) {
    QWidget* widget = WidgetFromHandle(hwnd);
    if (!widget) return point;
    QPoint local = widget->mapFromGlobal(QPoint(point.x, point.y));
    return POINT{local.x(), local.y()};
}

void SetWindowRegion(HWND hwnd, RECT rect, int cornerWidth, int cornerHeight) {
    QWidget* widget = WidgetFromHandle(hwnd);
    if (!widget) return;
    // An inverted rectangle counts as empty too, and the window gets its full shape back.
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        widget->clearMask();
        return;
    }
    QRectF area(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    QPainterPath path;
    // The corner sizes are full widths and heights, while the path wants radii: a 12 x 12 corner
    // becomes a radius of 6.
    path.addRoundedRect(area, cornerWidth / 2.0, cornerHeight / 2.0);
    // A region is built from whole pixels, so the curve is flattened and its points are rounded;
    // the corner edges are hard, not blended.
    widget->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void RaiseWindow(HWND hwnd) {
    CallOnUiThread([hwnd] {
        if (QWidget* widget = WidgetFromHandle(hwnd)) widget->raise();
    });
}

void DragAcceptFiles(HWND hwnd, bool accept) {
    CallOnUiThread([hwnd, accept] {
        if (QWidget* widget = WidgetFromHandle(hwnd)) widget->setAcceptDrops(accept);
    });
}

void InvalidateRect(HWND hwnd) {
    CallOnUiThread([hwnd] {
        // update only schedules the painting, so several requests before the next pass can end in
        // one WM_PAINT.
        if (QWidget* widget = WidgetFromHandle(hwnd)) widget->update();
    });
}

POINT GetCursorPos() {
    QPoint cursor = QCursor::pos();
    return POINT{cursor.x(), cursor.y()};
}

void UpdateWindow(HWND hwnd) {
    QWidget* widget = WidgetFromHandle(hwnd);
    // repaint paints before it returns, unlike the update used by InvalidateRect.
    if (widget && widget->isVisible()) widget->repaint();
}

void SetCapture(HWND hwnd) {
    QWidget* widget = WidgetFromHandle(hwnd);
    if (!widget || !widget->isVisible()) return;
    if (QWidget::mouseGrabber() != widget) widget->grabMouse();
}

void ReleaseCapture() {
    // Releases whichever widget of this application holds the mouse, without asking which window
    // captured it.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
}

HWND GetCapture() {
    QWidget* grabber = QWidget::mouseGrabber();
    // Null also when the grabbing widget is not itself a window's widget.
    return grabber ? HandleOfWidget(grabber) : nullptr;
}

bool IsLeftButtonDown() {
    // This is the state after the last event the toolkit processed, so a loop waiting for the
    // release must let messages run.
    return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}

void SetFocus(HWND hwnd) {
    if (QWidget* widget = WidgetFromHandle(hwnd)) {
        // The policy stays set after this call: later clicks on the window focus it too, while Tab
        // still passes it by.
        widget->setFocusPolicy(Qt::ClickFocus);
        widget->setFocus(Qt::MouseFocusReason);
    }
}

void* GetNativeWindowId(HWND hwnd) {
    QWidget* widget = WidgetFromHandle(hwnd);
    // The attribute is tested first because winId would turn a plain widget into a native one.
    if (!widget || !widget->testAttribute(Qt::WA_NativeWindow)) return nullptr;
    return reinterpret_cast<void*>(widget->winId());
}

}  // namespace zv::win
