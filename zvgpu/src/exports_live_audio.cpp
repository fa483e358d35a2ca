// Live audio exports of a player: until the player's audio side is in place they give their failure values.
#include "zvgpu.h"

int DIRADERU_InitAudioDecoder(EngineHandleSlot, const AudioDecodeParam*) {
    return -1;
}
int DIRADERU_DecordOneAudioFrame(EngineHandleSlot, const uint8_t*, int32_t, uint8_t*, uint32_t*) {
    return 0;
}
int DIRADERU_SetAudioVolume(EngineHandleSlot, int32_t) {
    return -1;
}
int DIRADERU_SetAudioDecordQuit(EngineHandleSlot, int32_t) {
    return 0;
}
void DIRADERU_UnInitAudioDecoder(EngineHandleSlot) {}
int DIRADERU_EnableAudioEqualizer(EngineHandleSlot, bool, const EqualizerPreset*) {
    return -1;
}
int DIRADERU_EnableLowPassFilter(EngineHandleSlot, bool, float) {
    return 0;
}
int DIRADERU_EnableRemoveNoise(EngineHandleSlot, bool, int32_t) {
    return 0;
}
