#pragma once
// A plain top-level window at the screen's corner for a window test to put the windows under test in, and
// where a test's screenshots go.

#include <string>

#include "platform/win/window_api.h"

namespace zv::test {

class TopWindow : private zv::win::MessageHandler {
public:
    // Shown at 0,0 with the size given.
    TopWindow(int width, int height);
    ~TopWindow() override;
    TopWindow(const TopWindow&) = delete;
    TopWindow& operator=(const TopWindow&) = delete;

    HWND Get() const { return hwnd_; }

private:
    LRESULT OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    HWND hwnd_ = nullptr;
};

// <build>/screenshots/<name>, the folder made when missing.
std::string ScreenshotPath(const std::string& name);

}  // namespace zv::test
