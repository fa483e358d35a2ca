/*
 * Keeps a second process off a lock file and passes one text at a time between processes through a
 * named POSIX shared memory block. The file lock is an flock that lasts as long as its descriptor
 * stays open. The block does nothing until Create has mapped it; after that Write and Take lock
 * the block's own descriptor around their work. Two counters in the block tell whether a text is
 * waiting, and the stored owner decides who may take it.
 */
#include "player/shell/core/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "player/base/core/log.h"

namespace zv {

// New shared memory is filled with zeros, so both counters are equal and a fresh block holds no
// text. Processes map the same bytes, so all of them must agree on the order and size of these
// fields.
struct SharedMemoryBlock::Layout {
    uint32_t written;  // raised by every write
    uint32_t taken;    // the last write that was taken
    uint32_t length;
    char text[kMaxTextBytes + 1];
    char owner[kMaxOwnerBytes + 1];  // the program folder the text is for
};

// Closing the descriptor releases the lock; the file itself stays on disk.
InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

InstanceLock::Result InstanceLock::Acquire(const std::string& path, std::string* error) {
    // O_CLOEXEC keeps a started program from inheriting the descriptor, and with it the lock.
    // O_NOFOLLOW makes the open fail when the path's last part is a symbolic link.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        if (error) *error = path + ": " + std::strerror(errno);
        return Result::kFailed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept before close, which may change errno.
        const int reason = errno;
        ::close(fd);
        if (reason == EWOULDBLOCK) return Result::kHeldByAnother;
        if (error) *error = path + ": " + std::strerror(reason);
        return Result::kFailed;
    }
    // The former descriptor goes only once the new lock is held, so a failed call leaves it as it
    // was.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return Result::kAcquired;
}

SharedMemoryBlock::SharedMemoryBlock(std::string name) : name_("/" + std::move(name)) {}

SharedMemoryBlock::~SharedMemoryBlock() {
    if (view_) ::munmap(view_, sizeof(Layout));
    if (fd_ >= 0) ::close(fd_);
}

bool SharedMemoryBlock::Create() {
    if (view_) return true;
    const int fd = ::shm_open(name_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    struct stat info {};
    // Only a block smaller than Layout is resized. One that another instance made keeps its
    // content, including a text still waiting.
    if (fd < 0 || ::fstat(fd, &info) != 0 ||
        (info.st_size < static_cast<off_t>(sizeof(Layout)) && ::ftruncate(fd, sizeof(Layout)) != 0)) {
        LogWarnA(ZV_LOG_LOCATION("SharedMemoryBlock::Create"), "Could not create file mapping object (%d).\n",
                 errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    void* view = ::mmap(nullptr, sizeof(Layout), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
        LogWarnA(ZV_LOG_LOCATION("SharedMemoryBlock::Create"), "Could not map view of file (%d).\n", errno);
        ::close(fd);
        return false;
    }
    fd_ = fd;
    view_ = static_cast<Layout*>(view);
    return true;
}

template <class Call>
auto SharedMemoryBlock::Locked(Call&& call) {
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
    auto result = call(*view_);
    ::flock(fd_, LOCK_UN);
    return result;
}

bool SharedMemoryBlock::Write(std::string_view text) {
    if (!view_ || text.size() > kMaxTextBytes || owner_.size() > kMaxOwnerBytes) return false;
    return Locked([this, text](Layout& block) {
        std::memcpy(block.text, text.data(), text.size());
        block.text[text.size()] = '\0';
        block.length = static_cast<uint32_t>(text.size());
        std::memset(block.owner, 0, sizeof block.owner);
        std::memcpy(block.owner, owner_.data(), owner_.size());
        // Makes the counters differ, which marks the text as waiting. A second write before a take
        // replaces the first text.
        ++block.written;
        return true;
    });
}

std::string SharedMemoryBlock::Take() {
    if (!view_) return {};
    return Locked([this](Layout& block) {
        std::string text;
        if (block.written == block.taken ||
            std::string_view(block.owner, strnlen(block.owner, sizeof block.owner)) != owner_)
            return text;
        // A length out of range or a missing terminator gives an empty result, yet the block is
        // still emptied below.
        if (block.length <= kMaxTextBytes && block.text[block.length] == '\0')
            text.assign(block.text, block.length);
        // With written 3 and taken 2 a text waits; setting taken to 3 makes the next Take return
        // nothing.
        block.taken = block.written;
        block.length = 0;
        std::memset(block.text, 0, sizeof block.text);
        return text;
    });
}

void SharedMemoryBlock::Clear() {
    Take();
}

std::string ProgramFolderIdentity(const std::string& folder) {
    struct stat info {};
    // Cut to the limit, because Write refuses a longer owner.
    if (::stat(folder.c_str(), &info) != 0) return folder.substr(0, SharedMemoryBlock::kMaxOwnerBytes);
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

void SharedMemoryBlock::Unlink() {
    ::shm_unlink(name_.c_str());
}

bool IsHandOffPath(std::wstring_view path) {
    return path.find(L".krd") != std::wstring_view::npos || path.find(L".rpo") != std::wstring_view::npos ||
           path.find(L"grec") != std::wstring_view::npos;
}

}  // namespace zv
