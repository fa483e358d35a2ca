// Live video exports: a play window's decoder and renderer behind the caller's handle slot.
#include "platform/debug/export_guard.h"
#include "zvgpu/include/zvgpu.h"
#include "zvgpu/src/resolution_by_sps.h"
#include "zvgpu/src/thread_player_slot.h"
#include "zvgpu/src/zv_play.h"

using zvgpu::CZVPlay;
using zvgpu::SlotPlayer;

namespace {
// A live picture goes from encoded frame to window through one player in the caller's slot.
// Initialisation makes the player or reuses the one there, a window is attached to it, and each
// decode call hands over one frame and may show it. Text, scale, snapshot and redraw requests act
// on the same player. Clean-up ends the sequence, and whether it also destroys the player depends
// on how and on which thread the player was made. Reading a resolution from a frame needs no
// player at all.
constexpr char kLog[] = "zvgpu";
}

int DIRADERU_InitVideoDecoder(EngineHandleSlot slot, const VideoDecodeParam* param, int32_t bConfigAcc) {
    return zv::GuardExport(kLog, __func__, slot && param, -1, [&] {
        CZVPlay* player = SlotPlayer(slot);
        if (!player) {
            // The audio and media exports pass false and get players kept only in the caller's
            // slot. With true, the player is one that DIRADERU_Uninitgpu can destroy on the thread
            // that made it.
            player = zvgpu::MakePlayer(true);
            if (!player) return -1;
            *slot = player;
        }
        // This also runs for a player found in the slot, so a second call sets the new parameters
        // on the same object. A player made here stays in the slot if this fails.
        return player->ZVPLAY_InitVideoParam(*param, bConfigAcc);
    });
}

int DIRADERU_SetShowWnd(EngineHandleSlot slot, void* window, int32_t windowNumber) {
    CZVPlay* player = SlotPlayer(slot);
    return zv::GuardExport(kLog, __func__, player, -1,
                           [&] { return player->SetShowWnd(window, windowNumber); });
}

int DIRADERU_DecodeFrame(EngineHandleSlot slot, const uint8_t* data, uint32_t size, int32_t bKey, void*,
                         int32_t* frameBytes, int32_t* width, int32_t* height, bool show) {
    CZVPlay* player = SlotPlayer(slot);
    return zv::GuardExport(kLog, __func__, player, -1, [&] {
        // The size and byte count come back through the three pointers, while show travels with
        // the frame so that a caller can decode without displaying.
        return player->DecodeOneFrame(data, size, bKey, frameBytes, width, height, show);
    });
}

int DIRADERU_ShowLastFrame(EngineHandleSlot slot) {
    CZVPlay* player = SlotPlayer(slot);
    return zv::GuardExport(kLog, __func__, player, -1, [&] { return player->ShowLastFrame(); });
}

int DIRADERU_SetOSDText(EngineHandleSlot slot, const char* text, int32_t length) {
    CZVPlay* player = SlotPlayer(slot);
    return zv::GuardExport(kLog, __func__, player, -1, [&] { return player->SetOSDText(text, length); });
}

int DIRADERU_SetVideoDisplayScale(EngineHandleSlot slot, int32_t mode) {
    CZVPlay* player = SlotPlayer(slot);
    return zv::GuardExport(kLog, __func__, player, 0, [&] {
        // SetDisplayScale's outcome isn't reported: the caller gets 0 for a missing player too.
        player->SetDisplayScale(mode);
        return 0;
    });
}

int DIRADERU_SavePictureFile(EngineHandleSlot slot, const wchar_t* path, int32_t pictureType) {
    CZVPlay* player = SlotPlayer(slot);
    return zv::GuardExport(kLog, __func__, player, -1,
                           [&] { return player->ZVPLAY_SavePictureFile(path, pictureType); });
}

void DIRADERU_Uninitgpu(EngineHandleSlot slot) {
    CZVPlay* player = SlotPlayer(slot);
    zv::GuardExport(kLog, __func__, player, [&] {
        // Clean-up comes first and runs for any player, so one made by the audio export gives up
        // its resources here though its object lives on.
        player->Cleanup();
        // Only the thread that made the player destroys it; the caller then drops its own copy of the slot.
        zvgpu::DestroyIfThreadPlayer(player);
    });
}

int DIRADERU_SetExitFlag(EngineHandleSlot slot, int32_t) {
    CZVPlay* player = SlotPlayer(slot);
    // The unnamed argument is ignored: passing 0 sets the flag just as 1 does, and it can't be
    // used to clear it.
    return zv::GuardExport(kLog, __func__, player, -1, [&] {
        player->SetExitFlag();
        return 0;
    });
}

int DIRADERU_GetWidthAndHeightByIFrame(int32_t codec, const uint8_t* frame, int32_t length, uint16_t* width,
                                       uint16_t* height) {
    // There is no slot to check, hence the constant true. The fallback is 0 here, not the -1 used
    // by most calls around it.
    return zv::GuardExport(kLog, __func__, true, 0, [&] {
        return zvgpu::ZVPLAY_GetResolutionBySPS(codec, frame, length, width, height);
    });
}

int DIRADERU_iniFilterContext(EngineHandleSlot) {
    return -1;
}
