#include "zvgpu/src/thread_player_slot.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

#include "zvgpu/src/handle_slot.h"
#include "zvgpu/src/zv_play.h"

namespace zvgpu {

namespace {

struct LivePlayers {
    std::mutex lock;
    std::unordered_set<const CZVPlay*> players;
};

// Never destroyed: threads may still end while the process exits.
LivePlayers& Live() {
    static auto* live = new LivePlayers;
    return *live;
}

void Forget(const CZVPlay* player) {
    std::lock_guard<std::mutex> lock(Live().lock);
    Live().players.erase(player);
}

// The players a thread made; those left when the thread ends are destroyed on it, so their render objects
// go on the thread that made them.
struct ThreadPlayers {
    std::vector<CZVPlay*> players;
    ~ThreadPlayers() {
        for (CZVPlay* player : players) {
            Forget(player);
            delete player;
        }
    }
};
thread_local ThreadPlayers t_threadPlayers;

}  // namespace

CZVPlay* MakePlayer(bool ofThisThread) {
    auto* player = new (std::nothrow) CZVPlay;
    if (!player) return nullptr;
    if (ofThisThread) t_threadPlayers.players.push_back(player);
    std::lock_guard<std::mutex> lock(Live().lock);
    Live().players.insert(player);
    return player;
}

bool DestroyIfThreadPlayer(CZVPlay* player) {
    auto& mine = t_threadPlayers.players;
    auto it = std::find(mine.begin(), mine.end(), player);
    if (it == mine.end()) return false;
    mine.erase(it);
    Forget(player);
    delete player;
    return true;
}

CZVPlay* SlotPlayer(EngineHandleSlot slot) {
    CZVPlay* player = SlotObject<CZVPlay>(slot);
    if (!player) return nullptr;
    std::lock_guard<std::mutex> lock(Live().lock);
    return Live().players.count(player) ? player : nullptr;
}

int LivePlayerCount() {
    std::lock_guard<std::mutex> lock(Live().lock);
    return static_cast<int>(Live().players.size());
}

}  // namespace zvgpu
