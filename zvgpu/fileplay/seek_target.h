#pragma once
// Where a host's seek request goes in the input.
#include <cstdint>

extern "C" {
#include <libavutil/rational.h>
}

namespace zvgpu::fileplay {

// Thousandths of the input's bytes: 250 is a quarter of the file.
int64_t SeekBytePosition(uint32_t target, int64_t file_size);
// Whole seconds from the start of the media in the stream's time base, the media's start time (in
// microseconds, AV_NOPTS_VALUE when unknown) added.
int64_t SeekTimePosition(uint32_t seconds, AVRational time_base, int64_t start_time);

}  // namespace zvgpu::fileplay
