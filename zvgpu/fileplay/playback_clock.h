#pragma once
// The three clocks of a file play (audio, video, external): the media time of the last update, carried on by
// the wall clock at the clock's speed, and tied to the serial of the packet queue it follows.
#include <atomic>
#include <mutex>

namespace zvgpu::fileplay {

// Wall time in seconds on FFmpeg's monotonic clock.
double WallSeconds();

struct PlaybackClock {
    double pts = 0;        // media time at the last update
    double pts_drift = 0;  // pts minus the wall time of the last update
    double last_updated = 0;
    double speed = 1.0;
    int serial = -1;
    int paused = 0;
    const std::atomic<int>* queue_serial = nullptr;  // the serial this clock follows; its own when null
    mutable std::mutex lock;                         // written and read on several threads
};

void init_clock(PlaybackClock* c, const std::atomic<int>* queue_serial);
// NaN when the followed serial moved on; the pts itself while paused.
double get_clock_at(const PlaybackClock* c, double now);
double get_clock(const PlaybackClock* c);
void set_clock_at(PlaybackClock* c, double pts, int serial, double time);
void set_clock(PlaybackClock* c, double pts, int serial);
void set_clock_speed(PlaybackClock* c, double speed);
void set_clock_paused(PlaybackClock* c, int paused);
int clock_serial(const PlaybackClock* c);
double clock_last_updated(const PlaybackClock* c);
double clock_speed(const PlaybackClock* c);
// Jumps c to the slave's value when c is unknown or more than 10 s away from it.
void sync_clock_to_slave(PlaybackClock* c, const PlaybackClock* slave);

}  // namespace zvgpu::fileplay
