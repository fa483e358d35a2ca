// A player's own display connection puts its pixels onto the host's window, from shared memory or in the
// requests, and says so when the window is gone.
#include "zvgpu/src/window_pixel_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "zvgpu/tests/x11_test_window.h"

namespace zvgpu::test {
namespace {

uint32_t WindowId(const X11TestWindow& window) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window.handle()));
}

uint32_t PatternPixel(int x, int y) {
    return (static_cast<uint32_t>(x) * 0x010307 + static_cast<uint32_t>(y) * 0x070301) & 0xFFFFFF;
}

TEST(WindowPixelOutput, PutsItsPixelsOntoTheWindowAtEachSize) {
    X11TestWindow window(240, 140, 40, 40);
    ASSERT_TRUE(window.ok());
    for (const bool shareMemory : {true, false}) {
        SCOPED_TRACE(shareMemory ? "shared memory" : "pixels in the requests");
        auto output = WindowPixelOutput::Open(WindowId(window), shareMemory);
        ASSERT_NE(output, nullptr);
        ASSERT_NE(output->Resize(240, 140), nullptr);
        // Xvfb runs on this machine: it takes shared memory whenever it is offered.
        EXPECT_EQ(output->SharedWithServer(), shareMemory);
        // The second size is smaller, the third larger than the window: the server clips.
        for (const auto& [width, height] : {std::pair{240, 140}, std::pair{100, 60}, std::pair{300, 200}}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
            std::memset(output->Resize(240, 140), 0, 240 * 140 * 4);
            ASSERT_TRUE(output->Put());  // the window starts black
            uint8_t* pixels = output->Resize(width, height);
            ASSERT_NE(pixels, nullptr);
            for (int y = 0; y < height; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * output->Pitch());
                for (int x = 0; x < width; ++x) row[x] = PatternPixel(x, y);
            }
            ASSERT_TRUE(output->Put());
            const std::vector<uint32_t> shown = window.Grab();
            ASSERT_EQ(shown.size(), 240u * 140u);
            int wrong = 0;
            for (int y = 0; y < 140; ++y) {
                for (int x = 0; x < 240; ++x) {
                    const uint32_t expected = x < width && y < height ? PatternPixel(x, y) : 0;
                    wrong += (shown[static_cast<size_t>(y) * 240 + x] & 0xFFFFFF) != expected;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// The test window's connection is made first and stays: an X server resets itself when its last client
// leaves, and drops the connections that come meanwhile.
TEST(WindowPixelOutput, TellsWhenTheWindowIsGone) {
    auto window = std::make_unique<X11TestWindow>(64, 64, 40, 40);
    ASSERT_TRUE(window->ok());
    EXPECT_EQ(WindowPixelOutput::Open(0x7FFFFF0), nullptr);  // never a window
    auto output = WindowPixelOutput::Open(WindowId(*window));
    ASSERT_NE(output, nullptr);
    ASSERT_NE(output->Resize(64, 64), nullptr);
    EXPECT_TRUE(output->Put());
    window.reset();
    EXPECT_FALSE(output->Put());
}

}  // namespace
}  // namespace zvgpu::test
