#pragma once

namespace zvgpu {

class CZVPlay;

// The players a thread made through the decoder set-up export. Only the thread that made a player destroys
// it; any other thread only cleans it up.
void RememberThreadPlayer(CZVPlay* player);
// True when the calling thread made the player; it is then forgotten and the caller destroys it.
bool ForgetThreadPlayer(CZVPlay* player);

}  // namespace zvgpu
