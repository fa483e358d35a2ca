#pragma once
// How the library opens files: a replaceable function with the contract of open(2), so that a medium that
// refuses writes can be simulated.
#include <fcntl.h>
#include <functional>
#include <string>

namespace zv::search {

// Returns a descriptor, or -1 with errno set. Files it creates get mode 0644.
using FileOpener = std::function<int(const std::string& path, int flags)>;

int OpenFile(const std::string& path, int flags);

// Flags for reading a file that may be something else: a pipe or device in a copied folder must not block.
inline constexpr int kReadFlags = O_RDONLY | O_NONBLOCK;

// Owns one open descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset();

private:
    int fd_ = -1;
};

// Reads up to size bytes at offset, retrying short reads until the end of the file; returns the bytes read,
// or -1 on a read error.
long ReadAt(int fd, void* buffer, unsigned long size, unsigned long long offset);

}  // namespace zv::search
