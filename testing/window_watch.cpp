/*
 * Polls every 20 ms for a matching window and hands the first one found to the callback.
 */
#include "testing/window_watch.h"

namespace zv::test {

WindowWatch::WindowWatch(std::wstring className, std::wstring name, std::function<void(HWND)> act) {
    QObject::connect(&timer_, &QTimer::timeout,
                     [this, className = std::move(className), name = std::move(name), act = std::move(act)] {
                         const HWND window = zv::win::FindWindow(className.c_str(), name.c_str());
                         if (!window) return;
                         // Stopped before act runs: if act runs an event loop, a further tick
                         // would call it again.
                         timer_.stop();
                         act(window);
                         seen_ = true;
                     });
    timer_.start(20);
}

}  // namespace zv::test
