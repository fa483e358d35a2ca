/*
 * Decides how long pictures stay, which ones are dropped and how fast the external clock runs. The
 * functions keep no state and take no lock; callers pass in the differences and counts they have
 * read.
 */
#include "zvgpu/fileplay/sync_rules.h"

#include <algorithm>
#include <cmath>

namespace zvgpu::fileplay {
namespace {
constexpr double kExternalSpeedMin = 0.900;
constexpr double kExternalSpeedMax = 1.010;
constexpr double kExternalSpeedStep = 0.001;
constexpr int kExternalMinFrames = 2;
constexpr int kExternalMaxFrames = 10;
}  // namespace

double video_delay_for_sync(double delay, double diff, double max_frame_duration) {
    // Tolerates one picture's delay, held between 0.04 and 0.1 s: a delay of 0.2 gives 0.1.
    const double threshold = std::max(kSyncThresholdMin, std::min(kSyncThresholdMax, delay));
    if (!std::isnan(diff) && std::fabs(diff) < max_frame_duration) {
        if (diff <= -threshold)
            delay = std::max(0.0, delay + diff);
        else if (diff >= threshold && delay > kFrameDupThreshold)
            delay = delay + diff;
        else if (diff >= threshold)
            delay = 2 * delay;
    }
    return delay;
}

double picture_duration(int serial_a, double pts_a, double duration_a, int serial_b, double pts_b,
                        double max_frame_duration) {
    if (serial_a != serial_b) return 0.0;
    const double duration = pts_b - pts_a;
    if (std::isnan(duration) || duration <= 0 || duration > max_frame_duration) return duration_a;
    return duration;
}

bool keep_decoded_picture(double diff, bool serial_matches_video_clock, bool video_queue_empty) {
    return !(!std::isnan(diff) && std::fabs(diff) < kNoSyncThreshold && diff < 0 &&
             serial_matches_video_clock && !video_queue_empty);
}

double next_external_clock_speed(double speed, int video_packets, int audio_packets) {
    // One open stream with 0 to 2 packets is enough to slow the clock, while speeding up needs
    // more than 10 in each open stream.
    if ((video_packets >= 0 && video_packets <= kExternalMinFrames) ||
        (audio_packets >= 0 && audio_packets <= kExternalMinFrames))
        return std::max(kExternalSpeedMin, speed - kExternalSpeedStep);
    if ((video_packets < 0 || video_packets > kExternalMaxFrames) &&
        (audio_packets < 0 || audio_packets > kExternalMaxFrames))
        return std::min(kExternalSpeedMax, speed + kExternalSpeedStep);
    // Moves one step towards 1.0, so 0.95 becomes 0.951; the test for 1.0 avoids dividing by zero.
    if (speed != 1.0) return speed + kExternalSpeedStep * (1.0 - speed) / std::fabs(1.0 - speed);
    return speed;
}

}  // namespace zvgpu::fileplay
