#pragma once
#include <cstdint>

// The play call's loop: takes this play's own SDL events, refreshes the picture while it waits, and handles
// keys, window changes, drops, seeks and quits until the play ends.

namespace zvgpu::fileplay {

struct EngineHooks;
struct FilePlayerState;

void event_loop(FilePlayerState* cur_stream);
// Takes and drops whatever of a play's own events is left in SDL's queue or held back (its window's, and
// the player's requests).
void discard_own_events(const EngineHooks& engine, uint32_t window_id);

}  // namespace zvgpu::fileplay
