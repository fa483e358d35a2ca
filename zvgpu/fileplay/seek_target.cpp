/*
 * Converts a host's seek number into a byte offset or a stream timestamp with integer arithmetic
 * alone, without touching the input.
 */
#include "zvgpu/fileplay/seek_target.h"

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
}

namespace zvgpu::fileplay {

int64_t SeekBytePosition(uint32_t target, int64_t file_size) {
    if (file_size <= 0) return 0;
    // Multiplies in 64 bits before dividing: 250 of 5,000,000,000 bytes gives 1,250,000,000.
    return static_cast<int64_t>(static_cast<uint64_t>(target) * static_cast<uint64_t>(file_size) / 1000);
}

int64_t SeekTimePosition(uint32_t seconds, AVRational time_base, int64_t start_time) {
    int64_t target = av_rescale_rnd(seconds, time_base.den, time_base.num, AV_ROUND_NEAR_INF);
    if (start_time != AV_NOPTS_VALUE) target += av_rescale_q(start_time, AV_TIME_BASE_Q, time_base);
    return target;
}

}  // namespace zvgpu::fileplay
