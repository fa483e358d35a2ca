// "video_decoder" and "audio_decoder": decoded pictures and sample frames into their queues.
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "zvgpu/fileplay/host_events.h"
#include "zvgpu/fileplay/player.h"
#include "zvgpu/fileplay/sync_rules.h"

namespace zvgpu::fileplay {
namespace {

// 1 with a picture to queue, 0 for none this time, -1 at the end.
int get_video_frame(FilePlayerState* is, AVFrame* frame) {
    const int got_picture = decoder_decode_frame(&is->viddec, frame);
    if (got_picture <= 0) return got_picture;
    // A picture without a timestamp can't be judged late, so it is kept. A dropped one is
    // unreferenced because the caller decodes into the same frame again.
    if (frame->pts != AV_NOPTS_VALUE && !keep_picture(is, frame)) {
        is->frame_drops_early += 1;
        av_frame_unref(frame);
        return 0;
    }
    return 1;
}

// Fills the next free slot and hands over the picture's buffers without copying them. The
// properties are read before av_frame_move_ref, which resets the source frame, and the push comes
// last so that the reader never sees a half-filled slot.
int queue_picture(FilePlayerState* is, AVFrame* src_frame, double pts, double duration, int64_t pos,
                  int serial) {
    QueuedFrame* vp = frame_queue_peek_writable(&is->pictq);
    if (!vp) return -1;
    vp->sar = src_frame->sample_aspect_ratio;
    vp->uploaded = 0;
    vp->width = src_frame->width;
    vp->height = src_frame->height;
    vp->format = src_frame->format;
    vp->pts = pts;
    vp->duration = duration;
    vp->pos = pos;
    vp->serial = serial;
    av_frame_move_ref(vp->frame, src_frame);
    frame_queue_push(&is->pictq);
    return 0;
}

}  // namespace

double get_master_clock(FilePlayerState* is) {
    return is->audio_st ? get_clock(&is->audclk) : get_clock(&is->extclk);
}

bool master_is_external(const FilePlayerState* is) {
    return !is->audio_st;
}

bool keep_picture(FilePlayerState* is, const AVFrame* frame) {
    const double dpts = av_q2d(is->video_st->time_base) * static_cast<double>(frame->pts);
    // Negative when the picture is behind the master clock: pts 900000 at a time base of 1/90000
    // is 10.0 s, and against a clock at 10.2 s this gives -0.2.
    const double diff = dpts - get_master_clock(is);
    return keep_decoded_picture(diff, is->viddec.pkt_serial == clock_serial(&is->vidclk),
                                is->videoq.nb_packets == 0);
}

void video_thread(FilePlayerState* is) {
    AVFrame* frame = av_frame_alloc();
    if (frame) {
        const AVRational tb = is->video_st->time_base;
        const AVRational frame_rate = av_guess_frame_rate(is->ic.load(), is->video_st, nullptr);
        for (;;) {
            const int ret = get_video_frame(is, frame);
            if (ret < 0) break;
            if (ret == 0) continue;
            // One frame's time is the inverse of the rate, 0.04 s at 25/1; an unknown rate gives 0
            // instead of a division by zero.
            const double duration = frame_rate.num && frame_rate.den ? av_q2d(av_inv_q(frame_rate)) : 0;
            const double pts =
                frame->pts == AV_NOPTS_VALUE ? NAN : static_cast<double>(frame->pts) * av_q2d(tb);
            // The host is told the time on decoding, before the picture is queued and thus ahead
            // of its display.
            SendFrameTime(is, 0, pts);
            if (queue_picture(is, frame, pts, duration, frame->pkt_pos, is->viddec.pkt_serial) < 0) break;
        }
        av_frame_free(&frame);
    }
    // Reached on every way out, including a failed frame allocation, so the host still gets its
    // end notice.
    SendVideoEnd(is);
}

void audio_thread(FilePlayerState* is) {
    AVFrame* frame = av_frame_alloc();
    if (!frame) return;
    for (;;) {
        const int got_frame = decoder_decode_frame(&is->auddec, frame);
        if (got_frame < 0) break;
        if (got_frame == 0) continue;
        // Audio timestamps are taken as counts of samples: at 48000 Hz, pts 96000 is 2 s and a
        // frame of 1024 samples lasts about 21.3 ms.
        const AVRational tb{1, frame->sample_rate};
        QueuedFrame* af = frame_queue_peek_writable(&is->sampq);
        if (!af) break;
        af->pts = frame->pts == AV_NOPTS_VALUE ? NAN : static_cast<double>(frame->pts) * av_q2d(tb);
        af->pos = frame->pkt_pos;
        af->serial = is->auddec.pkt_serial;
        af->duration = av_q2d(AVRational{frame->nb_samples, frame->sample_rate});
        // Moved last, since the move clears the frame whose fields were read above.
        av_frame_move_ref(af->frame, frame);
        frame_queue_push(&is->sampq);
    }
    av_frame_free(&frame);
}

}  // namespace zvgpu::fileplay
