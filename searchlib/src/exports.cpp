/*
 * Both exports hand their arguments unchanged to the search over the roots, with OpenFile as the
 * way to the disk.
 */
#include "platform/debug/export_guard.h"
#include "searchlib/include/zvsearch.h"
#include "searchlib/src/index_search.h"

// No exception leaves the library: a search that cannot get its memory reports nothing found.

namespace {
constexpr char kLog[] = "searchlib";
}

ZVSEARCH_API int ZVFile_SeacrhFile(char** roots, int rootCount, RecSearchParam* param, RecFileInfo* records,
                                   int capacity) {
    return zv::GuardExport(kLog, __func__, true, 0, [&] {
        return zv::search::SearchRecords(roots, rootCount, param, records, capacity, zv::search::OpenFile);
    });
}

// Runs the same walk without storing records, so no capacity can overflow; a total above INT_MAX
// is cut to INT_MAX.
ZVSEARCH_API int ZVFile_SearchGetFileCount(char** roots, int rootCount, RecSearchParam* param) {
    return zv::GuardExport(kLog, __func__, true, 0, [&] {
        return zv::search::CountRecords(roots, rootCount, param, zv::search::OpenFile);
    });
}
