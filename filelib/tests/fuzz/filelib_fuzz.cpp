// Fuzz target: a container made of the input is opened, sought and read to its end by every reader,
// and the input is parsed for a picture size as H.264 and as H.265.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "filelib/include/zv_file_lib.h"
#include "filelib/src/backward_reader.h"
#include "filelib/src/container_copy.h"
#include "filelib/src/custommp4.h"
#include "filelib/src/number_readers.h"
#include "filelib/src/seek.h"
#include "media/picsize/picture_size.h"

namespace {

// Bounds every read loop below, so an input that keeps a reader returning records can't hold up
// the run.
constexpr int kMaxRecords = 20000;

void ReadToEnd(Custommp4File* file, std::vector<uint8_t>& buffer) {
    int time = 0;
    char bkey = 0;
    char kind = 0;
    uint64_t pts = 0;
    for (int i = 0; i < kMaxRecords; ++i) {
        if (zv::krd::custommp4_read_one_media_frame2(
                file, buffer.data(), static_cast<uint32_t>(buffer.size()), &time, &bkey, &pts, &kind) < 1) {
            break;
        }
    }
}

// The readers by number, the attach-head reader and the video-and-audio reader, each to its end.
void ReadEveryOtherWay(Custommp4File* file, std::vector<uint8_t>& buffer) {
    // The by-number and attach readers are not told the buffer's size, so the buffer has to be big
    // enough for whatever they return.
    int time = 0;
    int duration = 0;
    char bkey = 0;
    char kind = 0;
    uint64_t head = 0;
    uint64_t pts = 0;
    for (int i = 0; i < kMaxRecords; ++i)
        if (zv::krd::custommp4_read_video_by_number(file, buffer.data(), &time, &duration, &bkey) < 1) break;
    for (int i = 0; i < kMaxRecords; ++i)
        if (zv::krd::custommp4_read_audio_by_number(file, buffer.data(), &time, &duration) < 1) break;
    for (int i = 0; i < kMaxRecords; ++i)
        if (zv::krd::custommp4_read_one_attach_frame(file, &head, 1) < 1) break;
    // The loops above worked on the same open file, so the last reader is put back to the start
    // before it runs.
    zv::krd::custommp4_rewind(file);
    for (int i = 0; i < kMaxRecords; ++i) {
        if (zv::krd::custommp4_read_one_media_frame(file, buffer.data(), static_cast<uint32_t>(buffer.size()),
                                                    &time, &bkey, &pts, &kind) < 1) {
            break;
        }
    }
}

// From wherever the cursors stand, back to the container's start, then the key-frame steps.
void ReadBackwards(Custommp4File* file, std::vector<uint8_t>& buffer) {
    int time = 0;
    char bkey = 0;
    char kind = 0;
    uint64_t pts = 0;
    for (int i = 0; i < kMaxRecords; ++i) {
        if (zv::krd::custommp4_read_one_media_frame_back(
                file, buffer.data(), static_cast<uint32_t>(buffer.size()), &time, &bkey, &pts, &kind) < 1) {
            break;
        }
    }
    // The largest possible time sends the seek towards the end, which gives the key-frame steps
    // the most ground to cover.
    zv::krd::custommp4_seek_to_time_stamp2(file, UINT32_MAX);
    for (int i = 0; i < kMaxRecords && zv::krd::custommp4_step_back_key(file) == 1; ++i) {
    }
    zv::krd::custommp4_skip_to_type5(file, &pts);
}

// A copy of a time range of the container into a stream that forgets it.
void CopyRange(const std::string& path, uint32_t start, uint32_t end) {
    // Opened once and kept for the life of the process, since this runs for every input. If it
    // can't be opened, the copy is skipped.
    static FILE* const sink = std::fopen("/dev/null", "wb");
    if (sink) zv::krd::custommp4_send_by_time(path.c_str(), 0, start, end, sink, nullptr, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept between runs to avoid allocating it for each input.
    static std::vector<uint8_t> buffer(kZvFrameBufferSize);
    int16_t width = 0;
    int16_t height = 0;
    zv::picsize::GetResolutionByIFrame(data, static_cast<int>(size), 0, &height, &width);
    zv::picsize::GetResolutionByIFrame(data, static_cast<int>(size), 1, &height, &width);

    // An anonymous memory file gives the readers, which open by path, something to open without
    // writing to disk.
    const int fd = memfd_create("krd", 0);
    if (fd < 0) return 0;
    // A short write would test something other than the input, so that run is skipped.
    if (write(fd, data, size) == static_cast<ssize_t>(size)) {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        if (Custommp4File* file = zv::krd::custommp4_open(path.c_str(), 0, 0)) {
            static const uint8_t key[32] = {1, 2, 3};
            std::copy(key, key + 32, file->key);
            // Odd input sizes run with a key and even ones without, so the choice depends only on
            // the input and a run can be repeated.
            file->key_length = size % 2 ? 32 : 0;
            ReadToEnd(file, buffer);
            // The last byte picks the seek target, from 0 to 255 * 40 = 10200. Inputs of eight
            // bytes or fewer use 0.
            const uint32_t target = size > 8 ? data[size - 1] * 40u : 0;
            zv::krd::custommp4_seek_to_time_stamp2(file, target);
            ReadToEnd(file, buffer);
            zv::krd::custommp4_seek_to_time_stamp(file, target);
            zv::krd::custommp4_seek_to_prev_seg(file);
            zv::krd::custommp4_seek_to_next_seg(file);
            // System time counts in seconds, so the target is divided: 10200 becomes start_time +
            // 10.
            zv::krd::custommp4_seek_to_sys_time(file, file->fpot.start_time + target / 1000);
            ReadToEnd(file, buffer);
            ReadEveryOtherWay(file, buffer);
            ReadBackwards(file, buffer);
            // Has to be read before the file is closed. The second-last byte moves the start of
            // the range by 0 to 7.
            const uint32_t from = file->fpot.start_time + (size > 8 ? data[size - 2] % 8 : 0);
            zv::krd::custommp4_close(file);
            // The range is 0 to 102 long, as 10200 / 100 = 102. The copy opens the container again
            // through the path, after the reader's own handle is gone.
            CopyRange(path, from, from + target / 100);
        }
    }
    // The path names this descriptor, so it must stay open until the last use of the path above.
    close(fd);
    return 0;
}
