// Media-file and in-memory media exports: a player reads, decodes and shows the media one packet at a time
// for the caller. These players are the caller's to keep: no thread's list holds them.
#include "platform/debug/export_guard.h"
#include "zvgpu/include/zvgpu.h"
#include "zvgpu/src/thread_player_slot.h"
#include "zvgpu/src/zv_play.h"

using zvgpu::CZVPlay;
using zvgpu::SlotPlayer;

namespace {
// Media is played in steps that the caller drives: open, attach a window, then read a packet and
// decode it in a loop, with seeks in between, and close. One set of calls opens a path, the other
// pulls its bytes through a read callback, and both keep their player in the slot through the same
// helper. Reading reports a media type that the caller hands to the decode call, so the two have
// to alternate. Window and seek calls exist only once and look up the player in the same way.
constexpr char kLog[] = "zvgpu";

// The player already in the slot (its media is released when the new one opens), else a new one stored
// there; null when none could be made.
CZVPlay* MediaPlayer(EngineHandleSlot slot) {
    // Reuse matters for ownership: overwriting a filled slot would lose the caller's only pointer
    // to that player.
    CZVPlay* player = SlotPlayer(slot);
    if (!player) {
        player = zvgpu::MakePlayer(false);
        // On failure the slot keeps its null, so a later init can try again.
        if (player) *slot = player;
    }
    return player;
}
}  // namespace

int VIDEOPLAY_InitMediaFile(EngineHandleSlot slot, const char* path, VideoDecodeParam* param, void*,
                            uint64_t* duration) {
    return zv::GuardExport(kLog, __func__, slot, -1, [&] {
        CZVPlay* player = MediaPlayer(slot);
        // If the open fails, a player made just now still stays in the slot, and the next init
        // opens its media on that one.
        return player ? player->VIDEOPLAY_InitVideoParam(path, param, duration) : -1;
    });
}

int VIDEOPLAY_SetShowWnd(EngineHandleSlot slot, void* window, int32_t windowNumber) {
    CZVPlay* player = SlotPlayer(slot);
    return zv::GuardExport(kLog, __func__, player, -1,
                           [&] { return player->VIDEOPLAY_SetShowWnd(window, windowNumber); });
}

int VIDEOPLAY_ReadOneFrame(EngineHandleSlot slot, int32_t* mediaType, uint64_t* time) {
    CZVPlay* player = SlotPlayer(slot);
    // The type written to mediaType is what VIDEOPLAY_DecodeOneFrame expects next; a caller that
    // skips a packet simply reads again.
    return zv::GuardExport(kLog, __func__, player, -1,
                           [&] { return player->VIDEOPLAY_ReadOneFrame(mediaType, time); });
}

int VIDEOPLAY_DecodeOneFrame(EngineHandleSlot slot, int32_t mediaType) {
    CZVPlay* player = SlotPlayer(slot);
    return zv::GuardExport(kLog, __func__, player, -1,
                           [&] { return player->VIDEOPLAY_DecodeOneFrame(mediaType); });
}

int VIDEOPLAY_SeekTimeTo(EngineHandleSlot slot, uint64_t target) {
    CZVPlay* player = SlotPlayer(slot);
    return zv::GuardExport(kLog, __func__, player, -1, [&] { return player->VIDEOPLAY_SeekTimeTo(target); });
}

int VIDEOPLAY_UnitMediaFile(EngineHandleSlot slot) {
    CZVPlay* player = SlotPlayer(slot);
    // Only the media is let go. The slot is left as it is, so the player can open another file
    // without a new one being made.
    return zv::GuardExport(kLog, __func__, player, -1, [&] { return player->VIDEOPLAY_UninitVideoParam(); });
}

int DIRADERU_MemoryInitMediaFile(EngineHandleSlot slot, MediaReadCallback read, void* opaque,
                                 VideoDecodeParam* param, void*, uint64_t* duration) {
    return zv::GuardExport(kLog, __func__, slot && read, -1, [&] {
        CZVPlay* player = MediaPlayer(slot);
        // The opaque pointer is passed along unchecked and may be null if the callback doesn't
        // need it; the callback itself is required.
        return player ? player->MemoryInitMediaFile(read, opaque, param, duration) : -1;
    });
}

int DIRADERU_MemoryReadOneFrame(EngineHandleSlot slot, int32_t* mediaType, uint64_t* time) {
    CZVPlay* player = SlotPlayer(slot);
    return zv::GuardExport(kLog, __func__, player, -1,
                           [&] { return player->MemoryReadOneFrame(mediaType, time); });
}

int DIRADERU_MemoryDecodeOneFrame(EngineHandleSlot slot, int32_t mediaType) {
    CZVPlay* player = SlotPlayer(slot);
    return zv::GuardExport(kLog, __func__, player, -1,
                           [&] { return player->MemoryDecodeOneFrame(mediaType); });
}

int DIRADERU_MemoryUnitMediaFile(EngineHandleSlot slot) {
    CZVPlay* player = SlotPlayer(slot);
    // Closing is the same for both sources, so this calls the very method that
    // VIDEOPLAY_UnitMediaFile uses.
    return zv::GuardExport(kLog, __func__, player, -1, [&] { return player->VIDEOPLAY_UninitVideoParam(); });
}
