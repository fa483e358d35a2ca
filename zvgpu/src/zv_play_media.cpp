// The player's media input: a media file, or media the host delivers through a read callback, read and
// decoded one packet at a time. Video goes through the player's decoder (in software) and presenter as
// pushed frames do; audio is converted to 16-bit samples and queued to the process's sound output.
#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <string>

extern "C" {
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "zvgpu/src/media_sound_format.h"
#include "zvgpu/src/zv_play.h"

namespace zvgpu {

namespace {
constexpr int kIoBufferBytes = 102400;
// The most bytes handed to the sound output at once: 10,000 bytes of samples go out as 4096, 4096
// and 1808.
constexpr size_t kSoundPieceBytes = 4096;
// Channel bits for a ready-made stereo downmix; OpenMediaAudio masks them out so that they don't
// count as output channels.
constexpr uint64_t kDownmixChannels = AV_CH_STEREO_LEFT | AV_CH_STEREO_RIGHT;

// Compares from the last dot on, ignoring case, so "CLIP.MP4" matches and a path without a dot
// does not. The lambda takes unsigned char because tolower is undefined for negative values.
bool HasMp4Extension(const std::string& path) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mp4";
}

// The stream's average frame rate as a whole number, else the rate its demuxer guessed.
int FrameRateOf(const AVStream& stream) {
    // A zero denominator marks an unknown rate and must not be divided by. The division drops the
    // fraction: 30000/1001 gives 29.
    if (stream.avg_frame_rate.den > 0) return stream.avg_frame_rate.num / stream.avg_frame_rate.den;
    if (stream.r_frame_rate.den > 0) return stream.r_frame_rate.num / stream.r_frame_rate.den;
    return 0;
}
}  // namespace

// FFmpeg polls this during blocking reads and gives up the operation once it returns non-zero.
int CZVPlay::decode_interrupt_cb(void* player) {
    return static_cast<CZVPlay*>(player)->m_stopReading ? 1 : 0;
}

int CZVPlay::ReadMedia(void* player, uint8_t* buffer, int size) {
    auto* self = static_cast<CZVPlay*>(player);
    const int got = self->m_read(self->m_readOpaque, buffer, size);
    // A callback that has nothing more says so with 0 or less: the end of the media for the demuxer.
    return got > 0 ? got : AVERROR_EOF;
}

// Opens the file, picks its streams and sets up both decoders, but leaves the video decoder
// unopened until VIDEOPLAY_SetShowWnd binds a window. An early return leaves what was already
// allocated in the members; the next set-up or VIDEOPLAY_UninitVideoParam releases it.
int CZVPlay::VIDEOPLAY_InitVideoParam(const char* path, VideoDecodeParam* param, uint64_t* duration) {
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    VIDEOPLAY_UninitVideoParam();
    // The release just above leaves the flag raised, and with it still up decode_interrupt_cb
    // would abort the opening.
    m_stopReading = false;
    if (!path) return 1;
    m_mediaPacket = av_packet_alloc();
    m_formatCtx = avformat_alloc_context();
    if (!m_formatCtx || !m_mediaPacket) return -1;
    m_formatCtx->interrupt_callback = {decode_interrupt_cb, this};
    AVDictionary* options = nullptr;
    av_dict_set(&options, "scan_all_pmts", "1", AV_DICT_DONT_OVERWRITE);
    // On failure this call frees the context and nulls m_formatCtx, so the stream probe below must
    // not run then. Options the demuxer did not take stay in the dictionary, which is why it is
    // freed either way.
    const int opened = avformat_open_input(&m_formatCtx, path, nullptr, &options);
    av_dict_free(&options);
    if (opened < 0 || avformat_find_stream_info(m_formatCtx, nullptr) < 0) return 1;

    m_videoStream = av_find_best_stream(m_formatCtx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_videoStream < 0) return -1;
    AVStream* video = m_formatCtx->streams[m_videoStream];
    // MP4 keeps its parameter sets apart and its units behind lengths; the filter makes them Annex B, and
    // the decoder is then set up from what the filter gives.
    if (HasMp4Extension(path)) {
        const AVBitStreamFilter* filter = av_bsf_get_by_name(
            video->codecpar->codec_id == AV_CODEC_ID_HEVC ? "hevc_mp4toannexb" : "h264_mp4toannexb");
        if (filter && av_bsf_alloc(filter, &m_bsf) == 0) {
            avcodec_parameters_copy(m_bsf->par_in, video->codecpar);
            m_bsf->time_base_in = video->time_base;
            // Freeing also nulls m_bsf. Set-up then falls back to the stream's own parameters, and
            // VIDEOPLAY_ReadOneFrame passes packets on unfiltered.
            if (av_bsf_init(m_bsf) < 0) av_bsf_free(&m_bsf);
        }
    }
    const int decoder = m_videoDecoder.SetupFromStream(m_bsf ? *m_bsf->par_out : *video->codecpar);
    // A positive set-up result becomes a negative code, so that 1 keeps its meaning of a file that
    // can't be opened.
    if (decoder != 0) return decoder > 0 ? AVERROR(EINVAL) : decoder;
    m_audioStream = av_find_best_stream(m_formatCtx, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // The result is ignored on purpose: without an audio decoder the video still plays, and
    // VIDEOPLAY_DecordOneAudioFrame discards the audio packets.
    if (m_audioStream >= 0) OpenMediaAudio();

    if (param) {
        param->width = m_videoDecoder.Width();
        param->height = m_videoDecoder.Height();
        param->videoType = m_videoDecoder.VideoType();
        param->framerate = FrameRateOf(*video);
    }
    // FFmpeg counts the duration in microseconds, so 12.5 s gives 12,500,000. An unknown duration
    // is negative and becomes 0.
    if (duration) *duration = static_cast<uint64_t>(std::max<int64_t>(m_formatCtx->duration, 0));
    return 0;
}

int CZVPlay::OpenMediaAudio() {
    AVStream* stream = m_formatCtx->streams[m_audioStream];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        fprintf(stderr, "Failed to find %s codec\n", av_get_media_type_string(AVMEDIA_TYPE_AUDIO));
        return AVERROR(EINVAL);
    }
    // Taken while the caller holds m_videoLock. Any code needing both locks must keep this order,
    // video before audio, or two threads can block each other.
    std::lock_guard<std::mutex> lock(m_audio.AudioLock());
    MediaAudioDecoder& audio = m_audio.MediaAudio();
    audio.codecContext = avcodec_alloc_context3(codec);
    if (!audio.codecContext) return AVERROR(ENOMEM);
    int result = avcodec_parameters_to_context(audio.codecContext, stream->codecpar);
    if (result >= 0) {
        audio.codecContext->pkt_timebase = stream->time_base;
        result = avcodec_open2(audio.codecContext, codec, nullptr);
    }
    if (result < 0) {
        // Also nulls the pointer, which is how VIDEOPLAY_DecordOneAudioFrame recognises that there
        // is no audio decoder.
        avcodec_free_context(&audio.codecContext);
        return result;
    }
    const AVCodecContext* context = audio.codecContext;
    m_mediaSampleRate = context->sample_rate;
    // The mask is only meaningful for layouts in native order. With any other order it stays 0,
    // and VIDEOPLAY_PlayOneAudioFrame uses the default layout for the channel count instead. Plain
    // stereo has two bits set, giving 2 channels.
    m_mediaChannelMask = context->ch_layout.order == AV_CHANNEL_ORDER_NATIVE
                             ? context->ch_layout.u.mask & ~kDownmixChannels
                             : 0;
    m_mediaChannels = m_mediaChannelMask ? std::popcount(m_mediaChannelMask) : context->ch_layout.nb_channels;
    const AudioDecodeParam output{m_mediaChannels, m_mediaSampleRate, 0, 0};
    // Without a sound device the pictures still play.
    m_audio.OpenSoundOutput(output, MediaSamplesPerCallback(m_mediaSampleRate));
    // A resampler is tied to the formats it was made for, so one left from earlier media is
    // dropped. VIDEOPLAY_PlayOneAudioFrame makes a new one at the first frame that needs it.
    swr_free(&audio.resampler);
    audio.resampleBuffer.clear();
    return 0;
}

// Unlike the file variant, this opens the video decoder itself. The callback and its value are
// kept and used by every later read, so both must stay valid until the media is released.
int CZVPlay::MemoryInitMediaFile(MediaReadCallback read, void* opaque, VideoDecodeParam* param,
                                 uint64_t* duration) {
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    VIDEOPLAY_UninitVideoParam();
    m_stopReading = false;
    m_read = read;
    m_readOpaque = opaque;
    m_mediaPacket = av_packet_alloc();
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
    m_formatCtx = avformat_alloc_context();
    if (!buffer || !m_formatCtx || !m_mediaPacket) {
        // Until the I/O context exists the buffer belongs to this method, so both failure paths
        // free it here; afterwards it is released through the context.
        av_free(buffer);
        return -1;
    }
    m_ioContext = avio_alloc_context(buffer, kIoBufferBytes, 0, this, ReadMedia, nullptr, nullptr);
    if (!m_ioContext) {
        av_free(buffer);
        return -2;
    }
    m_formatCtx->pb = m_ioContext;
    // Tells FFmpeg that the I/O context is the caller's, so closing the input leaves it for
    // VIDEOPLAY_UninitVideoParam to free.
    m_formatCtx->flags |= AVFMT_FLAG_CUSTOM_IO;
    m_formatCtx->interrupt_callback = {decode_interrupt_cb, this};
    if (avformat_open_input(&m_formatCtx, nullptr, av_find_input_format("avi"), nullptr) < 0 ||
        avformat_find_stream_info(m_formatCtx, nullptr) < 0) {
        return 1;
    }
    // With several streams of one kind, the last one is used.
    for (unsigned i = 0; i < m_formatCtx->nb_streams; ++i) {
        const AVMediaType type = m_formatCtx->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO) m_videoStream = static_cast<int>(i);
        if (type == AVMEDIA_TYPE_AUDIO) m_audioStream = static_cast<int>(i);
    }
    if (m_videoStream < 0) return -1;
    const int decoder = m_videoDecoder.SetupFromStream(*m_formatCtx->streams[m_videoStream]->codecpar);
    if (decoder != 0) return decoder;
    if (m_videoDecoder.OpenStream() != 0) return -2;
    if (param) {
        param->width = m_videoDecoder.Width();
        param->height = m_videoDecoder.Height();
        param->videoType = m_videoDecoder.VideoType();
        param->framerate = m_videoDecoder.FrameRate();
    }
    if (duration) *duration = static_cast<uint64_t>(std::max<int64_t>(m_formatCtx->duration, 0));
    return 0;
}

int CZVPlay::VIDEOPLAY_SetShowWnd(void* window, int windowNumber) {
    return BindWindow(window, windowNumber, true);
}

int CZVPlay::VIDEOPLAY_ReadOneFrame(int32_t* mediaType, uint64_t* time) {
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    if (!m_formatCtx || !m_mediaPacket) return -1;
    // The packet of the previous call may never have been decoded; its data has to be released
    // before av_read_frame fills the packet again.
    av_packet_unref(m_mediaPacket);
    const int read = av_read_frame(m_formatCtx, m_mediaPacket);
    if (read < 0) {
        // Runs on any negative code, not just at the end. The type is reported as video, and the
        // reader's code is returned whatever draining gave.
        DrainMedia();
        if (mediaType) *mediaType = 0;
        return read;
    }
    const AVStream* stream = m_formatCtx->streams[m_mediaPacket->stream_index];
    // Converts the timestamp from the stream's time base to milliseconds: 180,000 at 1/90000 gives
    // 2000. A packet without one gives 0.
    if (time) {
        *time = m_mediaPacket->pts == AV_NOPTS_VALUE
                    ? 0
                    : static_cast<uint64_t>(av_rescale_q(m_mediaPacket->pts, stream->time_base, {1, 1000}));
    }
    if (m_mediaPacket->stream_index == m_videoStream) {
        if (mediaType) *mediaType = 0;
        if (m_bsf) {
            // Sending moves the packet's contents into the filter and leaves it blank, so the same
            // packet can receive the Annex B result. A negative code here means there is no packet
            // to decode.
            int filtered = av_bsf_send_packet(m_bsf, m_mediaPacket);
            if (filtered >= 0) filtered = av_bsf_receive_packet(m_bsf, m_mediaPacket);
            if (filtered < 0) return filtered;
        }
    } else if (m_mediaPacket->stream_index == m_audioStream) {
        if (mediaType) *mediaType = 1;
    }
    // Packets of streams that were not chosen also end here with 0 and leave mediaType untouched,
    // so the caller's own starting value tells them apart.
    return 0;
}

int CZVPlay::MemoryReadOneFrame(int32_t* mediaType, uint64_t* time) {
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    if (!m_formatCtx || !m_mediaPacket || !m_ioContext) return -1;
    av_packet_unref(m_mediaPacket);
    const int read = av_read_frame(m_formatCtx, m_mediaPacket);
    if (read < 0) return read;
    // The timestamp is passed on in the stream's time base, without conversion to milliseconds.
    if (time) *time = m_mediaPacket->pts == AV_NOPTS_VALUE ? 0 : static_cast<uint64_t>(m_mediaPacket->pts);
    if (mediaType && m_mediaPacket->stream_index == m_videoStream) *mediaType = 0;
    if (mediaType && m_mediaPacket->stream_index == m_audioStream) *mediaType = 1;
    return 0;
}

void CZVPlay::DrainMedia() {
    // A null packet makes a decoder give out the pictures or samples it still holds.
    if (m_videoDecoder.Ready()) ZVPLAY_DecodeVideoAndShow(nullptr);
    VIDEOPLAY_DecordOneAudioFrame(nullptr);
}

int CZVPlay::ZVPLAY_DecodeVideoAndShow(AVPacket* packet) {
    if (!m_videoDecoder.Ready()) return -2;
    const FrameOutputs outputs{nullptr, nullptr, nullptr};
    const int sent = m_videoDecoder.DecodePacket(packet, [&](AVFrame* picture) {
        // Kept in the stream's time base, for VIDEOPLAY_SeekTimeTo to compare with its target.
        m_lastPictureTime = picture->best_effort_timestamp;
        m_lastResult = ZVPLAY_ShowVideoFrame(picture, outputs);
    });
    // When the packet completes no picture, the outcome of an earlier presentation is returned.
    return sent < 0 ? sent : m_lastResult;
}

int CZVPlay::VIDEOPLAY_DecodeOneFrame(int mediaType) {
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    if (!m_formatCtx || !m_mediaPacket) return -1;
    // The type is taken from the caller, not checked against the packet's stream, so it must be
    // the one reported by the read that filled m_mediaPacket.
    if (mediaType == 0) return ZVPLAY_DecodeVideoAndShow(m_mediaPacket);
    if (mediaType == 1) return VIDEOPLAY_DecordOneAudioFrame(m_mediaPacket);
    return -1;
}

int CZVPlay::MemoryDecodeOneFrame(int mediaType) {
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    if (!m_formatCtx || !m_mediaPacket || mediaType != 0) return -1;
    return ZVPLAY_DecodeVideoAndShow(m_mediaPacket);
}

int CZVPlay::VIDEOPLAY_DecordOneAudioFrame(AVPacket* packet) {
    std::lock_guard<std::mutex> lock(m_audio.AudioLock());
    AVCodecContext* context = m_audio.MediaAudio().codecContext;
    if (!context) {
        if (packet) av_packet_unref(packet);
        return 0;
    }
    const int sent = avcodec_send_packet(context, packet);
    // The decoder holds its own reference to the data it accepted, so the packet can be released
    // whatever the result.
    if (packet) av_packet_unref(packet);
    // EAGAIN means that output has to be collected first and EOF that draining has already begun;
    // both go on to the receive loop. Other errors reset the decoder so that the next packet
    // starts afresh.
    if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_EOF) {
        avcodec_flush_buffers(context);
        return sent;
    }
    AVFrame* frame = av_frame_alloc();
    if (!frame) return AVERROR(ENOMEM);
    for (;;) {
        const int received = avcodec_receive_frame(context, frame);
        // A drained decoder accepts no more packets until it is flushed; this lets audio go on
        // after a seek back from the end.
        if (received == AVERROR_EOF) avcodec_flush_buffers(context);
        if (received < 0) break;
        VIDEOPLAY_PlayOneAudioFrame(frame);
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    return 0;
}

// Called with the audio lock held, which protects the resampler and its buffer. A frame already in
// the output format is played directly; otherwise it goes through the resampler first.
void CZVPlay::VIDEOPLAY_PlayOneAudioFrame(AVFrame* frame) {
    CSingletonPlayAudio* output = m_audio.SoundOutput();
    MediaAudioDecoder& audio = m_audio.MediaAudio();
    if (!output || m_mediaChannels <= 0 || frame->nb_samples <= 0 || frame->sample_rate <= 0) return;
    AVChannelLayout frameLayout{};
    if (frame->ch_layout.nb_channels > 0 && av_channel_layout_check(&frame->ch_layout)) {
        av_channel_layout_copy(&frameLayout, &frame->ch_layout);
    } else {
        // A missing or invalid layout is replaced by the default one for the channel count, taking
        // at least one channel.
        av_channel_layout_default(&frameLayout, std::max(frame->ch_layout.nb_channels, 1));
    }
    AVChannelLayout outLayout{};
    if (m_mediaChannelMask) {
        av_channel_layout_from_mask(&outLayout, m_mediaChannelMask);
    } else {
        av_channel_layout_default(&outLayout, m_mediaChannels);
    }
    const bool same = frame->format == AV_SAMPLE_FMT_S16 && frame->sample_rate == m_mediaSampleRate &&
                      av_channel_layout_compare(&frameLayout, &outLayout) == 0;
    if (!same && !audio.resampler) {
        if (swr_alloc_set_opts2(&audio.resampler, &outLayout, AV_SAMPLE_FMT_S16, m_mediaSampleRate,
                                &frameLayout, static_cast<AVSampleFormat>(frame->format), frame->sample_rate,
                                0, nullptr) < 0 ||
            swr_init(audio.resampler) < 0) {
            swr_free(&audio.resampler);
        }
    }
    av_channel_layout_uninit(&frameLayout);
    av_channel_layout_uninit(&outLayout);

    const uint8_t* pcm = nullptr;
    size_t bytes = 0;
    // Once a resampler exists, every frame goes through it, even one already in the output format.
    if (audio.resampler) {
        // Room for the converted samples plus 256 spare: 1024 samples from 44,100 to 48,000 Hz
        // give 1114 + 256 = 1370. The product is formed in 64 bits so that it can't overflow an
        // int.
        const int capacity = static_cast<int>(static_cast<int64_t>(frame->nb_samples) * m_mediaSampleRate /
                                              frame->sample_rate) +
                             256;
        const size_t frameBytes = static_cast<size_t>(m_mediaChannels) * 2;
        // The buffer only grows, so frames of similar size don't cause new allocations.
        audio.resampleBuffer.resize(std::max(audio.resampleBuffer.size(), capacity * frameBytes));
        uint8_t* out = audio.resampleBuffer.data();
        const int converted =
            swr_convert(audio.resampler, &out, capacity, const_cast<const uint8_t**>(frame->extended_data),
                        frame->nb_samples);
        // A completely filled output suggests that samples are left inside the resampler;
        // initialising it again drops them, so they don't pile up as delay. The samples already
        // converted are in resampleBuffer and stay playable.
        if (converted == capacity && swr_init(audio.resampler) < 0) swr_free(&audio.resampler);
        if (converted > 0) {
            pcm = out;
            bytes = converted * frameBytes;
        }
    } else if (same) {
        pcm = frame->data[0];
        bytes = static_cast<size_t>(frame->nb_samples) * m_mediaChannels * 2;
    }
    // Samples that could not be converted are not played: taken as 16-bit samples they would be noise.
    for (size_t at = 0; at < bytes; at += kSoundPieceBytes) {
        output->SaveDecodeAudioFrame(pcm + at, std::min(kSoundPieceBytes, bytes - at), m_mediaChannels);
    }
}

int CZVPlay::VIDEOPLAY_SeekTimeTo(uint64_t target) {
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    if (!m_formatCtx || m_videoStream < 0) return -1;
    const AVStream* stream = m_formatCtx->streams[m_videoStream];
    const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    // Seconds become stream units, offset by the stream's start: 10 s at 1/90000 with a start of
    // 3000 gives 903,000.
    const int64_t position = av_rescale_q(static_cast<int64_t>(target), {1, 1}, stream->time_base) + start;
    av_seek_frame(m_formatCtx, m_videoStream, position,
                  m_lastPictureTime < position ? AVSEEK_FLAG_ANY : AVSEEK_FLAG_BACKWARD);
    return -1;
}

// Can be repeated, and run without open media, as both set-up calls and the destructor do: the
// pointers are null after the first release and the rest returns to its starting values.
int CZVPlay::VIDEOPLAY_UninitVideoParam() {
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    m_stopReading = true;
    m_videoDecoder.Release();
    if (m_ioContext) {
        // The input is closed while its I/O context still exists. The buffer is then freed through
        // the context, because FFmpeg may have replaced the one first given to it and
        // avio_context_free does not release it.
        avformat_close_input(&m_formatCtx);
        av_freep(&m_ioContext->buffer);
        avio_context_free(&m_ioContext);
    } else {
        avformat_close_input(&m_formatCtx);
    }
    av_bsf_free(&m_bsf);
    av_packet_free(&m_mediaPacket);
    m_videoStream = -1;
    m_audioStream = -1;
    m_lastPictureTime = 0;
    m_mediaSampleRate = 0;
    m_mediaChannels = 0;
    m_mediaChannelMask = 0;
    m_audio.UnInitAudioDecoder();
    m_lastResult = 0;
    m_pictures.Clear();
    if (m_presenter.OwnedByCallingThread()) m_presenter.DestroyRenderObjects();
    return 0;
}

}  // namespace zvgpu
