/*
 * Collects script calls under a mutex and hands them to the runner in batches. ScriptTimerProc
 * trims, asks whether the page is ready, then takes the whole queue and runs it, holding the lock
 * only around queue access.
 */
#include "player/pages/core/map_script_queue.h"

#include <algorithm>

#include "platform/debug/log.h"

namespace zv::maps {

void MapScriptQueue::QueueScript(MapScript script) {
    std::lock_guard guard(lock_);
    scripts_.push_back(std::move(script));
}

void MapScriptQueue::ClearScriptQueue() {
    std::lock_guard guard(lock_);
    std::erase_if(scripts_, [](const MapScript& s) { return s.kind != MapScriptKind::kSetting; });
}

std::size_t MapScriptQueue::Size() const {
    std::lock_guard guard(lock_);
    return scripts_.size();
}

// The caller must hold lock_.
void MapScriptQueue::TrimLocked() {
    if (scripts_.size() <= kLimit) return;
    const std::size_t before = scripts_.size();
    // With 20 positions, 105 others and 5 settings waiting, all positions go first, leaving 110,
    // then the 10 oldest others.
    std::erase_if(scripts_, [](const MapScript& s) { return s.kind == MapScriptKind::kPosition; });
    for (auto it = scripts_.begin(); scripts_.size() > kLimit && it != scripts_.end();) {
        it = it->kind == MapScriptKind::kOther ? scripts_.erase(it) : it + 1;
    }
    zv::log::Debug("player", "map: %zu of %zu waiting map calls dropped\n", before - scripts_.size(), before);
}

std::size_t MapScriptQueue::ScriptTimerProc(MapScriptRunner& runner) {
    std::deque<MapScript> batch;
    {
        std::lock_guard guard(lock_);
        TrimLocked();
        if (scripts_.empty()) return 0;
    }
    // Called without the lock, so a runner that queues a script cannot deadlock.
    if (!runner.IsBrowserReady()) return 0;
    {
        std::lock_guard guard(lock_);
        batch.swap(scripts_);
    }
    // ClearScriptQueue may have emptied the queue between the two locks.
    if (batch.empty()) return 0;
    runner.ExecuteScript(JoinScripts(batch));
    return batch.size();
}

std::wstring MapScriptQueue::JoinScripts(const std::deque<MapScript>& scripts) {
    std::wstring text;
    for (const MapScript& s : scripts) text += L"try{" + s.text + L"}catch(e){}\n";
    return text;
}

}  // namespace zv::maps
