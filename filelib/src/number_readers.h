#pragma once
// Readers by global frame number, the attach-head reader and the single-stream readers.

#include <cstdint>

#include "filelib/include/custommp4_file.h"

namespace zv::krd {

// Frame number global_video_number (global_audio_number) over the whole container: bytes read,
// 0 after the last frame, -1 when it cannot be read. duration is the time to the next frame.
int custommp4_read_video_by_number(Custommp4File* file, uint8_t* buffer, int* framestarttime, int* duration,
                                   char* bkey);
int custommp4_read_audio_by_number(Custommp4File* file, uint8_t* buffer, int* framestarttime, int* duration);
// The next attach entry's head (length, then time): 1, 0 none left, -1 a table failed to load.
int custommp4_read_one_attach_frame(Custommp4File* file, uint64_t* entry_head, int follow_segments);
// The next frame of one stream alone: bytes, 0 at the end or when longer than max_bytes, -1 on a load
// failure or a frame the file does not hold whole.
int custommp4_read_one_video_frame2(Custommp4File* file, uint8_t* buffer, uint32_t max_bytes, uint64_t* pts,
                                    char* bkey);
int custommp4_read_one_audio_frame2(Custommp4File* file, uint8_t* buffer, uint32_t max_bytes,
                                    int* framestarttime);

// Frame n over the whole container, read without moving on (the global number becomes n): its
// length (video) or bytes read (audio); 0 when n is beyond the container, -1 when it cannot be read.
int custommp4_read_video_at(Custommp4File* file, uint32_t n, uint8_t* buffer, int* framestarttime,
                            char* bkey);
int custommp4_read_audio_at(Custommp4File* file, uint32_t n, uint8_t* buffer, int* framestarttime);
// Segment and index of global number n of a stream (0 video, 1 audio, 2 attach): 1, or 0 beyond it.
int custommp4_number_to_place(Custommp4File* file, int stream, uint32_t n, uint32_t* segment,
                              uint32_t* index);
// Under the lock, the segment whose span holds `ms` found by halving the segment table, or 0.
uint32_t custommp4_segment_by_time(Custommp4File* file, uint32_t ms);
// Back to the first segment with all cursors at 0 and its tables loaded.
void custommp4_rewind(Custommp4File* file);
// 1 when the container holds video frames.
int custommp4_has_video(const Custommp4File* file);
// Values the context holds that no export reads: the attach entries of all segments, the audio
// channel count, and the constant fields of the stream properties (time scale, flags, bit count).
uint32_t custommp4_total_attach_frames(const Custommp4File* file);
uint16_t custommp4_audio_channels(const Custommp4File* file);
uint32_t custommp4_audio_scale(const Custommp4File* file);
uint32_t custommp4_video_scale(const Custommp4File* file);
uint32_t custommp4_video_flags(const Custommp4File* file);
uint16_t custommp4_video_bit_count(const Custommp4File* file);
// Where the container ends: the next write position of a write context, else open_offset + fileSize.
uint64_t custommp4_end_position(const Custommp4File* file);

}  // namespace zv::krd
