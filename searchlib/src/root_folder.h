#pragma once
// One storage root and the fixed file names in it. A recorder's card may hold "INDEX00.bin" where the
// default name is "index00.bin", so a name is found exactly first and then, ignoring ASCII case, in one
// listing of the folder sorted by name.
#include <optional>
#include <string>
#include <vector>

#include "searchlib/src/file_opener.h"

namespace zv::search {

class RootFolder {
public:
    explicit RootFolder(std::string root);

    // The path of the file named so in the root: the existing file that matches the name, else the name as
    // given (where a file is created).
    std::string PathOf(const std::string& name);

private:
    std::string root_;
    std::optional<std::vector<std::string>> listing_;
};

struct IndexNames {
    std::string primary;
    std::string backup;
};

// The index file names: those that "file.bin" in the root gives, when it names both files, else
// "index00.bin" and "index01.bin".
IndexNames ReadIndexNames(RootFolder& root, const FileOpener& open);

}  // namespace zv::search
