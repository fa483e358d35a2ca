/*
 * Keeps event names with their time intervals in one table and answers which names cover a given
 * second. The event file search clears the table and then fills it record by record; lookups scan
 * it from the front. Adding, clearing and looking up take the same lock, so they may come from
 * different threads.
 */
#include "player/search/core/event_text_index.h"

#include <mutex>

#include "player/base/core/text_convert.h"

namespace {

struct IndexedEvent {
    uint32_t start;
    uint32_t end;
    std::wstring name;
};

struct EventTextIndex {
    std::mutex lock;
    std::vector<IndexedEvent> events;  // in the order they were added
};

EventTextIndex& Index() {
    static EventTextIndex index;
    return index;
}

}  // namespace

void AddEventTextIndex(const KrdEventRecord& event) {
    if (event.nEnd < event.nStart) return;
    EventTextIndex& index = Index();
    std::lock_guard guard(index.lock);
    index.events.push_back({event.nStart, event.nEnd, event.strName});
}

void ClearEventTextIndex() {
    EventTextIndex& index = Index();
    // The old entries are swapped out and freed after the lock is released, which keeps the locked
    // part short.
    std::vector<IndexedEvent> old;
    {
        std::lock_guard guard(index.lock);
        old.swap(index.events);
    }
}

EventTextList GetEventTextListByTime(uint32_t second) {
    EventTextIndex& index = Index();
    EventTextList names;
    std::lock_guard guard(index.lock);
    for (const IndexedEvent& event : index.events) {
        if (event.start <= second && second <= event.end) names.push_back(event.name);
    }
    return names;
}

size_t GetEventTextByTime(uint32_t second, char* out, size_t outSize) {
    std::wstring joined;
    // The lookup returns its own copies, so joining and converting run without the lock.
    for (const std::wstring& name : GetEventTextListByTime(second)) {
        if (!joined.empty()) joined += L',';
        joined += name;
    }
    return zv::CopyUtf8Bounded(out, outSize, WStringToString(joined));
}
