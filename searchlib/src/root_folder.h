#pragma once
// One storage root and the names of its index files. Fixed names in the root are found exactly first and
// then ignoring case (FolderNames).
#include <string>

#include "platform/fsname/folder_names.h"
#include "searchlib/src/file_opener.h"

namespace zv::search {

using RootFolder = zv::fsname::FolderNames;

struct IndexNames {
    std::string primary;
    std::string backup;
};

// The index file names: those that "file.bin" in the root gives, when it names both files, else
// "index00.bin" and "index01.bin".
IndexNames ReadIndexNames(RootFolder& root, const FileOpener& open);

}  // namespace zv::search
