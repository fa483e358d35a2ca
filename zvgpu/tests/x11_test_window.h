#pragma once
// A plain X11 window for the engine to draw into, as a host's native child window would be: a top-level
// window holding a mapped child of the given size, margin pixels in from each edge. Tests that read the
// pixels back place their windows where no other test's window lies, so that nothing covers what the engine
// drew.
#include <cstdint>
#include <vector>

namespace zvgpu::test {

class X11TestWindow {
public:
    X11TestWindow(int width, int height, int x = 0, int y = 0, int margin = 10);
    ~X11TestWindow();
    X11TestWindow(const X11TestWindow&) = delete;
    X11TestWindow& operator=(const X11TestWindow&) = delete;

    bool ok() const { return m_child != 0; }
    // The child window's id as the engine takes it.
    void* handle() const { return reinterpret_cast<void*>(m_child); }
    // Resizes the child as its host would; the server has done it on return.
    void Resize(int width, int height);
    // The child's pixels as the X server holds them, 0xRRGGBB per pixel.
    std::vector<uint32_t> Grab();

private:
    void* m_display = nullptr;
    unsigned long m_top = 0;
    unsigned long m_child = 0;
    int m_width;
    int m_height;
    int m_margin;
};

}  // namespace zvgpu::test
