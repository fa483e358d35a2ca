// Embedded media-file player exports: the play call and the control requests on the holder in the caller's
// handle slot.
#include "platform/debug/export_guard.h"
#include "zvgpu/fileplay/file_player.h"
#include "zvgpu/include/zvgpu.h"
#include "zvgpu/src/foreign_window.h"
#include "zvgpu/src/handle_slot.h"
#include "zvgpu/src/library_init.h"
#include "zvgpu/src/renderer_choice.h"
#include "zvgpu/src/window_events.h"

using zvgpu::SlotObject;
using zvgpu::fileplay::CFFPlayCommonFile;

namespace {
constexpr const char* kLog = "zvgpu";

const zvgpu::fileplay::EngineHooks kEngine{zvgpu::InitLibrariesOnce, zvgpu::CreatePlayerWindow,
                                           zvgpu::DestroyPlayerWindow, zvgpu::HandOverWindowEvents,
                                           zvgpu::CreateChosenRenderer};

CFFPlayCommonFile* Holder(EngineHandleSlot slot) {
    return SlotObject<CFFPlayCommonFile>(slot);
}
}  // namespace

int CommonFilePlay_PlayMediaFile(EngineHandleSlot slot, const char* path, void* window,
                                 PlayerEventCallback callback, void* user) {
    return zv::GuardExport(kLog, __func__, slot != nullptr, -1, [&] {
        return CFFPlayCommonFile::PlayMediaFile(kEngine, slot, path, window, callback, user);
    });
}

int CommonFilePlay_StopPlayMediaFile(EngineHandleSlot slot) {
    return zv::GuardExport(kLog, __func__, Holder(slot) != nullptr, -1, [&] {
        CFFPlayCommonFile* holder = Holder(slot);
        *slot = nullptr;
        holder->StopPlayMediaFile();
        return -1;
    });
}

int CommonFilePlay_SeekTimeTo(EngineHandleSlot slot, uint64_t seconds) {
    return zv::GuardExport(kLog, __func__, Holder(slot) != nullptr, -1, [&] {
        Holder(slot)->SeekTimeTo(seconds);
        return -1;
    });
}

int CommonFilePlay_PauseMediaFile(EngineHandleSlot slot, int32_t) {
    return zv::GuardExport(kLog, __func__, Holder(slot) != nullptr, -1, [&] {
        Holder(slot)->PauseMediaFile();
        return -1;
    });
}

int CommonFilePlay_FrameStep(EngineHandleSlot slot) {
    return zv::GuardExport(kLog, __func__, Holder(slot) != nullptr, -1, [&] {
        Holder(slot)->FrameStep();
        return -1;
    });
}

int DIRADERU_SetCommonAudioVolume(EngineHandleSlot slot, int32_t volume) {
    return zv::GuardExport(kLog, __func__, Holder(slot) != nullptr, -1,
                           [&] { return Holder(slot)->SetVolume(volume); });
}
