#pragma once
// Acting on a window that opens while the test waits, modal ones included: a modal window runs a loop of its
// own, out of which the test's wait does not return until the window closes, so the watch acts from whichever
// loop runs.

#include <QTimer>
#include <functional>
#include <string>

#include "platform/win/window_api.h"

namespace zv::test {

class WindowWatch {
public:
    // Once a top-level window of the class and with the name is open, act runs with it, once.
    WindowWatch(std::wstring className, std::wstring name, std::function<void(HWND)> act);
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    // act has run.
    bool Seen() const { return seen_; }

private:
    QTimer timer_;
    bool seen_ = false;
};

}  // namespace zv::test
