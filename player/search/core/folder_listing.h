#pragma once
// One reading of a folder: its entries sorted by name, each a folder or a regular file (anything else
// is left out), without asking any file's size.
#include <optional>
#include <string>
#include <vector>

namespace zv::search {

struct FolderEntry {
    std::string name;
    bool folder = false;
};

// Nothing when the folder cannot be read. "." and ".." are left out.
std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder);

// The size of a regular file; 0 for anything else or what cannot be read.
unsigned long long RegularFileSize(const std::string& path);

}  // namespace zv::search
