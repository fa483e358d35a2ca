/*
 * The path is opened first and the file type is judged on the open descriptor, so the check and
 * the reads concern the same file; errno survives the cleanup.
 */
#include "player/base/core/outside_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zv {

int OpenRegularFileForReading(const std::string& path) {
    // O_NONBLOCK makes opening a pipe without a writer return at once; regular files read as
    // usual.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes) {
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes(std::in_place);
    char buffer[16384];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        // Tested before appending, so a file of exactly maxBytes still passes.
        if (n < 0 || bytes->size() + static_cast<size_t>(n) > maxBytes) {
            const int error = n < 0 ? errno : EFBIG;
            bytes.reset();
            errno = error;
            break;
        }
        bytes->append(buffer, static_cast<size_t>(n));
    }
    // close may overwrite errno.
    const int error = errno;
    ::close(fd);
    errno = error;
    return bytes;
}

}  // namespace zv
