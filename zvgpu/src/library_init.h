#pragma once

namespace zvgpu {

// SDL's video and audio, and FFmpeg's network layer, once for the process, under EngineInitLock. SDL is told
// not to take over the host's signals.
void InitLibrariesOnce();

}  // namespace zvgpu
