#include "player/search/core/search_library.h"

#include <atomic>

namespace zv::search {
namespace {

std::atomic<uint32_t> g_recordChannelMask{0xFFFF};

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

}  // namespace zv::search
