// An OpenGL renderer belongs to the thread that bound the window: a paused picture asked for from another
// thread presents nothing and leaves what changed to the window's own thread.
#include <gtest/gtest.h>

#include <thread>

#include "zvgpu/tests/bound_player.h"

namespace zvgpu::test {
namespace {

TEST(PausedRedrawOpenGl, AChangeAskedForFromAnotherThreadWaitsForTheWindowsThread) {
    BoundPlayer player(kH264_720.width, kH264_720.height, 0, 320, 180, 1300, 700);
    ASSERT_EQ(player.bind, 0);
    ASSERT_EQ(player.player()->RendererName(), "opengl");
    ASSERT_EQ(player.Push(ReadAccessUnits(kH264_720.stream)[0]).result, 0);
    const int presented = player.player()->Presents();
    DIRADERU_SetOSDText(&player.slot, "CH2", 3);
    std::thread([&] { EXPECT_EQ(DIRADERU_ShowLastFrame(&player.slot), 0); }).join();
    EXPECT_EQ(player.player()->Presents(), presented);
    EXPECT_EQ(DIRADERU_ShowLastFrame(&player.slot), 0);
    EXPECT_EQ(player.player()->Presents(), presented + 1);
}

}  // namespace
}  // namespace zvgpu::test
