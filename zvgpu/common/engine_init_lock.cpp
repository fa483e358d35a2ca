#include "zvgpu/common/engine_init_lock.h"

namespace zvgpu {

std::recursive_mutex& EngineInitLock() {
    static auto* lock = new std::recursive_mutex;  // never destroyed: players may outlive static destruction
    return *lock;
}

}  // namespace zvgpu
