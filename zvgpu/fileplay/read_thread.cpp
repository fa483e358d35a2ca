// "read_thread": opens the input and its streams, tells the host what it holds, and feeds the packet queues,
// running seek requests between reads.
#include <algorithm>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include "zvgpu/fileplay/host_events.h"
#include "zvgpu/fileplay/player.h"
#include "zvgpu/fileplay/process_state.h"

#include <SDL.h>

namespace zvgpu::fileplay {
namespace {
// Bytes, summed over the three packet queues: 15,728,640.
constexpr int kMaxQueueSize = 15 * 1024 * 1024;
constexpr int kMinFrames = 25;

// FFmpeg polls this during blocking input calls, and a non-zero result makes them return early.
// Without it a stalled open or read could outlast abort_request.
int DecodeInterruptCallback(void* opaque) {
    return static_cast<FilePlayerState*>(opaque)->abort_request;
}

bool IsRealtime(const AVFormatContext* s) {
    if (!std::strcmp(s->iformat->name, "rtp") || !std::strcmp(s->iformat->name, "rtsp") ||
        !std::strcmp(s->iformat->name, "sdp"))
        return true;
    return s->pb && s->url && (!std::strncmp(s->url, "rtp:", 4) || !std::strncmp(s->url, "udp:", 4));
}

// A stream that is not open counts as filled, so it never holds back the other one; that test
// comes first because st may then be null. Otherwise it takes at least 26 packets and more than
// one second of data: 90000 ticks at 1/90000 are exactly 1.0 and not yet enough. A total duration
// of 0 leaves the count to decide alone.
bool StreamHasEnoughPackets(const AVStream* st, int stream_id, const MediaPacketQueue* queue) {
    return stream_id < 0 || queue->abort_request || (st->disposition & AV_DISPOSITION_ATTACHED_PIC) ||
           (queue->nb_packets > kMinFrames &&
            (!queue->duration || av_q2d(st->time_base) * static_cast<double>(queue->duration) > 1.0));
}

void WaitForMore(FilePlayerState* is) {
    std::unique_lock lock(is->wait_mutex);
    // The wait has no condition to recheck, so the 10 ms limit bounds the delay when a
    // notification comes before the wait or not at all.
    is->continue_read_thread.wait_for(lock, std::chrono::milliseconds(10));
}

// Runs on the read thread between two reads, so no packet of the old position can be queued after
// the flushes.
void RunPendingSeek(FilePlayerState* is, AVFormatContext* ic) {
    const int64_t seek_target = is->seek_pos;
    const int ret = av_seek_frame(ic, is->seek_stream, seek_target, is->seek_flags);
    if (ret < 0) {
        av_log(nullptr, AV_LOG_ERROR, "%s: error while seeking\n", ic->url);
    } else {
        // Flushing waits for a successful seek; after a failed one the packets already queued play
        // on. Each flush also raises its queue's serial, by which the decoders recognise stale
        // packets.
        if (is->audio_stream >= 0) packet_queue_flush(&is->audioq);
        if (is->subtitle_stream >= 0) packet_queue_flush(&is->subtitleq);
        if (is->video_stream >= 0) packet_queue_flush(&is->videoq);
        if (is->seek_flags & AVSEEK_FLAG_BYTE) {
            // A byte offset says nothing about time, so the clock becomes unknown.
            set_clock(&is->extclk, NAN, 0);
        } else {
            const AVRational tb =
                is->seek_stream >= 0 ? ic->streams[is->seek_stream]->time_base : AV_TIME_BASE_Q;
            // The target is in the chosen stream's time base, or in microseconds without a stream:
            // 145920 at 1/12800 sets the clock to 11.4 s.
            set_clock(&is->extclk, static_cast<double>(seek_target) * av_q2d(tb), 0);
        }
    }
    // Cleared after a failure too, or the loop would retry the same seek on every pass.
    is->seek_req = 0;
    is->queue_attachments_req = 1;
    is->eof = 0;
    // Without a step, a paused play would go on showing the picture from before the seek.
    if (is->paused) step_one_frame(is);
}

void QueueAttachedPicture(FilePlayerState* is, AVPacket* pkt) {
    if (is->video_st && (is->video_st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        // Queues a new reference, because putting a packet moves its content away and the stream's
        // own picture is needed again after the next seek. The null packet behind it makes the
        // decoder give out the single picture without waiting for more input.
        if (av_packet_ref(pkt, &is->video_st->attached_pic) >= 0) {
            packet_queue_put(&is->videoq, pkt);
            packet_queue_put_nullpacket(&is->videoq, pkt, is->video_stream);
        }
    }
    is->queue_attachments_req = 0;
}

// Opens the input and its streams and tells the host. 0, or a negative value.
int OpenInput(FilePlayerState* is, AVFormatContext** ic_out) {
    // Allocated here rather than by avformat_open_input, so that the interrupt callback is already
    // in place while the open blocks.
    AVFormatContext* ic = avformat_alloc_context();
    if (!ic) {
        av_log(nullptr, AV_LOG_FATAL, "Could not allocate context.\n");
        return AVERROR(ENOMEM);
    }
    ic->interrupt_callback.callback = DecodeInterruptCallback;
    ic->interrupt_callback.opaque = is;
    AVDictionary* format_opts = nullptr;
    av_dict_set(&format_opts, "scan_all_pmts", "1", AV_DICT_DONT_OVERWRITE);
    int err = avformat_open_input(&ic, is->filename.c_str(), nullptr, &format_opts);
    av_dict_free(&format_opts);
    // avformat_open_input frees the context itself on failure, so ic_out stays null and the caller
    // has nothing to close.
    if (err < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(err, text, sizeof text);
        av_log(nullptr, AV_LOG_ERROR, "%s: %s\n", is->filename.c_str(), text);
        return -1;
    }
    *ic_out = ic;
    is->ic = ic;
    av_format_inject_global_side_data(ic);
    if (avformat_find_stream_info(ic, nullptr) < 0) {
        av_log(nullptr, AV_LOG_WARNING, "%s: could not find codec parameters\n", is->filename.c_str());
        return -1;
    }
    if (ic->pb) ic->pb->eof_reached = 0;

    // Each input decides for itself: a later file of another format must not seek by bytes.
    is->seek_by_bytes =
        !!(ic->iformat->flags & AVFMT_TS_DISCONT) && std::strcmp("ogg", ic->iformat->name) != 0;
    is->max_frame_duration = (ic->iformat->flags & AVFMT_TS_DISCONT) ? 10.0 : 3600.0;
    is->realtime = IsRealtime(ic);
    av_dump_format(ic, 0, is->filename.c_str(), 0);

    // The demuxer drops packets of a stream for as long as it is marked this way.
    for (unsigned i = 0; i < ic->nb_streams; ++i) ic->streams[i]->discard = AVDISCARD_ALL;
    const int video = av_find_best_stream(ic, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // Passing the video's index prefers audio from the same program; the subtitle search below
    // does the same with the audio, or with the video when there is no audio.
    const int audio = av_find_best_stream(ic, AVMEDIA_TYPE_AUDIO, -1, video, nullptr, 0);
    const int subtitle =
        av_find_best_stream(ic, AVMEDIA_TYPE_SUBTITLE, -1, audio >= 0 ? audio : video, nullptr, 0);

    const AVStream* video_st = video >= 0 ? ic->streams[video] : nullptr;
    if (audio >= 0) open_stream_decoder(is, audio);
    const CommonPlayMediaInfo info =
        MakeMediaInfo(ic, video_st, audio >= 0 ? ic->streams[audio]->codecpar : nullptr);
    int ret = -1;
    if (video >= 0) ret = open_stream_decoder(is, video);
    // A mode chosen beforehand is kept. ret is still -1 when the input has no video, which selects
    // the audio view just as a failed video decoder does.
    if (is->show_mode == SHOW_MODE_NONE) is->show_mode = ret >= 0 ? SHOW_MODE_VIDEO : SHOW_MODE_RDFT;
    if (subtitle >= 0) open_stream_decoder(is, subtitle);

    if (is->video_stream < 0 && is->audio_stream < 0) {
        av_log(nullptr, AV_LOG_FATAL, "Failed to open file '%s' or configure filtergraph\n",
               is->filename.c_str());
        return -1;
    }
    if (is->realtime) {
        // Replaces only the undecided -1; a value already set to 0 or 1 stays.
        int undecided = -1;
        Shared().infinite_buffer.compare_exchange_strong(undecided, 1);
    }
    // Sent last, so the host hears nothing about an input of which neither sound nor picture could
    // be opened.
    SendMediaInfo(is, info);
    return 0;
}

// The end of the input: every open stream gets its end mark once.
void QueueEndOfInput(FilePlayerState* is, AVPacket* pkt) {
    if (is->video_stream >= 0) packet_queue_put_nullpacket(&is->videoq, pkt, is->video_stream);
    if (is->audio_stream >= 0) packet_queue_put_nullpacket(&is->audioq, pkt, is->audio_stream);
    if (is->subtitle_stream >= 0) packet_queue_put_nullpacket(&is->subtitleq, pkt, is->subtitle_stream);
    is->eof = 1;
}

// Returns 0 on abort and on an input error alike, so neither makes read_thread post the quit
// event.
int ReadLoop(FilePlayerState* is, AVFormatContext* ic, AVPacket* pkt) {
    for (;;) {
        if (is->abort_request) return 0;
        // Passes a pause or resume on to the input once per change, which matters for network
        // protocols that can stop sending.
        if (is->paused != is->last_paused) {
            is->last_paused = is->paused;
            if (is->paused)
                is->read_pause_return = av_read_pause(ic);
            else
                av_read_play(ic);
        }
        if (is->paused && (!std::strcmp(ic->iformat->name, "rtsp") ||
                           (ic->pb && !std::strncmp(is->filename.c_str(), "mmsh:", 5)))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // The seek comes first because it requests the attached picture again, and the next line
        // then queues it in the same pass.
        if (is->seek_req) RunPendingSeek(is, ic);
        if (is->queue_attachments_req) QueueAttachedPicture(is, pkt);

        // Stops reading when the queues hold too many bytes together or when both sound and
        // picture have enough; an infinite_buffer of 1 lifts both limits.
        if (Shared().infinite_buffer < 1 &&
            (is->audioq.size + is->videoq.size + is->subtitleq.size > kMaxQueueSize ||
             (StreamHasEnoughPackets(is->audio_st, is->audio_stream, &is->audioq) &&
              StreamHasEnoughPackets(is->video_st, is->video_stream, &is->videoq)))) {
            WaitForMore(is);
            continue;
        }
        // A played-out input keeps its last picture: nothing to do at the end of play.
        const int ret = av_read_frame(ic, pkt);
        if (ret < 0) {
            // The eof flag keeps the end marks from being queued again on every failed read; a
            // seek or a packet that arrives later clears it. Other read errors are retried after
            // the short wait, unless the input itself reports an error.
            if ((ret == AVERROR_EOF || avio_feof(ic->pb)) && !is->eof) QueueEndOfInput(is, pkt);
            if (ic->pb && ic->pb->error) return 0;
            WaitForMore(is);
            continue;
        }
        is->eof = 0;
        if (pkt->stream_index == is->audio_stream) {
            packet_queue_put(&is->audioq, pkt);
        } else if (pkt->stream_index == is->video_stream &&
                   !(is->video_st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            // Attached pictures are left out here because QueueAttachedPicture has already queued
            // them.
            packet_queue_put(&is->videoq, pkt);
        } else {
            av_packet_unref(pkt);
        }
    }
}

void PushQuit(FilePlayerState* is) {
    SDL_Event event{};
    event.type = QuitEventType();
    event.user.data1 = is;
    SDL_PushEvent(&event);
}
}  // namespace

// ret starts at -1, so a failed packet allocation posts the quit event just as a failed open does.
void read_thread(FilePlayerState* is) {
    AVPacket* pkt = av_packet_alloc();
    AVFormatContext* ic = nullptr;
    int ret = -1;
    if (!pkt) {
        av_log(nullptr, AV_LOG_FATAL, "Could not allocate packet.\n");
    } else if ((ret = OpenInput(is, &ic)) == 0) {
        ret = ReadLoop(is, ic, pkt);
    }
    // Once is->ic holds the context, it is not closed here.
    if (ic && !is->ic) avformat_close_input(&ic);
    av_packet_free(&pkt);
    if (ret != 0) PushQuit(is);
}

}  // namespace zvgpu::fileplay
