#pragma once
#include "zvgpu/include/zvgpu.h"

namespace zvgpu {

class CZVPlay;

// The players alive in the process, and the players each thread made through the decoder set-up export.
// Only the thread that made a player destroys it (any other thread only cleans it up), through the video
// clean-up export or, when the thread ends without it, on its way out.

// Makes a player that lives until the process ends or a clean-up destroys it; with `ofThisThread` the
// calling thread owns it and destroys it at the latest when it ends. Null when out of memory.
CZVPlay* MakePlayer(bool ofThisThread);
// True when the calling thread made the player: it is then destroyed and forgotten.
bool DestroyIfThreadPlayer(CZVPlay* player);
// The live player held in the slot; null for a null slot address, an empty slot, or a player that is gone
// (its thread ended).
CZVPlay* SlotPlayer(EngineHandleSlot slot);
// How many players are alive.
int LivePlayerCount();

}  // namespace zvgpu
