#pragma once
#include "zvsearch.h"

namespace zv::search {

// Stable sort of the records, ascending by start time as an unsigned number, moving whole records.
void SortRecordsByStartTime(RecFileInfo* records, int count);

}  // namespace zv::search
