#pragma once
// Placing the records of one search into the caller's array in order of start time.
#include <cstdint>
#include <vector>

#include "searchlib/include/zvsearch.h"
#include "searchlib/src/index_format.h"

namespace zv::search {

// A segment that the search found, holding what its record takes from it, before the record has its place
// in the caller's array.
struct FoundRecord {
    uint32_t start_time;
    uint32_t end_time;
    uint32_t size;
    uint32_t offset;
    uint16_t fileno;
    uint8_t type;
    uint8_t imageformat;
    uint8_t stream_flag;
    uint8_t ptn_no;
    uint8_t chnno;
    bool fromTable;  // found by the file-table walk, which writes source_kind
    char car_num[kCarNumBytes];
};

// Writes the found records into records[0 .. found.size()), stably sorted ascending by start time as an
// unsigned number: records with equal starts keep the order in which they were found. Each record is written
// once, in its final place, and only in the fields it takes from its segment; every other byte stays as the
// caller left it.
void SortRecordsByStartTime(const std::vector<FoundRecord>& found, RecFileInfo* records);

}  // namespace zv::search
