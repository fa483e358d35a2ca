// The renderer the players draw with, chosen by what the machine's OpenGL driver is, and a paused picture
// presented again only when something changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "testing/wait_until.h"
#include "zvgpu/src/renderer_choice.h"
#include "zvgpu/tests/bound_player.h"

namespace zvgpu::test {
namespace {

using Kind = RendererChoice::Kind;

TEST(RendererChoice, SoftwareUnlessOpenGlRunsOnAGraphicsCard) {
    struct Case {
        const char* renderDriver;
        bool renderNode;
        std::optional<std::string> glRenderer;
        Kind expected;
    };
    const Case cases[] = {
        {nullptr, true, "llvmpipe (LLVM 15.0.6, 256 bits)", Kind::kSoftware},
        {nullptr, true, "softpipe", Kind::kSoftware},
        {nullptr, true, "Mesa DRI SWRAST", Kind::kSoftware},
        {nullptr, true, std::nullopt, Kind::kSoftware},
        {nullptr, true, "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)",
         Kind::kAccelerated},
        {nullptr, true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", Kind::kAccelerated},
        {nullptr, false, "NVIDIA GeForce RTX 3060/PCIe/SSE2", Kind::kSoftware},
        {"", true, "llvmpipe", Kind::kSoftware},
        {"opengl", false, "llvmpipe", Kind::kNamed},
        {"software", true, "NVIDIA GeForce RTX 3060/PCIe/SSE2", Kind::kNamed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glRenderer.value_or("no OpenGL"));
        const RendererChoice choice = ChooseRenderer(c.renderDriver, c.renderNode, c.glRenderer);
        EXPECT_EQ(choice.kind, c.expected);
        EXPECT_FALSE(choice.reason.empty());
    }
}

// The X server of the tests has no graphics card behind it: OpenGL is Mesa's software rasteriser.
TEST(RendererChoice, APlayerOnAMachineWithoutGraphicsCardDrawsWithSdlsSoftwareRenderer) {
    ASSERT_EQ(std::getenv("SDL_RENDER_DRIVER"), nullptr);
    BoundPlayer player(kH264_720.width, kH264_720.height, 0, 320, 180, 1300, 700);
    ASSERT_EQ(player.bind, 0);
    EXPECT_EQ(ProcessRendererChoice().kind, Kind::kSoftware);
    EXPECT_EQ(player.player()->RendererName(), "software");
}

bool AnyPictureShown(BoundPlayer& player) {
    const auto pixels = player.window.Grab();
    return std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0 && p != 0xFFFFFF; });
}

// A paused window is asked to show its last picture every 25 ms: it presents only what changed.
TEST(PausedRedraw, PresentsAgainOnlyWhenScaleTextOrWindowChanged) {
    BoundPlayer player(kH264_720.width, kH264_720.height, 0, 320, 180, 1300, 700);
    ASSERT_EQ(player.bind, 0);
    ASSERT_EQ(player.Push(ReadAccessUnits(kH264_720.stream)[0]).result, 0);
    const int presented = player.player()->Presents();
    ASSERT_EQ(presented, 1);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(DIRADERU_ShowLastFrame(&player.slot), 0);
    EXPECT_EQ(player.player()->Presents(), presented);

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"scale set", [&] { DIRADERU_SetVideoDisplayScale(&player.slot, 1); }},
        {"overlay text", [&] { DIRADERU_SetOSDText(&player.slot, "CH1", 3); }},
        {"overlay text cleared", [&] { DIRADERU_SetOSDText(&player.slot, "", 0); }},
        {"window resized", [&] { player.window.Resize(300, 200); }},
    };
    int expected = presented;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        ++expected;
        EXPECT_TRUE(zv::test::WaitUntil([&] {
            DIRADERU_ShowLastFrame(&player.slot);
            return player.player()->Presents() == expected;
        }));
        for (int i = 0; i < 10; ++i) DIRADERU_ShowLastFrame(&player.slot);
        EXPECT_EQ(player.player()->Presents(), expected);
    }
    EXPECT_TRUE(AnyPictureShown(player));
}

// The play windows' paused pictures are shown again from one thread of their own: pictures drawn in software
// are presented from there.
TEST(PausedRedraw, AChangeAskedForFromAnotherThreadIsPresentedThere) {
    BoundPlayer player(kH264_720.width, kH264_720.height, 0, 320, 180, 1300, 700);
    ASSERT_EQ(player.bind, 0);
    ASSERT_EQ(player.Push(ReadAccessUnits(kH264_720.stream)[0]).result, 0);
    const int presented = player.player()->Presents();
    DIRADERU_SetOSDText(&player.slot, "CH2", 3);
    std::thread([&] { EXPECT_EQ(DIRADERU_ShowLastFrame(&player.slot), 0); }).join();
    EXPECT_EQ(player.player()->Presents(), presented + 1);
}

}  // namespace
}  // namespace zvgpu::test
