#pragma once
// The analysis page's walk of a local folder: it counts the recorder-card folders beneath it (a folder
// holding "yom00001.krd" or an index file ending in ".bin").
#include <string>

namespace zv::analysis {

// True when the folder holds "yom00001.krd" (found exactly, then ignoring case) or any entry whose name
// ends in ".bin" ignoring case.
bool IsRecorderCardFolder(const std::string& folder);

// Walks the folder: a recorder-card folder adds one to count (unless its path is 600 characters or
// longer), any other folder is walked in turn and adds one. Links to folders are not followed, so a loop
// of links ends. False when the folder cannot be listed.
bool TraverseFolderToFindDiskBinFile(const std::string& folder, int& count);

// False when the folder does not exist; otherwise walks it and true.
bool SearchAnalysisFolder(const std::string& folder, int& count);

}  // namespace zv::analysis
