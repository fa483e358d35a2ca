#pragma once
// Reading backwards and stepping between frame types.

#include <cstdint>

#include "filelib/include/custommp4_file.h"

namespace zv::krd {

// The record before the cursors of the current segment (the later of the two streams' entries,
// audio on equal times), going on into earlier segments from their last entries: bytes read,
// 0 at the start of the container, -1 when the record cannot be read.
int custommp4_read_one_media_frame_back(Custommp4File* file, uint8_t* buffer, uint32_t buffer_length,
                                        int* framestarttime, char* bkey, uint64_t* pts, char* bMediaType);
// Moves the video cursor back to the previous frame of type 1: 1, or 0 when there is none.
int custommp4_step_back_key(Custommp4File* file);
// From the cursor, finds the next frame of type 5 (its pts in *pts) and counts the frames up to the
// following type-5 frame that does not directly follow another, leaving the cursor on it; the
// count, the count reached at the container's end, or -1 when no frame of type 5 follows.
int custommp4_skip_to_type5(Custommp4File* file, uint64_t* pts);

}  // namespace zv::krd
