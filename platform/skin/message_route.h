#pragma once
// The one message dispatch of skinned windows. A window lists the messages it handles itself as
// rows of (message, handler member) and hands every message to RouteMessage; it writes only the
// handlers.

#include <algorithm>
#include <span>

#include "platform/skin/paint_manager.h"
#include "platform/win/window_api.h"

// A handler starts with handled TRUE and clears it to pass the message on.
template <class Window>
using MessageHandlerOf = LRESULT (Window::*)(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);

template <class Window>
struct MessageRoute {
    UINT message;
    MessageHandlerOf<Window> handler;
};

// The handler of the message's row runs first; a message without a row goes to `unrouted` when
// the window has one (and is unhandled otherwise). What the handler leaves unhandled goes to the
// paint manager, then to the standard handling.
template <class Window>
LRESULT RouteMessage(Window& window, std::span<const MessageRoute<Window>> routes,
                     MessageHandlerOf<Window> unrouted, CPaintManagerUI& manager, UINT message, WPARAM wParam,
                     LPARAM lParam) {
    auto row = std::ranges::find(routes, message, &MessageRoute<Window>::message);
    MessageHandlerOf<Window> handler = row != routes.end() ? row->handler : unrouted;
    LRESULT result = 0;
    if (handler) {
        BOOL handled = TRUE;
        result = (window.*handler)(message, wParam, lParam, handled);
        if (handled) return result;
    }
    if (manager.MessageHandler(message, wParam, lParam, result)) return result;
    return zv::win::DefWindowProc(window.GetHWND(), message, wParam, lParam);
}
