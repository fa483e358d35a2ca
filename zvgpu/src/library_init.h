#pragma once

namespace zvgpu {

// SDL's video and FFmpeg's network layer, once for the process, under EngineInitLock. SDL is told not to
// take over the host's signals. A live player needs no more before its first picture: the sound output
// starts SDL's audio when it first opens (the audio drivers' probing takes 5-20 ms).
void InitVideoLibrariesOnce();

// The above and SDL's audio, under EngineInitLock: the embedded media-file player opens its sound itself.
void InitLibrariesOnce();

}  // namespace zvgpu
