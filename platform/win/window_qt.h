#pragma once
// Toolkit side of the window layer, for the skin library only: player code uses window_api.h.

#include <QPoint>

#include "platform/win/window_api.h"

class QWidget;
class QMouseEvent;

namespace zv::win {

// Makes widget a window with a handle; the window layer owns the widget from here on.
HWND RegisterWidgetWindow(QWidget* widget, MessageHandler* handler);
QWidget* WidgetFromHandle(HWND hwnd);
// The handle of the window whose widget this is; null when it is none's.
HWND HandleOfWidget(QWidget* widget);
// Hands a mouse event that arrived at some widget inside the window to the window's handler as
// the matching mouse message (client coordinates); a press in a caption area drags the window.
// True when the event was used.
bool DispatchMouseEvent(HWND hwnd, QMouseEvent* event, QPoint clientPos);

}  // namespace zv::win
