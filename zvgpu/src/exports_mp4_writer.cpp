// MP4/AVI writer exports: one writer per output file behind the caller's handle slot.
#include <new>

#include "platform/debug/export_guard.h"
#include "zvgpu/include/zvgpu.h"
#include "zvgpu/src/handle_slot.h"
#include "zvgpu/writer/zv_mp4_convert.h"

using zvgpu::CZVMp4Convert;
using zvgpu::SlotObject;

namespace {

// Encoded video and audio frames are written into one output file by a writer that lives in the
// caller's slot from create to close. Create opens the file, the two write calls add frames with
// the caller's timestamps in any mix, and close finishes the file and frees the writer.
constexpr const char* kLog = "zvgpu";

}  // namespace

int DIRADERU_CreateMp4FileInit(EngineHandleSlot slot, const VideoDecodeParam* param, const char* path,
                               uint64_t) {
    // The slot is checked by hand because it is written before the guard is reached.
    if (!slot) return -1;
    CZVMp4Convert* writer = new (std::nothrow) CZVMp4Convert;
    if (!writer) return -1;
    *slot = writer;  // kept whatever the outcome: the caller closes it
    // A null param is refused only after the writer is stored, so even this -1 leaves a writer
    // that must be closed.
    return zv::GuardExport(kLog, __func__, param != nullptr, -1,
                           [&] { return writer->CreateMp4File(path, *param); });
}

int DIRADERU_WriteMp4VideoData(EngineHandleSlot slot, const uint8_t* frame, uint32_t size, uint32_t frameType,
                               uint64_t pts, int32_t) {
    CZVMp4Convert* writer = SlotObject<CZVMp4Convert>(slot);
    return zv::GuardExport(kLog, __func__, writer != nullptr, -1,
                           [&] { return writer->WriteMp4VideoFile(frame, size, frameType, pts); });
}

int DIRADERU_WriteMp4AudioData(EngineHandleSlot slot, const uint8_t* frame, uint32_t length, uint64_t pts,
                               int32_t) {
    CZVMp4Convert* writer = SlotObject<CZVMp4Convert>(slot);
    return zv::GuardExport(kLog, __func__, writer != nullptr, -1,
                           [&] { return writer->WriteMp4AudioFile(frame, length, pts); });
}

int DIRADERU_CloseMp4File(EngineHandleSlot slot) {
    CZVMp4Convert* writer = SlotObject<CZVMp4Convert>(slot);
    return zv::GuardExport(kLog, __func__, writer != nullptr, -1, [&] {
        // The result has to be saved first, as the writer is gone when it is returned.
        const int result = writer->CloseMp4File();
        delete writer;
        // Errors pass through and everything else becomes 0: -2 stays -2, while 3 is returned as
        // 0.
        return result < 0 ? result : 0;
    });
}
