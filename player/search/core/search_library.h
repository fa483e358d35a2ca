#pragma once
// How the search reaches the index search library: its two exports behind pointers, so that tests can hand
// in a fake. The library forbids two calls on one root at once, so every count-and-search pair of the
// process runs under one lock.
#include <mutex>

#include "searchlib/include/zvsearch.h"

namespace zv::search {

struct SearchLibrary {
    int (*searchFile)(char** roots, int rootCount, RecSearchParam* param, RecFileInfo* records, int capacity);
    int (*getFileCount)(char** roots, int rootCount, RecSearchParam* param);
};

// The library's own exports.
SearchLibrary IndexSearchLibrary();

// Held around one count and the search that follows it.
std::mutex& SearchLibraryLock();

// The channels asked for (bit n = channel n + 1): the "RecordChn" setting, which the shell keeps here.
void SetRecordChannelMask(uint32_t mask);
uint32_t RecordChannelMask();

// Seconds of recording kept before and after each event in the event search: the "EVENTBEFORETIME" and
// "EVENTAFTERTIME" settings, which the shell keeps here (10 and 10 until it does).
void SetEventWindowSeconds(uint32_t before, uint32_t after);
uint32_t EventBeforeSeconds();
uint32_t EventAfterSeconds();

}  // namespace zv::search
