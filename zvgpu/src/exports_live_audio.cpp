// Live audio exports: the audio side of the player behind the caller's handle slot.
#include "platform/debug/export_guard.h"
#include "zvgpu/include/zvgpu.h"
#include "zvgpu/src/thread_player_slot.h"
#include "zvgpu/src/zv_play.h"

using zvgpu::CZVPlay;
using zvgpu::SlotPlayer;

namespace {
// Sound for a live player is decoded, adjusted and shut down through the player's Audio() part,
// reached from the caller's slot. Initialisation is the one call that creates a player when the
// slot is empty; the others need one already there. Quit, filter and noise calls return 0 with or
// without a player, as does frame decoding, so their 0 is no proof that anything was done.
constexpr char kLog[] = "zvgpu";
}

int DIRADERU_InitAudioDecoder(EngineHandleSlot slot, const AudioDecodeParam* param) {
    return zv::GuardExport(kLog, __func__, slot && param, -1, [&] {
        // A player that the video exports already put in the slot is reused, so picture and sound
        // share one object.
        CZVPlay* player = SlotPlayer(slot);
        if (!player) {
            // Kept only in the caller's slot: the video clean-up export cleans such a player up but never
            // frees it.
            player = zvgpu::MakePlayer(false);
            // The slot is written only once a player exists. From then on the player stays there
            // even if the decoder fails to initialise, and a retry reuses it.
            if (!player) return -1;
            *slot = player;
        }
        return player->Audio().InitAudioDecoder(param);
    });
}

int DIRADERU_DecordOneAudioFrame(EngineHandleSlot slot, const uint8_t* frame, int32_t length, uint8_t* pcm,
                                 uint32_t* pcmLength) {
    CZVPlay* player = SlotPlayer(slot);
    return zv::GuardExport(kLog, __func__, player, 0, [&] {
        // No result is taken from the decoder here; what the caller learns about the frame comes
        // through pcm and pcmLength.
        player->Audio().DecordOneAudioFrame(frame, length, pcm, pcmLength);
        return 0;
    });
}

int DIRADERU_SetAudioVolume(EngineHandleSlot slot, int32_t volume) {
    CZVPlay* player = SlotPlayer(slot);
    return zv::GuardExport(kLog, __func__, player, -1,
                           [&] { return player->Audio().SetAudioVolume(volume); });
}

int DIRADERU_SetAudioDecordQuit(EngineHandleSlot slot, int32_t quit) {
    CZVPlay* player = SlotPlayer(slot);
    return zv::GuardExport(kLog, __func__, player, 0, [&] {
        player->Audio().SetAudioDecordQuit(quit);
        return 0;
    });
}

void DIRADERU_UnInitAudioDecoder(EngineHandleSlot slot) {
    CZVPlay* player = SlotPlayer(slot);
    // This form of the guard takes no fallback value, as the export returns nothing.
    zv::GuardExport(kLog, __func__, player, [&] {
        // The decoder is shut down before the queued sound is dropped. The player itself stays in
        // the slot, so DIRADERU_InitAudioDecoder can be called on it again.
        player->Audio().UnInitAudioDecoder();
        player->Audio().DropQueuedSound();
    });
}

int DIRADERU_EnableAudioEqualizer(EngineHandleSlot slot, bool enable, const EqualizerPreset* preset) {
    CZVPlay* player = SlotPlayer(slot);
    // The equalizer's own result is passed on, unlike those of the two filters below, which report
    // a fixed 0.
    return zv::GuardExport(kLog, __func__, player, -1,
                           [&] { return player->Audio().EnableAudioEqualizer(enable, preset); });
}

int DIRADERU_EnableLowPassFilter(EngineHandleSlot slot, bool enable, float cutoff) {
    CZVPlay* player = SlotPlayer(slot);
    return zv::GuardExport(kLog, __func__, player, 0, [&] {
        player->Audio().EnableLowPassFilter(enable, cutoff);
        return 0;
    });
}

int DIRADERU_EnableRemoveNoise(EngineHandleSlot slot, bool enable, int32_t type) {
    CZVPlay* player = SlotPlayer(slot);
    return zv::GuardExport(kLog, __func__, player, 0, [&] {
        player->Audio().EnableRemoveNoise(enable, type);
        return 0;
    });
}
