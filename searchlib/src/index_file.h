#pragma once
// Verifying a root's index files, repairing a damaged primary from a sound backup, and opening the file
// that a search of the root reads.
#include <cstdint>
#include <string>

#include "searchlib/src/file_opener.h"
#include "searchlib/src/index_format.h"

namespace zv::search {

// The index file of one root that a search reads, with its verified header.
struct IndexContext {
    UniqueFd file;
    IndexHeader header{};
    bool fromBackup = false;  // the primary was unsound and could not be repaired
};

// True when the file is a sound index file, IndexFileLength(header.file_count()) bytes long; header then
// holds what was checked. Prints the reason of a failure to standard output.
bool VerifyIndexFile(int fd, IndexHeader& header);

// Opens the root's index for reading. The primary is read when it is sound, or once it has been rewritten
// from a sound backup and verified again; otherwise a sound backup is read. False when neither file is
// sound or the backup can't be opened.
bool OpenIndex(IndexContext& context, const std::string& root, const FileOpener& open);

}  // namespace zv::search
