// Grid combiner exports: the combiner objects behind the caller's handle slot.
#include <new>
#include <string>

#include "platform/debug/export_guard.h"
#include "zvgpu/combine/combine_mp4.h"
#include "zvgpu/include/zvgpu.h"
#include "zvgpu/src/handle_slot.h"

using zvgpu::SlotObject;
using zvgpu::combine::CCombineMp4;

namespace {
constexpr char kLog[] = "zvgpu";
}

int DIRADERU_InitOutputAviParam(EngineHandleSlot slot, const char* path, const VideoDecodeParam* param,
                                const CombineGridParam* grid) {
    return zv::GuardExport(kLog, __func__, slot && path && param && grid, -1, [&] {
        auto* combiner = new (std::nothrow) CCombineMp4(path, *param, *grid);
        if (!combiner) return -1;
        delete SlotObject<CCombineMp4>(slot);
        *slot = combiner;
        return 0;
    });
}

int DIRADERU_InitInputAvisParam(EngineHandleSlot slot, const CombineInputFile* inputs, int32_t count) {
    CCombineMp4* combiner = SlotObject<CCombineMp4>(slot);
    return zv::GuardExport(kLog, __func__, combiner != nullptr, -1,
                           [&] { return combiner->SetInputs(inputs, count) ? 0 : -1; });
}

int DIRADERU_StartCombin(EngineHandleSlot slot) {
    CCombineMp4* combiner = SlotObject<CCombineMp4>(slot);
    return zv::GuardExport("zvgpu", "startEncode", combiner != nullptr, -1,
                           [&] { return combiner->startEncode(); });
}

int DIRADERU_EndCombin(EngineHandleSlot slot) {
    CCombineMp4* combiner = SlotObject<CCombineMp4>(slot);
    return zv::GuardExport(kLog, __func__, combiner != nullptr, -1, [&] {
        delete combiner;
        *slot = nullptr;
        return 0;
    });
}
