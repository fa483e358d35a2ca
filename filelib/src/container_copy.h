#pragma once
// Copying a time range of a container into a stream, and whole files.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "filelib/include/custommp4_file.h"

namespace zv::krd {

// What a copy of a container starts from: the source's four header objects, empty index tables of the
// source's table rooms with the writer's capacities, and the first segment's start time.
struct Custommp4CopyState {
    uint32_t video_capacity;
    uint32_t audio_capacity;
    uint32_t attach_capacity;
    std::vector<uint8_t> video_table;
    std::vector<uint8_t> audio_table;
    std::vector<uint8_t> attach_table;
    FilePropertiesObject fpot;
    VideoStreamPropertiesObject video_properties;
    AudioStreamPropertiesObject audio_properties;
    MdatVectorObject mvot;
    uint32_t first_segment_start_ms;
};
// Made from an open context; releasing the state frees its tables.
std::unique_ptr<Custommp4CopyState> custommp4_make_copy_state(Custommp4File* file);

// Writes a new container into `out` holding the records of the source container from the key frame
// at or before start_second (from its first type-5 frame) up to the key frame at or before
// end_second (to the end when that lies after the container). `cancel(argument)` is asked before
// each record; a non-zero answer ends the copy. 0, or -1 when the source cannot be opened.
int custommp4_send_by_time(const char* path, uint32_t open_offset, uint32_t start_second, uint32_t end_second,
                           FILE* out, int (*cancel)(void*), void* argument);
// Copies a file in blocks: 1 done, 0 when the source cannot be opened or the target made.
int custommp4_copy_file(const char* from, const char* to);

}  // namespace zv::krd
