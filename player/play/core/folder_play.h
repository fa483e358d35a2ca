#pragma once
// Folder play's order file: "FilePlayOrder.csv" in the played folder names which of its files play, in which
// order, and with which warn type.

#include <map>
#include <string>

#include "player/pages/core/file_order_info.h"

// By file name (UTF-8, without folder).
using FileOrderMap = std::map<std::string, FileOrderInfo>;

namespace zv::play {

inline constexpr char kFilePlayOrderName[] = "FilePlayOrder.csv";

// Reads the folder's "FilePlayOrder.csv" (code page 936 text) into out: each line of two or more fields
// ("name,warn type"; further fields ignored) gets the next play id from 1, a header line too; a row naming
// the order file itself is skipped; a name given again keeps the later row; an empty warn type is 0.
// -1 when the file does not exist; 0 otherwise (an empty map when it cannot be read, is no regular file or
// is longer than 16 MiB).
int GetDirectoryFillesPlayOrder(std::wstring folder, FileOrderMap* out);

}  // namespace zv::play
