#pragma once
#include <cstdint>

// The play call's loop: takes this play's own SDL events, refreshes the picture while it waits, and handles
// keys, window changes, drops, seeks and quits until the play ends.

namespace zvgpu::fileplay {

struct FilePlayerState;

void event_loop(FilePlayerState* cur_stream);
// Takes and drops whatever of a play's own events is left in SDL's queue (its window's, and the player's
// requests).
void discard_own_events(uint32_t window_id);

}  // namespace zvgpu::fileplay
