#pragma once
// The context's lock: recursive for the thread that holds it.

#include <mutex>

#include "filelib/include/custommp4_file.h"

struct Custommp4Lock {
    std::recursive_mutex mutex;
};

namespace zv::krd {

using ContextGuard = std::lock_guard<std::recursive_mutex>;

inline std::recursive_mutex& LockOf(Custommp4File* file) {
    return file->lock->mutex;
}

}  // namespace zv::krd
