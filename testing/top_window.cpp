/*
 * Shows a window without a parent, with this object handling its messages, and destroys it with
 * the object; also builds screenshot paths.
 */
#include "testing/top_window.h"

#include <cstdlib>
#include <filesystem>

namespace zv::test {

TopWindow::TopWindow(int width, int height) {
    zv::win::EnsureApplication();
    hwnd_ = zv::win::CreateChildWindow(nullptr, this, false);
    zv::win::SetWindowPos(hwnd_, 0, 0, width, height);
    zv::win::ShowWindow(hwnd_, 1);
}

TopWindow::~TopWindow() {
    // The test may have destroyed the window already.
    if (zv::win::IsWindow(hwnd_)) zv::win::DestroyWindow(hwnd_);
    // Runs messages still pending while this object exists.
    zv::win::PumpMessages();
}

LRESULT TopWindow::OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return zv::win::DefWindowProc(hwnd, message, wParam, lParam);
}

std::string ScreenshotPath(const std::string& name) {
    // Without the variable, the folder goes under the working directory.
    const char* build = std::getenv("ZV_BUILD_DIR");
    const std::filesystem::path dir = std::filesystem::path(build ? build : ".") / "screenshots";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

}  // namespace zv::test
