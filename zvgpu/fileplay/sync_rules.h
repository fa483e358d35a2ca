#pragma once
// The timing decisions of a file play, as plain functions of the clock values they compare.

namespace zvgpu::fileplay {

constexpr double kSyncThresholdMin = 0.04;
constexpr double kSyncThresholdMax = 0.1;
constexpr double kFrameDupThreshold = 0.1;  // pictures longer than this are extended, not doubled
constexpr double kNoSyncThreshold = 10.0;

// How long the current picture stays, given its nominal delay and diff = video clock - master clock.
double video_delay_for_sync(double delay, double diff, double max_frame_duration);

// The time from one picture to the next: 0 across serials; the first picture's own duration when the
// difference of their times is unknown, not above 0 or beyond max_frame_duration.
double picture_duration(int serial_a, double pts_a, double duration_a, int serial_b, double pts_b,
                        double max_frame_duration);

// Whether a decoded picture is queued (true) or dropped early: diff = picture time - master clock.
bool keep_decoded_picture(double diff, bool serial_matches_video_clock, bool video_queue_empty);

// The external clock's speed step of a real-time input from the queued packet counts (-1 for a stream that
// is not open).
double next_external_clock_speed(double speed, int video_packets, int audio_packets);

}  // namespace zvgpu::fileplay
