/*
 * Keeps media time running between updates by storing its offset from the wall clock. Setting a
 * clock records the time, the offset and a serial; reading adds the present wall time, and gives
 * NaN once the followed queue has a newer serial. Each accessor takes the clock's lock itself, so
 * none may be called with it held.
 */
#include "zvgpu/fileplay/playback_clock.h"

#include <cmath>

extern "C" {
#include <libavutil/time.h>
}

namespace zvgpu::fileplay {
namespace {
constexpr double kNoSyncThreshold = 10.0;

int FollowedSerial(const PlaybackClock* c) {
    return c->queue_serial ? c->queue_serial->load() : c->serial;
}
}  // namespace

double WallSeconds() {
    return static_cast<double>(av_gettime_relative()) / 1000000.0;
}

void init_clock(PlaybackClock* c, const std::atomic<int>* queue_serial) {
    {
        std::lock_guard lock(c->lock);
        c->speed = 1.0;
        c->paused = 0;
        c->queue_serial = queue_serial;
    }
    // Outside the block above because set_clock takes the same non-recursive lock. The clock reads
    // NaN until it is first set to a known time.
    set_clock(c, NAN, -1);
}

double get_clock_at(const PlaybackClock* c, double now) {
    std::lock_guard lock(c->lock);
    if (FollowedSerial(c) != c->serial) return NAN;
    if (c->paused) return c->pts;
    // Equals pts plus the elapsed time times the speed. With pts 10 set at wall time 100, the
    // drift is -90; at 105 speed 1 gives 15, and speed 0.9 gives 15 - 5 * 0.1 = 14.5.
    return c->pts_drift + now - (now - c->last_updated) * (1.0 - c->speed);
}

double get_clock(const PlaybackClock* c) {
    return get_clock_at(c, WallSeconds());
}

void set_clock_at(PlaybackClock* c, double pts, int serial, double time) {
    std::lock_guard lock(c->lock);
    c->pts = pts;
    c->last_updated = time;
    c->pts_drift = pts - time;
    c->serial = serial;
}

void set_clock(PlaybackClock* c, double pts, int serial) {
    set_clock_at(c, pts, serial, WallSeconds());
}

void set_clock_speed(PlaybackClock* c, double speed) {
    // Rebases the clock at its present value first, so that the new speed counts only from now on
    // and not back to the last update.
    set_clock(c, get_clock(c), clock_serial(c));
    std::lock_guard lock(c->lock);
    c->speed = speed;
}

// Changes the flag alone. While paused, the clock reads the pts of its last update, not the time
// reached at the pause; after resuming, wall time since that update counts again unless the clock
// is set anew.
void set_clock_paused(PlaybackClock* c, int paused) {
    std::lock_guard lock(c->lock);
    c->paused = paused;
}

int clock_serial(const PlaybackClock* c) {
    std::lock_guard lock(c->lock);
    return c->serial;
}

double clock_last_updated(const PlaybackClock* c) {
    std::lock_guard lock(c->lock);
    return c->last_updated;
}

double clock_speed(const PlaybackClock* c) {
    std::lock_guard lock(c->lock);
    return c->speed;
}

void sync_clock_to_slave(PlaybackClock* c, const PlaybackClock* slave) {
    const double clock = get_clock(c);
    const double slave_clock = get_clock(slave);
    // The NaN tests are explicit because a comparison with NaN is false. A clock at 50 jumps to a
    // slave at 62 but stays put for one at 55.
    if (!std::isnan(slave_clock) && (std::isnan(clock) || std::fabs(clock - slave_clock) > kNoSyncThreshold))
        set_clock(c, slave_clock, clock_serial(slave));
}

}  // namespace zvgpu::fileplay
