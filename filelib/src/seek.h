#pragma once
// Seeks of a read context. Time seeks: 1 found, 0 none, -1 a segment's tables failed to load.

#include <cstdint>

#include "filelib/include/custommp4_file.h"

namespace zv::krd {

// The key frame at or before a wall-clock second (0 when it lies after the container's end).
int custommp4_seek_to_sys_time(Custommp4File* file, uint32_t seconds);
// The key frame at or before a millisecond offset from the container's start.
int custommp4_seek_to_time_stamp2(Custommp4File* file, uint32_t target);
// The first key frame at or after a millisecond offset.
int custommp4_seek_to_time_stamp(Custommp4File* file, uint32_t target);
// The first frame of type 1 in a following (preceding) segment: 1 moved, 0 none.
int custommp4_seek_to_next_seg(Custommp4File* file);
int custommp4_seek_to_prev_seg(Custommp4File* file);
// The first audio entry of the loaded segment `seg` at or after `time`, or strictly after it when
// strictly_later.
uint32_t FirstAudioFrom(const Custommp4File* file, const MdatSegment* seg, uint32_t time,
                        bool strictly_later);
// Re-targets the context to the container at open_offset of the same file: 1, or -1 when no
// container can be read there (the caller then destroys the context).
int custommp4_seek_offsetposition(Custommp4File* file, uint8_t open_mode, uint32_t open_offset);

}  // namespace zv::krd
