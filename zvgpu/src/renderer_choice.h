#pragma once
// Which SDL renderer the players draw with, decided once for the process. An accelerated renderer pays only
// where the OpenGL driver runs on a graphics card: on a machine without one (a virtual machine, a remote
// desktop, Xvfb) SDL's accelerated renderer is OpenGL on Mesa's software rasteriser, slower to draw and to
// make than SDL's own software renderer. The SDL_RENDER_DRIVER variable (the program sets it from its
// settings file when the environment does not) overrides the choice.
#include <optional>
#include <string>

struct SDL_Renderer;
struct SDL_Window;

namespace zvgpu {

struct RendererChoice {
    enum class Kind { kSoftware, kAccelerated, kNamed };
    Kind kind = Kind::kSoftware;
    std::string reason;
};

// The choice from what the machine has: the SDL_RENDER_DRIVER value (null or empty when unset), whether a
// graphics card's render node exists (without one the OpenGL driver is not asked: that costs a window and a
// context, about 0.1 s) and the OpenGL renderer string (none when no OpenGL context could be made).
RendererChoice ChooseRenderer(const char* renderDriver, bool renderNode,
                              const std::optional<std::string>& glRenderer);

// The process's choice: made at the first call, under EngineInitLock, and logged once.
const RendererChoice& ProcessRendererChoice();

// Whether the process's pictures are drawn with SDL's software renderer: chosen so, or named by
// SDL_RENDER_DRIVER.
bool SoftwareRendererChosen();

// A renderer for the window as the process's choice says, without vertical sync (the callers pace their
// pictures themselves); falls back to any renderer SDL can make. Under EngineInitLock.
SDL_Renderer* CreateChosenRenderer(SDL_Window* window);

}  // namespace zvgpu
