// Making and closing a player, and opening and closing its streams' decoders.
#include <SDL.h>

#include <algorithm>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/avfft.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "zvgpu/fileplay/audio_output.h"
#include "zvgpu/fileplay/player.h"
#include "zvgpu/fileplay/process_state.h"

namespace zvgpu::fileplay {
namespace {
// One picture slot holds the shown frame once display has begun, leaving two for pictures decoded
// ahead. The sample queue likewise keeps one of its nine.
constexpr int kVideoPictureQueueSize = 3;
constexpr int kSubPictureQueueSize = 16;
constexpr int kSampleQueueSize = 9;
constexpr int kStartVolume = 100;

// Deletes the player itself, so no thread may still use it: the callers either never got
// "read_thread" started or have joined it. Frame queues that were never set up are accepted too.
void FreePlayer(FilePlayerState* is) {
    frame_queue_destory(&is->pictq);
    frame_queue_destory(&is->sampq);
    frame_queue_destory(&is->subpq);
    packet_queue_destroy(&is->videoq);
    packet_queue_destroy(&is->audioq);
    packet_queue_destroy(&is->subtitleq);
    delete is;
}
}  // namespace

FilePlayerState* open_player_state(const std::string& filename, PlayerEventCallback callback, void* user) {
    auto* is = new (std::nothrow) FilePlayerState;
    if (!is) return nullptr;
    is->filename = filename;
    is->callback = callback;
    is->user = user;
    // Stops at the first queue that fails; FreePlayer copes with the ones not reached. Pictures
    // and samples keep their last frame, subtitles do not.
    if (frame_queue_init(&is->pictq, &is->videoq, kVideoPictureQueueSize, 1) < 0 ||
        frame_queue_init(&is->subpq, &is->subtitleq, kSubPictureQueueSize, 0) < 0 ||
        frame_queue_init(&is->sampq, &is->audioq, kSampleQueueSize, 1) < 0) {
        av_log(nullptr, AV_LOG_FATAL, "Could not allocate frames.\n");
        FreePlayer(is);
        return nullptr;
    }
    // The video and audio clocks follow their packet queues, so a flush makes them unknown until
    // they are set with the new serial. The external clock follows its own serial and never goes
    // stale that way.
    init_clock(&is->vidclk, &is->videoq.serial);
    init_clock(&is->audclk, &is->audioq.serial);
    init_clock(&is->extclk, nullptr);
    is->audio_clock_serial = -1;
    is->audio_volume = OutputVolume(kStartVolume);
    is->muted = 0;
    try {
        // Started last, since the thread works on the player at once and needs its queues, clocks
        // and volume in place. std::thread reports a failed start by throwing, which is turned
        // into a null result here.
        is->read_tid = std::thread([is] {
            NameThisThread("read_thread");
            read_thread(is);
        });
    } catch (const std::system_error& e) {
        av_log(nullptr, AV_LOG_FATAL, "SDL_CreateThread(): %s\n", e.what());
        FreePlayer(is);
        return nullptr;
    }
    return is;
}

// Opens a decoder for one stream and, for sound or video, starts its thread. Until decoder_init
// takes the context, every failing path frees it here. The result is 0 or a negative error, -1 for
// an index outside the input's streams.
int open_stream_decoder(FilePlayerState* is, int stream_index) {
    AVFormatContext* ic = is->ic;
    if (stream_index < 0 || stream_index >= static_cast<int>(ic->nb_streams)) return -1;
    AVStream* st = ic->streams[stream_index];
    AVCodecContext* avctx = avcodec_alloc_context3(nullptr);
    if (!avctx) return AVERROR(ENOMEM);
    int ret = avcodec_parameters_to_context(avctx, st->codecpar);
    if (ret < 0) {
        avcodec_free_context(&avctx);
        return ret;
    }
    // Tells the decoder the unit of the packets' timestamps, which the copied codec parameters do
    // not include.
    avctx->pkt_timebase = st->time_base;
    const AVCodec* codec = avcodec_find_decoder(avctx->codec_id);
    if (!codec) {
        av_log(nullptr, AV_LOG_WARNING, "No decoder could be found for codec %s\n",
               avcodec_get_name(avctx->codec_id));
        avcodec_free_context(&avctx);
        return AVERROR(EINVAL);
    }
    avctx->codec_id = codec->id;
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "threads", "auto", 0);
    ret = avcodec_open2(avctx, codec, &opts);
    if (ret >= 0) {
        // avcodec_open2 removes the options it used from the dictionary. An entry still there was
        // not recognised, and the open then counts as failed even though the codec itself opened.
        if (const AVDictionaryEntry* t = av_dict_get(opts, "", nullptr, AV_DICT_IGNORE_SUFFIX)) {
            av_log(nullptr, AV_LOG_ERROR, "Option %s not found.\n", t->key);
            ret = AVERROR_OPTION_NOT_FOUND;
        }
    }
    av_dict_free(&opts);
    if (ret < 0) {
        avcodec_free_context(&avctx);
        return ret;
    }

    is->eof = 0;
    // Undoes the AVDISCARD_ALL that stream_component_close leaves on a stream, so that the demuxer
    // delivers its packets again when it is reopened.
    st->discard = AVDISCARD_DEFAULT;
    switch (avctx->codec_type) {
        case AVMEDIA_TYPE_AUDIO: {
            AVChannelLayout layout{};
            // A separate copy goes to the output set-up, leaving the decoder's own layout alone.
            // It is released before the result is tested, so both outcomes free it.
            av_channel_layout_copy(&layout, &avctx->ch_layout);
            ret = open_audio_output(is, &layout, layout.nb_channels, avctx->sample_rate, &is->audio_tgt);
            av_channel_layout_uninit(&layout);
            if (ret < 0) {
                avcodec_free_context(&avctx);
                return ret;
            }
            // A result that is not negative is the device's buffer size, not just a success code.
            is->audio_hw_buf_size = ret;
            // The source format starts out equal to the device's. The fields are copied one by one
            // because a channel layout may own memory: the old one is released and the new one
            // copied through FFmpeg's functions, where plain assignment would share the
            // allocation.
            av_channel_layout_uninit(&is->audio_src.ch_layout);
            is->audio_src.freq = is->audio_tgt.freq;
            is->audio_src.fmt = is->audio_tgt.fmt;
            av_channel_layout_copy(&is->audio_src.ch_layout, &is->audio_tgt.ch_layout);
            is->audio_src.frame_size = is->audio_tgt.frame_size;
            is->audio_src.bytes_per_sec = is->audio_tgt.bytes_per_sec;
            is->audio_buf_size = 0;
            is->audio_buf_index = 0;
            is->audio_stream = stream_index;
            is->audio_st = st;
            if ((ret = decoder_init(&is->auddec, avctx, &is->audioq, &is->continue_read_thread)) < 0)
                return ret;
            // For inputs that lack one of these generic seek methods and have no seek function of
            // their own, the decoder is given the stream's start time as its starting timestamp,
            // with the time base needed to read it.
            if ((ic->iformat->flags & (AVFMT_NOBINSEARCH | AVFMT_NOGENSEARCH | AVFMT_NO_BYTE_SEEK)) &&
                !ic->iformat->read_seek) {
                is->auddec.start_pts = st->start_time;
                is->auddec.start_pts_tb = st->time_base;
            }
            if ((ret = decoder_start(
                     &is->auddec, [is] { audio_thread(is); }, "audio_decoder")) < 0)
                return ret;
            // Unpauses the device only after the decoder thread has started, so that playback does
            // not begin without a producer of samples.
            SDL_PauseAudioDevice(Shared().audio_dev, 0);
            return 0;
        }
        case AVMEDIA_TYPE_VIDEO:
            is->video_stream = stream_index;
            is->video_st = st;
            if ((ret = decoder_init(&is->viddec, avctx, &is->videoq, &is->continue_read_thread)) < 0)
                return ret;
            if ((ret = decoder_start(
                     &is->viddec, [is] { video_thread(is); }, "video_decoder")) < 0)
                return ret;
            is->queue_attachments_req = 1;
            return 0;
        // Returns success although no decoder stays open, since the context made above is freed
        // again.
        default:
            // Subtitles are never decoded: only the choice is kept.
            is->last_subtitle_stream = stream_index;
            avcodec_free_context(&avctx);
            return 0;
    }
}

// Reverses open_stream_decoder for one stream; an index out of range is ignored. It needs an open
// input, because the stream's type is read from it.
void stream_component_close(FilePlayerState* is, int stream_index) {
    AVFormatContext* ic = is->ic;
    if (stream_index < 0 || stream_index >= static_cast<int>(ic->nb_streams)) return;
    AVCodecParameters* codecpar = ic->streams[stream_index]->codecpar;
    switch (codecpar->codec_type) {
        case AVMEDIA_TYPE_AUDIO:
            // The order matters: decoding is aborted and the output closed before the decoder, the
            // resampler and the buffers they work with are released.
            decoder_abort(&is->auddec, &is->sampq);
            close_audio_output();
            decoder_destroy(&is->auddec);
            swr_free(&is->swr_ctx);
            av_freep(&is->audio_buf1);
            is->audio_buf1_size = 0;
            // Cleared together with audio_buf1 so that it cannot go on pointing into the freed
            // buffer.
            is->audio_buf = nullptr;
            av_rdft_end(is->rdft);
            is->rdft = nullptr;
            av_freep(&is->rdft_data);
            is->rdft_bits = 0;
            is->audio_st = nullptr;
            // The index -1 marks the stream as closed, and stream_close skips it.
            is->audio_stream = -1;
            break;
        case AVMEDIA_TYPE_VIDEO:
            decoder_abort(&is->viddec, &is->pictq);
            decoder_destroy(&is->viddec);
            is->video_st = nullptr;
            is->video_stream = -1;
            break;
        default:
            break;
    }
    // Lets the demuxer drop this stream's packets, as no decoder takes them any more.
    ic->streams[stream_index]->discard = AVDISCARD_ALL;
}

// Ends the play from the input side onwards. It joins "read_thread", so it must not be called on
// that thread, and the player is gone when it returns.
void stream_close(FilePlayerState* is) {
    is->abort_request = 1;
    // Wakes "read_thread" if it is waiting on this condition, so that it can notice the abort
    // before the join. Joining first leaves the input and stream indexes to this thread alone.
    is->continue_read_thread.notify_all();
    if (is->read_tid.joinable()) is->read_tid.join();
    if (is->ic) {
        // Streams close before the input because their AVStream objects belong to it and are freed
        // by avformat_close_input.
        if (is->audio_stream >= 0) stream_component_close(is, is->audio_stream);
        if (is->video_stream >= 0) stream_component_close(is, is->video_stream);
        AVFormatContext* ic = is->ic;
        avformat_close_input(&ic);
        is->ic = nullptr;
    }
    // A device left open by a failed audio set-up.
    close_audio_output();
    av_channel_layout_uninit(&is->audio_src.ch_layout);
    av_channel_layout_uninit(&is->audio_tgt.ch_layout);
    sws_freeContext(is->img_convert_ctx);
    // Textures must go while their renderer still exists: SDL frees a renderer's textures along
    // with it, so the caller releases the renderer only after this call.
    if (is->vis_texture) SDL_DestroyTexture(is->vis_texture);
    if (is->vid_texture) SDL_DestroyTexture(is->vid_texture);
    FreePlayer(is);
}

}  // namespace zvgpu::fileplay
