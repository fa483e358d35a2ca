#include "zvgpu/src/thread_player_slot.h"

#include <algorithm>
#include <vector>

namespace zvgpu {

namespace {
thread_local std::vector<CZVPlay*> t_threadPlayers;
}

void RememberThreadPlayer(CZVPlay* player) {
    t_threadPlayers.push_back(player);
}

bool ForgetThreadPlayer(CZVPlay* player) {
    auto it = std::find(t_threadPlayers.begin(), t_threadPlayers.end(), player);
    if (it == t_threadPlayers.end()) return false;
    t_threadPlayers.erase(it);
    return true;
}

}  // namespace zvgpu
