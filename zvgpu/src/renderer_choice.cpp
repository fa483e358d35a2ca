/*
 * Decides which kind of SDL renderer suits the machine and makes renderers accordingly.
 * ProcessRendererChoice gathers the environment variable, the render node and the OpenGL renderer
 * string, lets ChooseRenderer judge them from its arguments alone, and keeps the answer in a
 * static that the other functions start from. EngineInitLock is recursive, so CreateChosenRenderer
 * can hold it while ProcessRendererChoice takes it again.
 */
#include "zvgpu/src/renderer_choice.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/debug/log.h"
#include "zvgpu/common/engine_init_lock.h"

namespace zvgpu {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER
constexpr const char* kSoftwareRasterisers[] = {"llvmpipe", "softpipe", "swrast"};

// Lowercases its own copy and searches for substrings, so "LLVMpipe (256 bits)" matches llvmpipe.
bool NamesSoftwareRasteriser(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(std::begin(kSoftwareRasterisers), std::end(kSoftwareRasterisers),
                       [&](const char* name) { return text.find(name) != std::string::npos; });
}

// SDL_FilterEvents removes an event when the filter returns 0: window events with this id go, all
// others stay queued.
int DropEventsOfWindow(void* windowId, SDL_Event* event) {
    return event->type == SDL_WINDOWEVENT && event->window.windowID == *static_cast<Uint32*>(windowId) ? 0
                                                                                                       : 1;
}

// A graphics card's driver gives it a render node.
bool HasRenderNode() {
    std::error_code error;
    // With the error_code overload a missing /dev/dri gives an empty range instead of an
    // exception, and the answer is false. The rfind at position 0 tests for a prefix: "renderD128"
    // passes, "card0" does not.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    }
    return false;
}

// The OpenGL renderer string, read from a context on a hidden window of its own.
std::optional<std::string> ReadGlRenderer() {
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return std::nullopt;
    std::optional<std::string> renderer;
    if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
        using GetString = const unsigned char* (*)(unsigned);
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* text = getString ? getString(kGlRenderer) : nullptr;
        // The string belongs to the context, so it is copied before the context is deleted.
        if (text) renderer = reinterpret_cast<const char*>(text);
        SDL_GL_DeleteContext(context);
    }
    // The id must be read while the window exists. Filtering comes after the destruction so that
    // events queued by it are removed too.
    Uint32 id = SDL_GetWindowID(window);
    SDL_DestroyWindow(window);
    SDL_FilterEvents(DropEventsOfWindow, &id);
    return renderer;
}

}  // namespace

RendererChoice ChooseRenderer(const char* renderDriver, bool renderNode,
                              const std::optional<std::string>& glRenderer) {
    using Kind = RendererChoice::Kind;
    // The tests run in order of precedence: a non-empty driver name wins even on a machine without
    // a render node.
    if (renderDriver && *renderDriver)
        return {Kind::kNamed, std::string("SDL_RENDER_DRIVER names \"") + renderDriver + "\""};
    if (!renderNode) return {Kind::kSoftware, "no graphics card: /dev/dri has no render node"};
    if (!glRenderer) return {Kind::kSoftware, "no OpenGL driver answers"};
    if (NamesSoftwareRasteriser(*glRenderer))
        return {Kind::kSoftware, "OpenGL runs on the software rasteriser \"" + *glRenderer + "\""};
    return {Kind::kAccelerated, "OpenGL runs on \"" + *glRenderer + "\""};
}

const RendererChoice& ProcessRendererChoice() {
    std::lock_guard<std::recursive_mutex> lock(EngineInitLock());
    static const RendererChoice choice = [] {
        const char* named = std::getenv("SDL_RENDER_DRIVER");
        const bool renderNode = HasRenderNode();
        // OpenGL is asked only when its answer can matter; in the other cases ChooseRenderer
        // returns before it looks at glRenderer.
        const bool ask = !(named && *named) && renderNode;
        const RendererChoice made = ChooseRenderer(named, renderNode, ask ? ReadGlRenderer() : std::nullopt);
        const char* kind = made.kind == RendererChoice::Kind::kSoftware      ? "software"
                           : made.kind == RendererChoice::Kind::kAccelerated ? "accelerated"
                                                                             : "named";
        zv::log::Info("zvgpu", "pictures are drawn with the %s renderer: %s", kind, made.reason.c_str());
        return made;
    }();
    return choice;
}

bool SoftwareRendererChosen() {
    const RendererChoice& choice = ProcessRendererChoice();
    // The choice holds the driver name only inside its reason text, so the variable is read again
    // and compared without regard to case.
    const char* named = std::getenv("SDL_RENDER_DRIVER");
    return choice.kind == RendererChoice::Kind::kSoftware ||
           (choice.kind == RendererChoice::Kind::kNamed && named && SDL_strcasecmp(named, "software") == 0);
}

SDL_Renderer* CreateChosenRenderer(SDL_Window* window) {
    std::lock_guard<std::recursive_mutex> lock(EngineInitLock());
    SDL_Renderer* renderer = nullptr;
    switch (ProcessRendererChoice().kind) {
        case RendererChoice::Kind::kSoftware:
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
            break;
        case RendererChoice::Kind::kAccelerated:
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
            break;
        case RendererChoice::Kind::kNamed:
            break;  // SDL takes the named driver itself
    }
    // This is the normal path for kNamed and the fallback for the other kinds; the result may
    // still be null.
    return renderer ? renderer : SDL_CreateRenderer(window, -1, 0);
}

}  // namespace zvgpu
