/*
 * Looks up a handle's Qt window; without a widget or native window it counts as not exposed.
 */
#include "testing/window_exposed.h"

#include <QWidget>
#include <QWindow>

#include "platform/win/window_qt.h"

namespace zv::test {

bool WindowExposed(HWND hwnd) {
    const QWidget* widget = zv::win::WidgetFromHandle(hwnd);
    const QWindow* window = widget ? widget->windowHandle() : nullptr;
    return window && window->isExposed();
}

}  // namespace zv::test
