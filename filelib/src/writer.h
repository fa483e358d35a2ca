#pragma once
// Writing new containers in the ver 2.1 layout.

#include <cstdint>

#include "filelib/include/custommp4_file.h"

namespace zv::krd {

// Opens the stream for open modes 1 to 3 and writes the initial headers; false on failure.
bool OpenForWriting(Custommp4File* file, const char* path);
// Completes the last segment and the fpot of a write context: 0, or -5 when a write fails.
int FinishContainer(Custommp4File* file);

// Writes the initial header objects and the first segment's header: 0, or -1 on a short write.
int custommp4_write_headers(Custommp4File* file);
// Each writes one header object with its initial values at file_pos: 0, or -1 on a short write.
int custommp4_write_default_fpot(Custommp4File* file);
int custommp4_write_default_video_properties(Custommp4File* file);
int custommp4_write_default_audio_properties(Custommp4File* file);
int custommp4_write_default_mvot(Custommp4File* file);
// Writes the current segment's header from its descriptor.
int custommp4_write_segment_header(Custommp4File* file);
// Sets the start and end second and the channel in the context (written at closing); -1 without a context.
int custommp4_set_times_and_channel(Custommp4File* file, uint32_t second, uint8_t nchn);
// Completes the current segment of a write context when it holds entries, and starts the next one.
int custommp4_flush_current_segment(Custommp4File* file);
int custommp4_new_segment(Custommp4File* file);
int custommp4_set_properties(Custommp4File* file, const VideoStreamPropertiesObject* video,
                             const AudioStreamPropertiesObject* audio, int attach);
int custommp4_write_video_frame(Custommp4File* file, const void* data, uint32_t length,
                                uint32_t framestarttime, uint8_t bkey, uint64_t pts);
int custommp4_write_audio_frame(Custommp4File* file, const void* data, uint32_t length,
                                uint32_t framestarttime);
int custommp4_write_attach_frame(Custommp4File* file, const void* data, uint32_t length,
                                 uint32_t framestarttime);
int custommp4_flush_segment(Custommp4File* file, int last);
// Writes the context's fpot copy at the container's start and restores file_pos; false on a short write.
bool RewriteFpot(Custommp4File* file);

}  // namespace zv::krd
