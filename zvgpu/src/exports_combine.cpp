// Grid combiner exports: the combiner objects behind the caller's handle slot.
#include <new>
#include <string>

#include "platform/debug/export_guard.h"
#include "zvgpu/combine/combine_mp4.h"
#include "zvgpu/combine/multi_video_combine.h"
#include "zvgpu/include/zvgpu.h"
#include "zvgpu/src/handle_slot.h"

using zvgpu::SlotObject;
using zvgpu::combine::CCombineMp4;
using zvgpu::combine::CMultiVideoCombine;

namespace {
// Two independent routes lay several videos out in one grid output, each through a heap object
// that the caller's slot points to. The CCombineMp4 route is given input files and runs in one go:
// init, inputs, start, end. The CMultiVideoCombine route is fed by the caller: init, input setup,
// frames pushed per input with a last-frame call, encoding, then the unit call. Each export names
// the type it expects in the slot, so a slot set up by one route has to stay with that route's
// calls until it is emptied.
constexpr char kLog[] = "zvgpu";
}

int DIRADERU_InitOutputAviParam(EngineHandleSlot slot, const char* path, const VideoDecodeParam* param,
                                const CombineGridParam* grid) {
    return zv::GuardExport(kLog, __func__, slot && path && param && grid, -1, [&] {
        // With nothrow, a failed allocation gives null and returns -1 before the slot is touched,
        // so an earlier combiner stays usable.
        auto* combiner = new (std::nothrow) CCombineMp4(path, *param, *grid);
        if (!combiner) return -1;
        // A repeated init replaces the combiner, which is why the slot must hold null or a
        // CCombineMp4 on entry. Deleting null does nothing, so a first init takes the same path.
        delete SlotObject<CCombineMp4>(slot);
        *slot = combiner;
        return 0;
    });
}

int DIRADERU_InitInputAvisParam(EngineHandleSlot slot, const CombineInputFile* inputs, int32_t count) {
    CCombineMp4* combiner = SlotObject<CCombineMp4>(slot);
    // SetInputs reports a bool, turned here into the exports' convention: true becomes 0, false
    // becomes -1.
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
        // The slot is cleared right after the delete, so a second end call finds no combiner and
        // doesn't free it twice.
        delete combiner;
        *slot = nullptr;
        return 0;
    });
}

int DIRADERU_InitMultiVideoParam(EngineHandleSlot slot, const char* path, const VideoDecodeParam* param,
                                 const CombineGridParam* grid) {
    return zv::GuardExport(kLog, __func__, slot && path && param && grid, -1, [&] {
        auto* combiner = new (std::nothrow) CMultiVideoCombine(path, *param, *grid);
        if (!combiner) return -1;
        delete SlotObject<CMultiVideoCombine>(slot);
        *slot = combiner;  // kept even when the output cannot be opened
        // By now the slot owns the combiner, so a failed open still needs DIRADERU_UnitMultiVideo,
        // or another init on the slot, to free it.
        return combiner->OpenOutput();
    });
}

int DIRADERU_InitDecodeMutex(EngineHandleSlot slot, const CombineInputStream* inputs, int32_t count) {
    CMultiVideoCombine* combiner = SlotObject<CMultiVideoCombine>(slot);
    return zv::GuardExport(kLog, __func__, combiner != nullptr, -1,
                           [&] { return combiner->InitInputs(inputs, count); });
}

int DIRADERU_DecodeMultiVideoFrame(EngineHandleSlot slot, void*, int32_t input, const uint8_t* data,
                                   int32_t size, int32_t frameType, int64_t) {
    CMultiVideoCombine* combiner = SlotObject<CMultiVideoCombine>(slot);
    // The unnamed pointer and 64-bit arguments are ignored; the input index alone tells the
    // combiner which stream the frame belongs to.
    return zv::GuardExport(kLog, __func__, combiner != nullptr, -1,
                           [&] { return combiner->DecodeMultiVideoFrame(input, data, size, frameType); });
}

int DIRADERU_DecodeMultiVideoInputLastFrame(EngineHandleSlot slot, void*, int32_t input, void*) {
    CMultiVideoCombine* combiner = SlotObject<CMultiVideoCombine>(slot);
    return zv::GuardExport(kLog, __func__, combiner != nullptr, -1,
                           [&] { return combiner->DecodeMultiVideoInputLastFrame(input); });
}

int DIRADERU_EncodeToMultiVideo(EngineHandleSlot slot) {
    CMultiVideoCombine* combiner = SlotObject<CMultiVideoCombine>(slot);
    return zv::GuardExport(kLog, __func__, combiner != nullptr, -1,
                           [&] { return combiner->EncodeToMultiVideo(); });
}

int DIRADERU_UnitMultiVideo(EngineHandleSlot slot) {
    CMultiVideoCombine* combiner = SlotObject<CMultiVideoCombine>(slot);
    return zv::GuardExport(kLog, __func__, combiner != nullptr, -1, [&] {
        // The combiner finishes its work while it is still whole; only then is it deleted and the
        // slot cleared. The call returns 0 whatever happened in between.
        combiner->UnitMultiVideo();
        delete combiner;
        *slot = nullptr;
        return 0;
    });
}
