#include "platform/debug/debug_output.h"
#include "searchlib/include/zvsearch.h"
#include "searchlib/src/index_search.h"

// No exception leaves the library: a search that cannot get its memory reports nothing found.

ZVSEARCH_API int ZVFile_SeacrhFile(char** roots, int rootCount, RecSearchParam* param, RecFileInfo* records,
                                   int capacity) {
    try {
        return zv::search::SearchRecords(roots, rootCount, param, records, capacity, zv::search::OpenFile);
    } catch (...) {
        zv::DebugOutput("ZVFile_SeacrhFile Exception\n");
        return 0;
    }
}

ZVSEARCH_API int ZVFile_SearchGetFileCount(char** roots, int rootCount, RecSearchParam* param) {
    try {
        return zv::search::CountRecords(roots, rootCount, param, zv::search::OpenFile);
    } catch (...) {
        zv::DebugOutput("ZVFile_SearchGetFileCount Exception\n");
        return 0;
    }
}
