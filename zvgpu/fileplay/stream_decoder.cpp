/*
 * Runs one codec on its own thread, between a packet queue and the code that takes the frames.
 * decoder_init must come before decoder_start, whose thread body is meant to call
 * decoder_decode_frame; that drains the codec before feeding it and compares serials to skip data
 * from before a seek. decoder_abort joins the thread, and only then may decoder_destroy free the
 * packet and codec context it was using.
 */
#include "zvgpu/fileplay/stream_decoder.h"

#include <pthread.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include "zvgpu/fileplay/frame_queue.h"
#include "zvgpu/fileplay/packet_queue.h"

namespace zvgpu::fileplay {

void NameThisThread(const char* name) {
    pthread_setname_np(pthread_self(), name);
}

int decoder_init(StreamDecoder* d, AVCodecContext* avctx, MediaPacketQueue* queue,
                 std::condition_variable* empty_queue_cond) {
    d->avctx = avctx;
    d->pkt = av_packet_alloc();
    if (!d->pkt) return -12;
    d->queue = queue;
    d->empty_queue_cond = empty_queue_cond;
    d->start_pts = AV_NOPTS_VALUE;
    d->pkt_serial = -1;
    return 0;
}

int decoder_start(StreamDecoder* d, std::function<void()> body, const char* name) {
    packet_queue_start(d->queue);
    try {
        d->thread = std::thread([body = std::move(body), name] {
            NameThisThread(name);
            body();
        });
    } catch (const std::system_error& e) {
        av_log(nullptr, AV_LOG_FATAL, "SDL_CreateThread(): %s\n", e.what());
        return -12;
    }
    return 0;
}

int decoder_decode_frame(StreamDecoder* d, AVFrame* frame) {
    int ret = AVERROR(EAGAIN);
    for (;;) {
        // After a flush the serials differ, so frames still inside the codec are not given out.
        if (d->queue->serial == d->pkt_serial) {
            do {
                if (d->queue->abort_request) return -1;
                ret = avcodec_receive_frame(d->avctx, frame);
                if (ret >= 0 && d->avctx->codec_type == AVMEDIA_TYPE_VIDEO) {
                    frame->pts = frame->best_effort_timestamp;
                } else if (ret >= 0 && d->avctx->codec_type == AVMEDIA_TYPE_AUDIO) {
                    const AVRational tb{1, frame->sample_rate};
                    if (frame->pts != AV_NOPTS_VALUE)
                        frame->pts = av_rescale_q(frame->pts, d->avctx->pkt_timebase, tb);
                    else if (d->next_pts != AV_NOPTS_VALUE)
                        frame->pts = av_rescale_q(d->next_pts, d->next_pts_tb, tb);
                    if (frame->pts != AV_NOPTS_VALUE) {
                        // Predicts the next frame's time in samples, for frames that carry none:
                        // 1024 samples at 48000 lead to 49024.
                        d->next_pts = frame->pts + frame->nb_samples;
                        d->next_pts_tb = tb;
                    }
                }
                if (ret == AVERROR_EOF) {
                    d->finished = d->pkt_serial;
                    // A drained codec takes no more packets until it is flushed.
                    avcodec_flush_buffers(d->avctx);
                    return 0;
                }
                if (ret >= 0) return 1;
            } while (ret != AVERROR(EAGAIN));
        }

        do {
            // Wakes the reader before the get below blocks on the empty queue.
            if (d->queue->nb_packets == 0) d->empty_queue_cond->notify_all();
            if (d->packet_pending) {
                d->packet_pending = 0;
            } else {
                const int old_serial = d->pkt_serial;
                if (packet_queue_get(d->queue, d->pkt, true, &d->pkt_serial) < 0) return -1;
                if (old_serial != d->pkt_serial) {
                    avcodec_flush_buffers(d->avctx);
                    d->finished = 0;
                    // The old prediction belongs to the position before the seek.
                    d->next_pts = d->start_pts;
                    d->next_pts_tb = d->start_pts_tb;
                }
            }
            if (d->queue->serial == d->pkt_serial) break;
            av_packet_unref(d->pkt);
        } while (true);

        if (avcodec_send_packet(d->avctx, d->pkt) == AVERROR(EAGAIN)) {
            av_log(d->avctx, AV_LOG_ERROR,
                   "Receive_frame and send_packet both returned EAGAIN, which is an API violation.\n");
            // Keeps the packet, which is sent again after the next round of receiving.
            d->packet_pending = 1;
        } else {
            av_packet_unref(d->pkt);
        }
    }
}

void decoder_abort(StreamDecoder* d, DecodedFrameQueue* fq) {
    // Both waits, for packets and for frame room, must be released before the join, or it could
    // hang.
    packet_queue_abort(d->queue);
    frame_queue_signal(fq);
    if (d->thread.joinable()) d->thread.join();
    packet_queue_flush(d->queue);
}

void decoder_destroy(StreamDecoder* d) {
    av_packet_free(&d->pkt);
    avcodec_free_context(&d->avctx);
}

}  // namespace zvgpu::fileplay
