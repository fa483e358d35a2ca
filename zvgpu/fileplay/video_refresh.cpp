// Showing pictures on time: the refresh run from the event loop's wait, pause, single step and the status
// line.
#include <algorithm>
#include <cmath>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/time.h>
}

#include "zvgpu/fileplay/player.h"
#include "zvgpu/fileplay/process_state.h"
#include "zvgpu/fileplay/sync_rules.h"
#include "zvgpu/fileplay/video_output.h"

namespace zvgpu::fileplay {
namespace {
constexpr double kAudioViewInterval = 0.02;
// Microseconds, the unit of av_gettime_relative.
constexpr int64_t kStatusInterval = 30000;

void update_video_pts(FilePlayerState* is, double pts, int serial) {
    set_clock(&is->vidclk, pts, serial);
    sync_clock_to_slave(&is->extclk, &is->vidclk);
}

double vp_duration(FilePlayerState* is, const QueuedFrame* vp, const QueuedFrame* nextvp) {
    return picture_duration(vp->serial, vp->pts, vp->duration, nextvp->serial, nextvp->pts,
                            is->max_frame_duration);
}

// A stream that is not open is passed as -1, which keeps it apart from an open stream whose queue
// has run empty (0).
void check_external_clock_speed(FilePlayerState* is) {
    const int video = is->video_stream >= 0 ? is->videoq.nb_packets.load() : -1;
    const int audio = is->audio_stream >= 0 ? is->audioq.nb_packets.load() : -1;
    set_clock_speed(&is->extclk, next_external_clock_speed(clock_speed(&is->extclk), video, audio));
}

void write_status_line(FilePlayerState* is) {
    const int64_t now = av_gettime_relative();
    const int64_t last = Shared().last_status_time;
    // A last time of 0 means that no line was written yet, so the first call always passes.
    if (last && now - last < kStatusInterval) return;
    Shared().last_status_time = now;
    double av_diff = 0;
    const char* label = "   ";
    if (is->audio_st && is->video_st) {
        av_diff = get_clock(&is->audclk) - get_clock(&is->vidclk);
        label = "A-V";
    } else if (is->video_st) {
        av_diff = get_master_clock(is) - get_clock(&is->vidclk);
        label = "M-V";
    } else if (is->audio_st) {
        av_diff = get_master_clock(is) - get_clock(&is->audclk);
        label = "M-A";
    }
    const AVCodecContext* video = is->video_st ? is->viddec.avctx : nullptr;
    // The tests' StatusLine is read from this text, its clock and "fd=" included, so a change of
    // format must be made there too.
    av_log(nullptr, AV_LOG_DEBUG, "%7.2f %s:%7.3f fd=%4d aq=%5dKB vq=%5dKB sq=%5dB f=%lld,%lld   \r",
           get_master_clock(is), label, av_diff, is->frame_drops_early + is->frame_drops_late,
           is->audioq.size / 1024, is->videoq.size / 1024, is->subtitleq.size.load(),
           video ? static_cast<long long>(video->pts_correction_num_faulty_dts) : 0LL,
           video ? static_cast<long long>(video->pts_correction_num_faulty_pts) : 0LL);
}

// One pass over the picture queue: false when nothing more is to be done before the display.
void advance_pictures(FilePlayerState* is, double* remaining_time) {
    // Goes round again only after removing a stale or late picture; an empty queue, a pause, a
    // picture not yet due or one accepted for display ends the loop.
    for (;;) {
        if (frame_queue_nb_remaining(&is->pictq) == 0) return;
        QueuedFrame* lastvp = frame_queue_peek_last(&is->pictq);
        QueuedFrame* vp = frame_queue_peek(&is->pictq);
        if (vp->serial != is->videoq.serial) {
            frame_queue_next(&is->pictq);
            continue;
        }
        if (lastvp->serial != vp->serial) is->frame_timer = WallSeconds();
        // Tested after the serial check, so pictures from before a seek leave the queue even
        // during a pause.
        if (is->paused) return;

        const double last_duration = vp_duration(is, lastvp, vp);
        const double diff = get_clock(&is->vidclk) - get_master_clock(is);
        const double delay = video_delay_for_sync(last_duration, diff, is->max_frame_duration);
        av_log(nullptr, AV_LOG_TRACE, "video: delay=%0.3f A-V=%f\n", delay, -diff);
        const double time = WallSeconds();
        // frame_timer is when the last picture was due. With 10.00 and a delay of 0.04, a call at
        // 10.03 returns and lowers the caller's wait to 0.01 s at most.
        if (time < is->frame_timer + delay) {
            *remaining_time = std::min(is->frame_timer + delay - time, *remaining_time);
            return;
        }
        // Advances by the planned delay, not to the current time, so small lateness does not add
        // up: shown at 10.05 instead of 10.04, the picture still leaves the timer at 10.04. Beyond
        // kSyncThresholdMax the schedule is given up and restarts from now.
        is->frame_timer += delay;
        if (delay > 0 && time - is->frame_timer > kSyncThresholdMax) is->frame_timer = time;

        {
            std::lock_guard lock(is->pictq.mutex);
            if (!std::isnan(vp->pts)) update_video_pts(is, vp->pts, vp->serial);
        }
        // Looks ahead only if another picture is waiting, so the last one queued is not dropped
        // for lateness. A picture whose whole display time has already passed is skipped, except
        // in a single step, which must show one.
        if (frame_queue_nb_remaining(&is->pictq) > 1) {
            QueuedFrame* nextvp = frame_queue_peek_next(&is->pictq);
            const double duration = vp_duration(is, vp, nextvp);
            if (!is->step && time > is->frame_timer + duration) {
                is->frame_drops_late += 1;
                frame_queue_next(&is->pictq);
                continue;
            }
        }
        // Makes vp the last shown picture, the one draw_video_picture fetches with
        // frame_queue_peek_last.
        frame_queue_next(&is->pictq);
        is->force_refresh = 1;
        // step_one_frame resumed the play to get here; with its picture accepted, the play pauses
        // again.
        if (is->step && !is->paused) toggle_play_pause(is);
        return;
    }
}

}  // namespace

// remaining_time is only ever lowered, so the caller sets it to its longest acceptable wait
// beforehand.
void video_refresh(FilePlayerState* is, double* remaining_time) {
    if (!is->paused && master_is_external(is) && is->realtime) check_external_clock_speed(is);

    if (is->show_mode != SHOW_MODE_VIDEO && is->audio_st) {
        const double time = WallSeconds();
        if (is->force_refresh || is->last_vis_time + kAudioViewInterval < time) {
            draw_current_view(is);
            is->last_vis_time = time;
        }
        *remaining_time = std::min(*remaining_time, is->last_vis_time + kAudioViewInterval - time);
    }
    if (is->video_st) advance_pictures(is, remaining_time);
    // Without a picture shown yet, frame_queue_peek_last would have nothing valid to draw.
    if (is->force_refresh && is->show_mode == SHOW_MODE_VIDEO && is->pictq.rindex_shown)
        draw_current_view(is);
    is->force_refresh = 0;
    write_status_line(is);
}

void toggle_play_pause(FilePlayerState* is) {
    if (is->paused) {
        // Moves the schedule on by the time since the video clock was last updated, so the pause
        // does not count as lateness and cause drops. It must come before set_clock below, which
        // updates that clock.
        is->frame_timer += WallSeconds() - clock_last_updated(&is->vidclk);
        if (is->read_pause_return != AVERROR(ENOSYS)) set_clock_paused(&is->vidclk, 0);
        set_clock(&is->vidclk, get_clock(&is->vidclk), clock_serial(&is->vidclk));
    }
    // Set to its own current reading before the paused flag changes, on pausing and resuming
    // alike, so the external clock goes on from the same value.
    set_clock(&is->extclk, get_clock(&is->extclk), clock_serial(&is->extclk));
    const int paused = !is->paused;
    is->paused = paused;
    set_clock_paused(&is->audclk, paused);
    set_clock_paused(&is->vidclk, paused);
    set_clock_paused(&is->extclk, paused);
}

void step_one_frame(FilePlayerState* is) {
    if (is->paused) toggle_play_pause(is);
    is->step = 1;
}

void request_seek(FilePlayerState* is, int64_t pos, bool by_bytes, int stream_index) {
    // A request made while another is pending is dropped, not queued.
    if (is->seek_req) return;
    is->seek_pos = pos;
    is->seek_flags = AVSEEK_FLAG_BACKWARD | (by_bytes ? AVSEEK_FLAG_BYTE : 0);
    is->seek_stream = stream_index;
    // Set after the position, flags and stream, since it announces them as ready.
    is->seek_req = 1;
    is->continue_read_thread.notify_all();
}

}  // namespace zvgpu::fileplay
