#pragma once
// The search and the count over a list of roots, behind the two exports.
#include "searchlib/include/zvsearch.h"
#include "searchlib/src/file_opener.h"

namespace zv::search {

int SearchRecords(char** roots, int rootCount, RecSearchParam* param, RecFileInfo* records, int capacity,
                  const FileOpener& open);

int CountRecords(char** roots, int rootCount, RecSearchParam* param, const FileOpener& open);

}  // namespace zv::search
