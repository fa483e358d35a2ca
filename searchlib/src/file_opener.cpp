/*
 * Opens, owns and reads files through the POSIX calls.
 */
#include "searchlib/src/file_opener.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace zv::search {

int OpenFile(const std::string& path, int flags) {
    // The mode counts only when flags hold O_CREAT; O_CLOEXEC keeps the descriptor out of programs
    // that the process executes.
    return ::open(path.c_str(), flags | O_CLOEXEC, 0644);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    // Without this test, moving an object onto itself would close its descriptor.
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

void UniqueFd::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

long ReadAt(int fd, void* buffer, unsigned long size, unsigned long long offset) {
    auto* out = static_cast<char*>(buffer);
    unsigned long done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        // End of file: the result is then less than size, which callers compare or use as a count.
        if (n == 0) break;
        done += static_cast<unsigned long>(n);
    }
    return static_cast<long>(done);
}

}  // namespace zv::search
