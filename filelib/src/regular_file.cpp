#include "filelib/src/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zv::krd {

FILE* OpenRegularFile(const char* path, const char* mode) {
    int access = O_RDONLY;
    if (std::strcmp(mode, "rb+") == 0) {
        access = O_RDWR;
    } else if (std::strcmp(mode, "wb") == 0) {
        // As fopen does: a pipe or a device ignores O_TRUNC, and truncating a new file afterwards instead
        // would make the file system flush the whole file when it is closed.
        access = O_WRONLY | O_CREAT | O_TRUNC;
    } else if (std::strcmp(mode, "rb") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    // Without O_NONBLOCK opening a pipe waits for its other end.
    const int fd = ::open(path, access | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    if (fcntl(fd, F_SETFL, 0) != 0) {  // blocking I/O from here on; no other status flag was set
        ::close(fd);
        return nullptr;
    }
    FILE* stream = fdopen(fd, mode);
    if (stream == nullptr) ::close(fd);
    return stream;
}

}  // namespace zv::krd
