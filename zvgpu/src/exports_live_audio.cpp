// Live audio exports: the audio side of the player behind the caller's handle slot.
#include <new>

#include "zvgpu/include/zvgpu.h"
#include "zvgpu/src/handle_slot.h"
#include "zvgpu/src/zv_play.h"

using zvgpu::CZVPlay;
using zvgpu::SlotObject;

int DIRADERU_InitAudioDecoder(EngineHandleSlot slot, const AudioDecodeParam* param) {
    if (!slot || !param) return -1;
    CZVPlay* player = SlotObject<CZVPlay>(slot);
    if (!player) {
        // Kept only in the caller's slot: the video clean-up export cleans such a player up but never frees
        // it.
        player = new (std::nothrow) CZVPlay;
        if (!player) return -1;
        *slot = player;
    }
    return player->Audio().InitAudioDecoder(param);
}

int DIRADERU_DecordOneAudioFrame(EngineHandleSlot slot, const uint8_t* frame, int32_t length, uint8_t* pcm,
                                 uint32_t* pcmLength) {
    if (CZVPlay* player = SlotObject<CZVPlay>(slot))
        player->Audio().DecordOneAudioFrame(frame, length, pcm, pcmLength);
    return 0;
}

int DIRADERU_SetAudioVolume(EngineHandleSlot slot, int32_t volume) {
    CZVPlay* player = SlotObject<CZVPlay>(slot);
    return player ? player->Audio().SetAudioVolume(volume) : -1;
}

int DIRADERU_SetAudioDecordQuit(EngineHandleSlot slot, int32_t quit) {
    if (CZVPlay* player = SlotObject<CZVPlay>(slot)) player->Audio().SetAudioDecordQuit(quit);
    return 0;
}

void DIRADERU_UnInitAudioDecoder(EngineHandleSlot slot) {
    if (CZVPlay* player = SlotObject<CZVPlay>(slot)) player->Audio().UnInitAudioDecoder();
}

int DIRADERU_EnableAudioEqualizer(EngineHandleSlot slot, bool enable, const EqualizerPreset* preset) {
    CZVPlay* player = SlotObject<CZVPlay>(slot);
    return player ? player->Audio().EnableAudioEqualizer(enable, preset) : -1;
}

int DIRADERU_EnableLowPassFilter(EngineHandleSlot slot, bool enable, float cutoff) {
    if (CZVPlay* player = SlotObject<CZVPlay>(slot)) player->Audio().EnableLowPassFilter(enable, cutoff);
    return 0;
}

int DIRADERU_EnableRemoveNoise(EngineHandleSlot slot, bool enable, int32_t type) {
    if (CZVPlay* player = SlotObject<CZVPlay>(slot)) player->Audio().EnableRemoveNoise(enable, type);
    return 0;
}
