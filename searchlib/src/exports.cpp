#include "index_search.h"
#include "zvsearch.h"

ZVSEARCH_API int ZVFile_SeacrhFile(char** roots, int rootCount, RecSearchParam* param, RecFileInfo* records,
                                   int capacity) {
    return zv::search::SearchRecords(roots, rootCount, param, records, capacity, zv::search::OpenFile);
}

ZVSEARCH_API int ZVFile_SearchGetFileCount(char** roots, int rootCount, RecSearchParam* param) {
    return zv::search::CountRecords(roots, rootCount, param, zv::search::OpenFile);
}
