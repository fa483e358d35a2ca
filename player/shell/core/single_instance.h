#pragma once
// One running program per program folder: the first instance holds an exclusive lock on the file
// "QAROPlayer.dat"; a later start hands the recording it was asked to open to the first instance through
// the shared block "RARUVEROZOVA" and ends.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zv {

class InstanceLock {
public:
    enum class Result { kAcquired, kHeldByAnother, kFailed };

    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    // Opens (or makes) the file and locks it without waiting. kHeldByAnother only when another process holds
    // the lock; any other failure is kFailed with the reason in *error.
    Result Acquire(const std::string& path, std::string* error);

private:
    int fd_ = -1;
};

// A block of shared memory, shared by every instance, that carries one path from a later instance to the
// first. A write and a take each run under the block's lock; the text is UTF-8 with its length, a
// terminator and a sequence number, so a half-written or stale text is never taken. The block is one for
// the whole machine while the lock is one per program folder: each text carries the folder it is for, and
// only the instance of that folder takes it.
class SharedMemoryBlock {
public:
    static constexpr size_t kMaxTextBytes = 4095;
    static constexpr size_t kMaxOwnerBytes = 63;

    explicit SharedMemoryBlock(std::string name = "RARUVEROZOVA");
    SharedMemoryBlock(const SharedMemoryBlock&) = delete;
    SharedMemoryBlock& operator=(const SharedMemoryBlock&) = delete;
    ~SharedMemoryBlock();

    // Makes the block, or opens it when another instance made it. False (logged) when neither works.
    bool Create();
    // The program folder this instance belongs to (ProgramFolderIdentity): Write marks its text with it,
    // and Take and Clear touch only texts marked with it. Empty until set.
    void SetOwner(std::string owner) { owner_ = std::move(owner); }
    // Puts the text into the block for the first instance. False when the block is missing or the text
    // longer than kMaxTextBytes.
    bool Write(std::string_view text);
    // The text a later instance of the same program folder wrote and nobody took yet, or empty; the block
    // is then cleared. A text for another folder stays for the instance of that folder.
    std::string Take();
    // Drops a text the block holds for this program folder (the first instance does this when it starts).
    void Clear();
    // Removes the block's name from the system (tests).
    void Unlink();

private:
    struct Layout;
    // Runs the call with the block's lock held.
    template <class Call>
    auto Locked(Call&& call);

    std::string name_;
    std::string owner_;
    int fd_ = -1;
    Layout* view_ = nullptr;
};

// What tells a program folder from every other on this machine however it is named: its device and inode
// numbers ("<device>:<inode>"), or the path itself when it can't be looked at. At most kMaxOwnerBytes bytes.
std::string ProgramFolderIdentity(const std::string& folder);

// Whether a later instance hands the path over: it contains ".krd", ".rpo" or "grec" (case-sensitive).
bool IsHandOffPath(std::wstring_view path);

}  // namespace zv
