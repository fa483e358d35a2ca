#include "zvgpu/common/window_state_lock.h"

namespace zvgpu {

std::shared_mutex& WindowStateLock() {
    static auto* lock = new std::shared_mutex;  // never destroyed: players may outlive static destruction
    return *lock;
}

}  // namespace zvgpu
