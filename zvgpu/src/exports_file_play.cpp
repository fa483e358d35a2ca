// Embedded media-file player exports: the play call and the control requests on the holder in the caller's
// handle slot.
#include "platform/debug/export_guard.h"
#include "zvgpu/fileplay/file_player.h"
#include "zvgpu/include/zvgpu.h"
#include "zvgpu/src/foreign_window.h"
#include "zvgpu/src/library_init.h"
#include "zvgpu/src/renderer_choice.h"
#include "zvgpu/src/window_events.h"

using zvgpu::fileplay::CFFPlayCommonFile;

namespace {
// Playing a file puts a holder in the caller's slot, and the later requests reach the player
// through it. Seek, pause, frame step and volume go through WithHolder, which keeps the holder
// alive for the length of one request. Stop takes the holder out of the slot instead of borrowing
// it. Only play and volume pass a real result back; the other requests return -1 whatever
// happened.
constexpr const char* kLog = "zvgpu";

// The entries are matched to the hooks by position, so their order has to follow EngineHooks.
// Through them the file player gets its library start-up, windows, window events and renderer.
const zvgpu::fileplay::EngineHooks kEngine{zvgpu::InitLibrariesOnce, zvgpu::CreatePlayerWindow,
                                           zvgpu::DestroyPlayerWindow, zvgpu::HandOverWindowEvents,
                                           zvgpu::CreateChosenRenderer};

// The request on the slot's holder, held meanwhile: a stop on another thread can't free it under the request.
// -1 for an empty slot.
template <class Request>
int WithHolder(EngineHandleSlot slot, Request request) {
    CFFPlayCommonFile* holder = CFFPlayCommonFile::HoldFromSlot(slot);
    if (!holder) return -1;
    // The destructor gives the hold back on every way out of the function, an exception from the
    // request included.
    struct Hold {
        CFFPlayCommonFile* holder;
        ~Hold() { holder->Release(); }
    } hold{holder};
    // The result is computed before hold is destroyed, so the holder is released only after the
    // request has finished with it.
    return request(*holder);
}
}  // namespace

int CommonFilePlay_PlayMediaFile(EngineHandleSlot slot, const char* path, void* window,
                                 PlayerEventCallback callback, void* user) {
    return zv::GuardExport(kLog, __func__, slot != nullptr, -1, [&] {
        return CFFPlayCommonFile::PlayMediaFile(kEngine, slot, path, window, callback, user);
    });
}

int CommonFilePlay_StopPlayMediaFile(EngineHandleSlot slot) {
    return zv::GuardExport(kLog, __func__, slot != nullptr, -1, [&] {
        // An empty slot yields null and there is nothing to stop.
        if (CFFPlayCommonFile* holder = CFFPlayCommonFile::TakeFromSlot(slot)) holder->StopPlayMediaFile();
        return -1;
    });
}

int CommonFilePlay_SeekTimeTo(EngineHandleSlot slot, uint64_t seconds) {
    return zv::GuardExport(kLog, __func__, slot != nullptr, -1, [&] {
        // The comma drops whatever SeekTimeTo gives and makes the lambda return the int that
        // WithHolder needs.
        WithHolder(slot, [&](CFFPlayCommonFile& holder) { return holder.SeekTimeTo(seconds), -1; });
        return -1;
    });
}

int CommonFilePlay_PauseMediaFile(EngineHandleSlot slot, int32_t) {
    return zv::GuardExport(kLog, __func__, slot != nullptr, -1, [&] {
        // The unnamed argument is ignored, so a caller can't choose between pausing and resuming
        // through it.
        WithHolder(slot, [](CFFPlayCommonFile& holder) { return holder.PauseMediaFile(), -1; });
        return -1;
    });
}

int CommonFilePlay_FrameStep(EngineHandleSlot slot) {
    return zv::GuardExport(kLog, __func__, slot != nullptr, -1, [&] {
        WithHolder(slot, [](CFFPlayCommonFile& holder) { return holder.FrameStep(), -1; });
        return -1;
    });
}

int DIRADERU_SetCommonAudioVolume(EngineHandleSlot slot, int32_t volume) {
    return zv::GuardExport(kLog, __func__, slot != nullptr, -1, [&] {
        // -1 here can mean an empty slot as well as a result of SetVolume itself.
        return WithHolder(slot, [&](CFFPlayCommonFile& holder) { return holder.SetVolume(volume); });
    });
}
