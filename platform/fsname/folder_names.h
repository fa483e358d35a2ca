#pragma once
// Fixed file names inside one folder. A recorder's card may hold "INDEX00.bin" where the default name is
// "index00.bin", and a FAT card mounted here lists "LOG.BIN": a name is found exactly first and then,
// ignoring ASCII case, in one listing of the folder, read once and sorted by name.
#include <optional>
#include <string>
#include <vector>

namespace zv::fsname {

class FolderNames {
public:
    // folder: a path with or without the trailing "/".
    explicit FolderNames(std::string folder);

    // The path of the entry named so: the exact name when it exists, else the first entry of the listing
    // whose name equals it ignoring ASCII case; nothing when neither exists.
    std::optional<std::string> Find(const std::string& name);
    // As Find, but the name as given (where a file is to be created) when no entry matches.
    std::string PathOf(const std::string& name);
    // The names in the folder, sorted; empty when it cannot be read.
    const std::vector<std::string>& Listing();
    // The folder with its trailing "/".
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::optional<std::vector<std::string>> listing_;
};

// The folder and a name joined by exactly one "/".
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace zv::fsname
