#pragma once
// The pixels of one player's window, put onto the host's X11 window over a display connection of the
// player's own. Every present waits for the server to have taken the pixels; on a connection shared by all
// players (SDL's), those waits queue behind one another, so sixteen windows present one at a time. Here each
// player waits only for its own. The pixels are 32-bit XRGB in shared memory with the server where it offers
// that, else sent in the requests. Used by one thread at a time.
#include <cstdint>
#include <memory>

namespace zvgpu {

class WindowPixelOutput {
public:
    // A connection to the display named by DISPLAY for the window: null when it can't be opened, or the
    // window is not a 24-bit true-colour window with 8-bit red, green and blue fields. Without shareMemory
    // the pixels always travel in the requests, as they do to a server on another machine.
    static std::unique_ptr<WindowPixelOutput> Open(uint32_t window, bool shareMemory = true);
    ~WindowPixelOutput();
    WindowPixelOutput(const WindowPixelOutput&) = delete;
    WindowPixelOutput& operator=(const WindowPixelOutput&) = delete;

    // Pixels for a width x height picture, made anew when the size changes: null when they can't be.
    uint8_t* Resize(int width, int height);
    uint8_t* Pixels() const { return m_pixels; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Pitch() const { return m_width * 4; }
    bool SharedWithServer() const { return m_segment != 0; }

    // Puts the pixels at the window's top left corner and waits until the server has drawn them: false when
    // the connection failed or the server refused (the window is gone).
    bool Put();

private:
    struct Connection;
    explicit WindowPixelOutput(std::unique_ptr<Connection> connection);
    void ReleasePixels();

    std::unique_ptr<Connection> m_connection;
    uint8_t* m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    uint32_t m_segment = 0;  // the server's name of the shared memory, 0 without
};

}  // namespace zvgpu
