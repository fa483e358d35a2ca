#pragma once
// A medium that refuses every open for writing, as a write-protected card does.
#include <fcntl.h>
#include <cerrno>
#include <string>

#include "searchlib/src/file_opener.h"

namespace zv::search {

inline int ReadOnlyMedium(const std::string& path, int flags) {
    if ((flags & O_ACCMODE) != O_RDONLY) {
        errno = EROFS;
        return -1;
    }
    return OpenFile(path, flags);
}

}  // namespace zv::search
