#include "zvgpu/src/library_init.h"

#include <SDL.h>

#include <mutex>

extern "C" {
#include <libavformat/avformat.h>
}

#include "zvgpu/common/engine_init_lock.h"

namespace zvgpu {
namespace {
bool g_librariesInitialised = false;  // guarded by EngineInitLock
}

void InitVideoLibrariesOnce() {
    std::lock_guard<std::recursive_mutex> lock(EngineInitLock());
    if (g_librariesInitialised) return;
    // The engine lives inside the host's process: SDL must not take over its signals.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A window drawn by SDL's software renderer goes to the X server through shared memory, not through a
    // second, OpenGL renderer (which is Mesa's software one where there is no graphics card).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    avformat_network_init();  // media files may be URLs; its result does not matter to live play
    g_librariesInitialised = true;
}

void InitLibrariesOnce() {
    std::lock_guard<std::recursive_mutex> lock(EngineInitLock());
    InitVideoLibrariesOnce();
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) SDL_InitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace zvgpu
