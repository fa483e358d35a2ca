// Exports of the engine families that are not built yet: each returns its failure value (or, where the
// interface fixes the result for every call, that result) and touches nothing.
#include "zvgpu/include/zvgpu.h"

int VIDEOPLAY_InitMediaFile(EngineHandleSlot, const char*, VideoDecodeParam*, void*, uint64_t*) {
    return -1;
}
int VIDEOPLAY_SetShowWnd(EngineHandleSlot, void*, int32_t) {
    return -1;
}
int VIDEOPLAY_ReadOneFrame(EngineHandleSlot, int32_t*, uint64_t*) {
    return -1;
}
int VIDEOPLAY_DecodeOneFrame(EngineHandleSlot, int32_t) {
    return -1;
}
int VIDEOPLAY_SeekTimeTo(EngineHandleSlot, uint64_t) {
    return -1;
}
int VIDEOPLAY_UnitMediaFile(EngineHandleSlot) {
    return -1;
}
int DIRADERU_MemoryInitMediaFile(EngineHandleSlot, MediaReadCallback, void*, VideoDecodeParam*, void*,
                                 uint64_t*) {
    return -1;
}
int DIRADERU_MemoryReadOneFrame(EngineHandleSlot, int32_t*, uint64_t*) {
    return -1;
}
int DIRADERU_MemoryDecodeOneFrame(EngineHandleSlot, int32_t) {
    return -1;
}
int DIRADERU_MemoryUnitMediaFile(EngineHandleSlot) {
    return -1;
}
