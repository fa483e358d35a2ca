#pragma once
#include <mutex>

namespace zvgpu {

// The engine's one process-wide lock, made when the library loads and never destroyed. It is held around
// SDL's initialisation, a whole window binding, the voice decoder reset and the opening of the sound output.
std::recursive_mutex& EngineInitLock();

}  // namespace zvgpu
