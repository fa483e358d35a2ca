// Making, opening, positioned I/O and releasing of a container context.
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "filelib/src/context_lock.h"
#include "filelib/src/custommp4.h"
#include "filelib/src/krd_layout.h"
#include "filelib/src/lib_log.h"
#include "filelib/src/regular_file.h"
#include "filelib/src/writer.h"
#include "platform/text/utf8.h"

namespace zv::krd {
namespace {

// Makes, opens, reads, writes and frees the container context. Both open calls go through Open,
// which takes a zeroed context, records the name and mode, then loads a container or prepares one
// for writing; on failure the context is released whole. Frame I/O works at absolute offsets on
// the stream's descriptor, and reads and writes both move the shared cursor file_pos. A read can
// also fill the read-ahead buffer, which serves later reads and which a write empties. Closing
// finishes a written container first and then destroys the context.
Custommp4File* NewContext() {
    auto* file = static_cast<Custommp4File*>(std::calloc(1, sizeof(Custommp4File)));
    if (file == nullptr) return nullptr;
    file->lock = new (std::nothrow) Custommp4Lock;
    if (file->lock == nullptr) {
        std::free(file);
        return nullptr;
    }
    // Zeroed memory would name segment 0, a valid index, so -1 stands for no segment.
    file->video_table_segment = -1;
    file->audio_table_segment = -1;
    return file;
}

void SetName(Custommp4File* file, const char* path, uint8_t open_mode, uint32_t open_offset) {
    // A path longer than file_name is cut but still terminated. The opening itself uses the
    // caller's full path, so only the stored name is affected.
    std::snprintf(file->file_name, sizeof file->file_name, "%s", path);
    file->open_mode = open_mode;
    file->open_offset = static_cast<int32_t>(open_offset);
    // The cursor starts where the container starts, which need not be byte 0 of the file.
    file->file_pos = open_offset;
}

bool OpenForReading(Custommp4File* file, const char* path) {
    file->stream = OpenRegularFile(path, "rb");
    if (file->stream == nullptr) {
        LibLog("open file failed\n");
        return false;
    }
    return LoadContainer(file);
}

Custommp4File* Open(const char* routine, const char* path, uint8_t open_mode, uint32_t open_offset) {
    LibLog("%s:%d: filename = %s, open_mode = %hhu, open_offset = %u\n", routine, __LINE__, path, open_mode,
           open_offset);
    if (path == nullptr) return nullptr;
    Custommp4File* file = NewContext();
    if (file == nullptr) return nullptr;
    SetName(file, path, open_mode, open_offset);
    // Mode 0 reads; any other value goes to OpenForWriting. SetName has to run first, because
    // loading starts from the recorded offset.
    const bool opened = open_mode == 0 ? OpenForReading(file, path) : OpenForWriting(file, path);
    if (!opened) {
        // A half-built context is fine here: destroy skips a null stream, and freeing null
        // pointers does nothing.
        custommp4_destroy(file);
        return nullptr;
    }
    return file;
}

}  // namespace

// Packs up to four characters with the first in the lowest byte: "H264" gives 0x34363248. A
// shorter text leaves the upper bytes zero.
uint32_t FourCC(const char* text) {
    uint32_t value = 0;
    for (int i = 0; i < 4 && text[i] != '\0'; ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * i);
    return value;
}

Custommp4File* custommp4_open(const char* path, uint8_t open_mode, uint32_t open_offset) {
    return Open("custommp4_open", path, open_mode, open_offset);
}

Custommp4File* custommp4_open2_withKey(const wchar_t* path, uint8_t open_mode, uint32_t open_offset,
                                       const uint8_t* key, int key_length) {
    const std::string narrow = zv::WideToUtf8(path != nullptr ? path : L"");
    Custommp4File* file =
        Open("custommp4_open2_withKey", path ? narrow.c_str() : nullptr, open_mode, open_offset);
    // The key is stored only after Open has returned, so loading the container cannot depend on
    // it.
    if (file == nullptr) return nullptr;
    if (key != nullptr && key_length >= 1 && key_length <= 64) std::memcpy(file->key, key, key_length);
    file->key_length = key_length;
    return file;
}

int custommp4_close(Custommp4File* file) {
    if (file == nullptr) return 1;
    LibLog("%s:%d file->file_name = %s, open_mode = %hhu, open_offset = %ld\n", "custommp4_close", __LINE__,
           file->file_name, file->open_mode, static_cast<long>(file->open_offset));
    // Finishing needs the stream still open, so it comes before destroy. The context is released
    // on the failure path too, so the pointer is dead after either return.
    if (file->open_mode != 0 && FinishContainer(file) < 0) {
        custommp4_destroy(file);
        return -5;
    }
    // A failed last flush of a written container is a failed completion.
    return custommp4_destroy(file);
}

int custommp4_destroy(Custommp4File* file) {
    if (file == nullptr) return 1;
    delete file->lock;
    std::free(file->segment_table);
    std::free(file->video_table);
    std::free(file->audio_table);
    std::free(file->attach_table);
    std::free(file->write_buffer);
    std::free(file->read_ahead);
    int result = 1;
    // fclose flushes what the stream still buffers, so a write error may show up only here. The
    // rest of the context is freed regardless, and the result becomes -1.
    if (file->stream != nullptr && std::fclose(file->stream) != 0) {
        LibLog("custommp4_destroy:fclose error=%d,errno=%d,errstr=%s\n", -1, errno, std::strerror(errno));
        result = -1;
    }
    std::free(file);
    return result;
}

namespace {

// Copies [offset, offset + length) from the read-ahead buffer when it holds all of it.
bool TakeReadAhead(Custommp4File* file, void* buffer, uint32_t offset, uint32_t length) {
    if (file->read_ahead_length == 0 || offset < file->read_ahead_pos) return false;
    const uint32_t from = offset - file->read_ahead_pos;
    // Comparing with what remains after `from` avoids the sum from + length, which could wrap.
    if (from > file->read_ahead_length || length > file->read_ahead_length - from) return false;
    std::memcpy(buffer, file->read_ahead + from, length);
    return true;
}

// One positioned read of `length` bytes into the buffer and `ahead` bytes into the read-ahead
// buffer; returns the bytes placed in the buffer.
size_t ReadWithAhead(Custommp4File* file, void* buffer, uint32_t offset, size_t length, size_t ahead) {
    const int fd = fileno(file->stream);
    const size_t total = length + ahead;
    size_t done = 0;
    // Short reads are resumed. With length 100 and ahead 50, a first read of 120 bytes fills the
    // buffer and 20 bytes of read-ahead; the next round asks only for the last 30, at file offset
    // + 120.
    while (done < total) {
        iovec parts[2];
        int count = 0;
        if (done < length) parts[count++] = iovec{static_cast<uint8_t*>(buffer) + done, length - done};
        const size_t intoAhead = done > length ? done - length : 0;
        if (ahead > intoAhead) parts[count++] = iovec{file->read_ahead + intoAhead, ahead - intoAhead};
        const ssize_t n = preadv(fd, parts, count, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            LibLog("custommp4_read_data:read error=%d,errno=%d,errstr=%s\n", -1, errno, std::strerror(errno));
        // Zero means end of file and a negative count an error; both keep what has already
        // arrived.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // With ahead at 0 the read-ahead buffer was not touched, so its earlier contents stay valid.
    // Otherwise it now starts right after the requested bytes, and a read that stopped short of
    // them leaves it empty.
    if (ahead > 0) {
        file->read_ahead_pos = offset + static_cast<uint32_t>(length);
        file->read_ahead_length = done > length ? static_cast<uint32_t>(done - length) : 0;
    }
    return done < length ? done : length;
}

}  // namespace

// Frame data is moved with positioned reads on the stream's descriptor: no seek per frame, and the
// stream's own position (used by ZV_ReadNeededBuffer) is left alone.
int custommp4_read_data(Custommp4File* file, void* buffer, int length) {
    return ReadFrameData(file, buffer, file->file_pos, length > 0 ? static_cast<uint32_t>(length) : 0, 0);
}

int ReadFrameData(Custommp4File* file, void* buffer, uint32_t offset, uint32_t length, uint32_t ahead) {
    // The cursor moves to the offset even when the read is then refused or empty.
    file->file_pos = offset;
    if (offset >= kPositionLimit) {
        LibLog("custommp4_read_data:file_pos=%ld\n", static_cast<long>(offset));
        return 0;
    }
    if (length == 0) return 0;
    file->file_pos += length;  // the length asked for, whatever the count read
    if (TakeReadAhead(file, buffer, offset, length)) return static_cast<int>(length);
    // Nothing beyond the position limit is read.
    const uint32_t room = kPositionLimit - offset;
    // With 10 bytes of room, a length of 30 and an ahead of 8 become 10 and 0: the requested bytes
    // take the room first.
    const uint32_t wanted = length < room ? length : room;
    if (ahead > room - wanted) ahead = room - wanted;
    if (ahead > 0 && file->read_ahead == nullptr)
        file->read_ahead = static_cast<uint8_t*>(std::malloc(kReadAheadRoom));
    // Read-ahead is optional: if its buffer could not be allocated, or more than it holds is asked
    // for, the frame is read without it.
    if (file->read_ahead == nullptr || ahead > kReadAheadRoom) ahead = 0;
    return static_cast<int>(ReadWithAhead(file, buffer, offset, wanted, ahead));
}

int ReadWholeRecord(Custommp4File* file, void* buffer, uint32_t offset, uint32_t length, uint32_t ahead) {
    const int got = ReadFrameData(file, buffer, offset, length, ahead);
    // An empty record passes this test with 0, so it is not mistaken for a truncated one.
    if (static_cast<uint32_t>(got) == length) return got;
    LibLog("ret len=%d,write length=%u\n", got, length);
    return -1;
}

int custommp4_write_data(Custommp4File* file, const void* data, int length) {
    file->read_ahead_length = 0;  // what was read ahead may be overwritten
    if (file->file_pos > kPositionLimit - 1) {
        LibLog("custommp4_write_data:file_pos=%ld\n", static_cast<long>(file->file_pos));
    }
    if (length <= 0) return 0;
    const int fd = fileno(file->stream);
    size_t put = 0;
    // pwrite may take fewer bytes than offered, so the loop continues after those already written.
    while (put < static_cast<size_t>(length)) {
        const ssize_t n =
            pwrite(fd, static_cast<const uint8_t*>(data) + put, static_cast<size_t>(length) - put,
                   static_cast<off_t>(file->file_pos) + static_cast<off_t>(put));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            LibLog("custommp4_write_data:write error=%d,errno=%d,errstr=%s\n", -1, errno,
                   std::strerror(errno));
            break;
        }
        put += static_cast<size_t>(n);
    }
    // Unlike a read, which advances by the length asked for, a write advances only by the bytes
    // that reached the file.
    file->file_pos += static_cast<uint32_t>(put);
    return static_cast<int>(put);
}

}  // namespace zv::krd
