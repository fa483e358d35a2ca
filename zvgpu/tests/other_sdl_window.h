#pragma once
// Another SDL user of the process with an SDL window of its own on a native X11 window, made as the embedded
// media-file player makes its window.
#include "zvgpu/tests/x11_test_window.h"

struct SDL_Window;

namespace zvgpu::test {

class OtherSdlWindow {
public:
    OtherSdlWindow(int width, int height, int x, int y);
    ~OtherSdlWindow();
    OtherSdlWindow(const OtherSdlWindow&) = delete;
    OtherSdlWindow& operator=(const OtherSdlWindow&) = delete;

    bool ok() const { return m_window != nullptr; }
    void Resize(int width, int height) { m_native.Resize(width, height); }
    // True when a size change of this window waits in SDL's event queue for its owner.
    bool SizeChangeQueued() const;

private:
    X11TestWindow m_native;
    SDL_Window* m_window = nullptr;
};

}  // namespace zvgpu::test
