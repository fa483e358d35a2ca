/*
 * Reads a record file with pread at offsets it keeps itself. Open checks the header and places
 * next_ at the first record; Read delivers the record at next_ and moves past it, fetching the
 * following record's header in the same read. Seeking only moves next_, and the first key frame
 * seek walks the record headers once to build an index. The nextPts_, nextType_ and nextSize_
 * fields describe the record at next_ only while nextValid_ is true, so code that moves next_ must
 * clear or refresh it.
 */
#include "platform/pxn/grec_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace zv::pxn {
namespace {

template <class T>
T Load(const uint8_t* bytes) {
    // The copy allows fields at unaligned addresses; the value is taken in the machine's own byte
    // order.
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Reads exactly size bytes at offset; false on a short read or an error.
bool ReadAt(int fd, uint8_t* to, size_t size, uint64_t offset) {
    while (size > 0) {
        const ssize_t n = pread(fd, to, size, static_cast<off_t>(offset));
        if (n <= 0) return false;
        to += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

}  // namespace

GrecFile::~GrecFile() {
    if (fd_ >= 0) close(fd_);
}

bool GrecFile::Open(const std::string& path) {
    // Without O_NONBLOCK, opening a pipe that has no writer would wait here, before the file type
    // check below can refuse it.
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return false;
    struct stat info {};
    uint8_t bytes[kHeaderSize];
    // The failure returns from here on leave fd_ open; the destructor closes it.
    if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || !ReadAt(fd_, bytes, sizeof bytes, 0))
        return false;
    fileSize_ = static_cast<uint64_t>(info.st_size);
    if (std::memcmp(bytes, "GREC", 4) != 0 || Load<uint16_t>(bytes + 4) != 1 ||
        Load<uint16_t>(bytes + 6) != kHeaderSize) {
        return false;
    }
    header_.startUs = Load<uint64_t>(bytes + 8);
    header_.endUs = Load<uint64_t>(bytes + 16);
    header_.frameRate = bytes[24];
    header_.streamType = bytes[25];
    header_.channels = Load<uint16_t>(bytes + 26);
    header_.sampleRate = Load<uint32_t>(bytes + 28);
    header_.encoding = Load<int32_t>(bytes + 32);
    header_.rateCode = Load<int32_t>(bytes + 36);
    std::memcpy(header_.terminal, bytes + 40, sizeof header_.terminal);
    // A text that fills all 64 bytes loses its last one, so readers can rely on the terminator.
    header_.terminal[sizeof header_.terminal - 1] = '\0';
    if (header_.endUs < header_.startUs) return false;
    SeekBegin();
    return true;
}

// The fields are overwritten even when the header is refused, so they mean nothing unless this
// returns true. The sum is done in 64 bits: in a file of 200 bytes, a record at 128 may carry at
// most 200 - 144 = 56 bytes.
bool GrecFile::ParseRecordHeader(const uint8_t* bytes, uint64_t at) {
    nextPts_ = Load<uint64_t>(bytes);
    nextType_ = bytes[8];
    nextSize_ = Load<uint32_t>(bytes + 12);
    nextValid_ =
        nextType_ <= 3 && nextSize_ <= kMaxPayload && at + kRecordHeaderSize + nextSize_ <= fileSize_;
    return nextValid_;
}

bool GrecFile::Read(GrecRecord& record) {
    if (fd_ < 0) return false;
    if (!nextValid_) {
        uint8_t bytes[kRecordHeaderSize];
        // Needed after an open or a seek, or when the last read brought no usable header. On
        // failure next_ stays put, so at the end of the file each further call fails the same way.
        if (next_ + kRecordHeaderSize > fileSize_ || !ReadAt(fd_, bytes, sizeof bytes, next_) ||
            !ParseRecordHeader(bytes, next_)) {
            return false;
        }
    }
    // The payload and, when the file goes on, the next record's header in one read.
    const uint64_t payloadAt = next_ + kRecordHeaderSize;
    const uint64_t after = payloadAt + nextSize_;
    // A record at 128 with 100 payload bytes ends at 244, so the next header is fetched along only
    // if the file has at least 260 bytes.
    const size_t withNext = after + kRecordHeaderSize <= fileSize_ ? kRecordHeaderSize : 0;
    // This reuses the buffer, which ends the life of the data pointer given out by the previous
    // read.
    buffer_.resize(static_cast<size_t>(nextSize_) + withNext);
    if (!ReadAt(fd_, buffer_.data(), buffer_.size(), payloadAt)) {
        nextValid_ = false;
        return false;
    }
    record.ptsUs = nextPts_;
    record.type = nextType_;
    record.size = nextSize_;
    record.data = buffer_.data();
    next_ = after;
    nextValid_ = false;
    // A bad header here does not spoil the record being returned: nextValid_ stays false, and the
    // next call reads that header again and fails then.
    if (withNext > 0) ParseRecordHeader(buffer_.data() + nextSize_, after);
    return true;
}

void GrecFile::SeekBegin() {
    next_ = kHeaderSize;
    nextValid_ = false;
}

void GrecFile::FindKeyFrames() {
    // Set before the walk, so a file without key frames is not walked again on each seek.
    keysFound_ = true;
    uint64_t at = kHeaderSize;
    uint8_t bytes[kRecordHeaderSize];
    // The walk stops at the first damaged or cut record; key frames found before it stay usable.
    while (at + kRecordHeaderSize <= fileSize_ && ReadAt(fd_, bytes, sizeof bytes, at) &&
           ParseRecordHeader(bytes, at)) {
        if (nextType_ == 0) keys_.emplace_back(nextPts_, at);
        at += kRecordHeaderSize + nextSize_;
    }
    // The walk has parsed headers from elsewhere into the shared fields, so they no longer
    // describe the record at next_.
    nextValid_ = false;
}

bool GrecFile::SeekKeyFrame(uint64_t timeUs) {
    if (fd_ < 0) return false;
    if (!keysFound_) FindKeyFrames();
    if (keys_.empty()) return false;
    // The last key frame at or before the time, in file order (records are in time order).
    auto key = keys_.begin();
    // With keys at 0, 1, 2 and 3 seconds, a time of 1.5 stops at 2 and keeps 1. If even the first
    // key is later, the loop never runs and the first key stands.
    for (auto it = keys_.begin(); it != keys_.end() && it->first <= timeUs; ++it) key = it;
    next_ = key->second;
    nextValid_ = false;
    return true;
}

}  // namespace zv::pxn
