#pragma once
// Readers by global frame number, the attach-head reader and the single-stream readers.

#include <cstdint>

#include "custommp4_file.h"

namespace zv::krd {

// Frame number global_video_number (global_audio_number) over the whole container: bytes read,
// 0 after the last frame, -1 when it cannot be read. duration is the time to the next frame.
int custommp4_read_video_by_number(Custommp4File* file, uint8_t* buffer, int* framestarttime, int* duration,
                                   char* bkey);
int custommp4_read_audio_by_number(Custommp4File* file, uint8_t* buffer, int* framestarttime, int* duration);
// The next attach entry's head (length, then time): 1, 0 none left, -1 a table failed to load.
int custommp4_read_one_attach_frame(Custommp4File* file, uint64_t* entry_head, int follow_segments);
// The next frame of one stream alone: bytes, 0 at the end or when longer than max_bytes, -1 on a load
// failure.
int custommp4_read_one_video_frame2(Custommp4File* file, uint8_t* buffer, uint32_t max_bytes, uint64_t* pts,
                                    char* bkey);
int custommp4_read_one_audio_frame2(Custommp4File* file, uint8_t* buffer, uint32_t max_bytes,
                                    int* framestarttime);

}  // namespace zv::krd
