#pragma once
// The search and the count over a list of roots, behind the two exports.
#include "file_opener.h"
#include "zvsearch.h"

namespace zv::search {

int SearchRecords(char** roots, int rootCount, RecSearchParam* param, RecFileInfo* records, int capacity,
                  const FileOpener& open);

int CountRecords(char** roots, int rootCount, RecSearchParam* param, const FileOpener& open);

}  // namespace zv::search
