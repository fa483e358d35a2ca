#pragma once
#include "zvgpu/include/zvgpu.h"

namespace zvgpu {

// The object held in a caller's handle slot, or null for a null slot address or an empty slot.
template <class T>
T* SlotObject(EngineHandleSlot slot) {
    return slot ? static_cast<T*>(*slot) : nullptr;
}

}  // namespace zvgpu
