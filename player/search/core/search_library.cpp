/*
 * Hands out the index search library's exports and one process-wide lock, and holds the search
 * settings as atomics, so a page can change them while a search on another thread reads them.
 */
#include "player/search/core/search_library.h"

#include <atomic>

namespace zv::search {
namespace {

// Bits 0 to 15 are set until a mask is stored, which asks for channels 1 to 16.
std::atomic<uint32_t> g_recordChannelMask{0xFFFF};
std::atomic<uint32_t> g_eventBeforeSeconds{10};
std::atomic<uint32_t> g_eventAfterSeconds{10};

}  // namespace

SearchLibrary IndexSearchLibrary() {
    return {&ZVFile_SeacrhFile, &ZVFile_SearchGetFileCount};
}

std::mutex& SearchLibraryLock() {
    static std::mutex lock;
    return lock;
}

void SetRecordChannelMask(uint32_t mask) {
    g_recordChannelMask.store(mask);
}

uint32_t RecordChannelMask() {
    return g_recordChannelMask.load();
}

void SetEventWindowSeconds(uint32_t before, uint32_t after) {
    g_eventBeforeSeconds.store(before);
    g_eventAfterSeconds.store(after);
}

uint32_t EventBeforeSeconds() {
    return g_eventBeforeSeconds.load();
}

uint32_t EventAfterSeconds() {
    return g_eventAfterSeconds.load();
}

}  // namespace zv::search
