/*
 * Opens a sound device and feeds it with the file player's decoded sound. open_audio_output
 * settles on a format the device accepts and reports it to the caller. SDL then runs
 * audio_output_callback on a thread of its own; it fills the device's buffer from audio_buf and
 * calls fetch_audio_for_output whenever that is used up, which converts a frame if needed and
 * moves the audio clock. The player's audio_tgt and audio_hw_buf_size must hold the opened format
 * before the callback runs, since its sizes and times are computed from them. The device id lives
 * in the process-wide Shared() state.
 */
#include "zvgpu/fileplay/audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

extern "C" {
#include <libavutil/time.h>
#include <libswresample/swresample.h>
}

#include "zvgpu/common/engine_init_lock.h"
#include "zvgpu/fileplay/host_events.h"
#include "zvgpu/fileplay/player_state.h"
#include "zvgpu/fileplay/process_state.h"

namespace zvgpu::fileplay {
namespace {
constexpr int kMinBufferSamples = 512;
constexpr int kMaxCallbacksPerSecond = 30;
// Indexed by the channel count just refused, giving the next to try; 0 ends the round. Eight
// channels use entry 7 and go 6, 4, 2, 1, then 0.
constexpr int kFallbackChannels[] = {0, 0, 1, 6, 2, 6, 4, 6};
// Rising order matters to the search in open_audio_output, and the leading 0 marks that no rate is
// left.
constexpr int kFallbackRates[] = {0, 44100, 48000, 96000, 192000};

// For a count without a standard layout FFmpeg leaves the order unspecified, so callers that need
// a native order must test for it.
void DefaultLayout(AVChannelLayout* layout, int channels) {
    av_channel_layout_uninit(layout);
    av_channel_layout_default(layout, channels);
}
}  // namespace

// The device may change rate and channel count but not the sample format, for which SDL converts
// itself. It opens paused, so no callback runs until it is started.
SDL_AudioDeviceID OpenDefaultAudioDevice(const SDL_AudioSpec& wanted, SDL_AudioSpec* obtained) {
    std::lock_guard lock(EngineInitLock());
    return SDL_OpenAudioDevice(nullptr, 0, &wanted, obtained,
                               SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
}

// Returns the device's buffer size in bytes, or -1. Each refused try lowers the channel count
// first; when the counts run out, the next lower rate starts again with the full count.
int open_audio_output(FilePlayerState* is, const AVChannelLayout* wanted_layout, int wanted_nb_channels,
                      int wanted_sample_rate, AudioOutputFormat* audio_hw_params,
                      const AudioDeviceOpener& open) {
    AVChannelLayout layout{};
    // The environment variable overrides the caller's count and layout. Text that is no number
    // becomes 0 and is refused by the check below.
    if (const char* env = std::getenv("SDL_AUDIO_CHANNELS")) {
        wanted_nb_channels = std::atoi(env);
        DefaultLayout(&layout, wanted_nb_channels);
    } else if (wanted_layout) {
        av_channel_layout_copy(&layout, wanted_layout);
    }
    // A null wanted_layout leaves the zeroed layout, whose order is unspecified, so it also gets
    // the default for its count here.
    if (layout.order != AV_CHANNEL_ORDER_NATIVE || layout.nb_channels != wanted_nb_channels)
        DefaultLayout(&layout, wanted_nb_channels);
    wanted_nb_channels = layout.nb_channels;

    SDL_AudioSpec wanted{};
    wanted.channels = static_cast<Uint8>(std::clamp(wanted_nb_channels, 0, 255));
    wanted.freq = wanted_sample_rate;
    if (wanted.freq <= 0 || wanted_nb_channels <= 0) {
        av_log(nullptr, AV_LOG_ERROR, "Invalid sample rate or channel count!\n");
        av_channel_layout_uninit(&layout);
        return -1;
    }
    // Finds the highest listed rate below the wanted one. For 48000 the index stops at 44100, so
    // that is tried next and then 0 ends the search.
    int rate_index = static_cast<int>(std::size(kFallbackRates)) - 1;
    while (rate_index && kFallbackRates[rate_index] >= wanted.freq) --rate_index;
    wanted.format = AUDIO_S16SYS;
    wanted.silence = 0;
    // The buffer is a power of two that keeps callbacks under 30 a second: 48000 / 30 = 1600, its
    // log2 is 10, and 2 << 10 = 2048 samples means about 23 callbacks.
    wanted.samples = static_cast<Uint16>(std::max(
        kMinBufferSamples, 2 << av_log2(static_cast<unsigned>(wanted.freq / kMaxCallbacksPerSecond))));
    wanted.callback = audio_output_callback;
    wanted.userdata = is;

    SDL_AudioSpec spec{};
    SDL_AudioDeviceID dev;
    while (!(dev = open(wanted, &spec))) {
        av_log(nullptr, AV_LOG_WARNING, "SDL_OpenAudio (%d channels, %d Hz): %s\n", wanted.channels,
               wanted.freq, SDL_GetError());
        wanted.channels =
            static_cast<Uint8>(kFallbackChannels[std::min(7, static_cast<int>(wanted.channels))]);
        if (!wanted.channels) {
            // Reads the rate before stepping down. The 0 entry returns just below, so the index is
            // not used again after passing it.
            wanted.freq = kFallbackRates[rate_index--];
            wanted.channels = static_cast<Uint8>(wanted_nb_channels);
            if (!wanted.freq) {
                av_log(nullptr, AV_LOG_ERROR, "No more combinations to try, audio open failed\n");
                av_channel_layout_uninit(&layout);
                return -1;
            }
        }
        // Keeps the layout in step with the count now being tried, since it becomes the reported
        // one if the device accepts.
        DefaultLayout(&layout, wanted.channels);
    }
    if (spec.format != AUDIO_S16SYS) {
        av_log(nullptr, AV_LOG_ERROR, "SDL advised audio format %d is not supported!\n", spec.format);
        av_channel_layout_uninit(&layout);
        return -1;
    }
    // The device may have chosen another channel count, and the resampler's target must describe
    // what it really plays.
    if (spec.channels != wanted.channels) {
        DefaultLayout(&layout, spec.channels);
        if (layout.order != AV_CHANNEL_ORDER_NATIVE) {
            av_log(nullptr, AV_LOG_ERROR, "SDL advised channel count %d is not supported!\n", spec.channels);
            av_channel_layout_uninit(&layout);
            return -1;
        }
    }
    audio_hw_params->fmt = AV_SAMPLE_FMT_S16;
    audio_hw_params->freq = spec.freq;
    av_channel_layout_uninit(&audio_hw_params->ch_layout);
    av_channel_layout_copy(&audio_hw_params->ch_layout, &layout);
    av_channel_layout_uninit(&layout);
    // Bytes of one sample across all channels: 4 for 16-bit stereo, which at 48000 Hz makes 192000
    // bytes per second below.
    audio_hw_params->frame_size = av_samples_get_buffer_size(nullptr, audio_hw_params->ch_layout.nb_channels,
                                                             1, audio_hw_params->fmt, 1);
    audio_hw_params->bytes_per_sec = av_samples_get_buffer_size(
        nullptr, audio_hw_params->ch_layout.nb_channels, audio_hw_params->freq, audio_hw_params->fmt, 1);
    if (audio_hw_params->bytes_per_sec <= 0 || audio_hw_params->frame_size <= 0) {
        av_log(nullptr, AV_LOG_ERROR, "av_samples_get_buffer_size failed\n");
        return -1;
    }
    Shared().audio_dev = dev;
    return static_cast<int>(spec.size);
}

void close_audio_output() {
    // The exchange hands the id to one caller and leaves 0, so a second call, or one with no
    // device open, does nothing.
    if (const SDL_AudioDeviceID dev = Shared().audio_dev.exchange(0)) {
        std::lock_guard lock(EngineInitLock());
        SDL_CloseAudioDevice(dev);
    }
}

// Makes audio_buf point to the next frame's sound in the device's format and returns its size in
// bytes. A negative result means nothing can be played now, and the callback turns that into
// silence.
int fetch_audio_for_output(FilePlayerState* is) {
    if (is->paused) return -1;
    while (frame_queue_nb_remaining(&is->sampq) == 0) {
        const int64_t waited = av_gettime_relative() - Shared().audio_callback_time;
        // Waits for at most half the time the device's buffer plays. With 8192 bytes at 192000 a
        // second that is about 21 ms, counted from the start of the callback, so several fetches
        // in one callback share it.
        if (waited > 1000000LL * is->audio_hw_buf_size / is->audio_tgt.bytes_per_sec / 2) return -1;
        if (is->sampq.pktq->abort_request) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QueuedFrame* af;
    // Frames whose serial is not the audio queue's current one are dropped, so sound queued under
    // an earlier serial is not played.
    do {
        if (!(af = frame_queue_peek_readable(&is->sampq))) return -1;
        frame_queue_next(&is->sampq);
    } while (af->serial != is->audioq.serial);

    AVFrame* frame = af->frame;
    // A layout that is not in native order is replaced by the default for its channel count, for
    // both the comparison and the converter.
    AVChannelLayout frame_layout{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE)
        av_channel_layout_copy(&frame_layout, &frame->ch_layout);
    else
        av_channel_layout_default(&frame_layout, frame->ch_layout.nb_channels);
    const int wanted_nb_samples = frame->nb_samples;
    const auto frame_fmt = static_cast<AVSampleFormat>(frame->format);

    // audio_src is the format the converter was last built for, so a rebuild happens on a change
    // and not per frame. A failed comparison is nonzero too and also rebuilds.
    if (frame_fmt != is->audio_src.fmt ||
        av_channel_layout_compare(&frame_layout, &is->audio_src.ch_layout) ||
        frame->sample_rate != is->audio_src.freq) {
        swr_free(&is->swr_ctx);
        swr_alloc_set_opts2(&is->swr_ctx, &is->audio_tgt.ch_layout, is->audio_tgt.fmt, is->audio_tgt.freq,
                            &frame_layout, frame_fmt, frame->sample_rate, 0, nullptr);
        if (!is->swr_ctx || swr_init(is->swr_ctx) < 0) {
            av_log(
                nullptr, AV_LOG_ERROR,
                "Cannot create sample rate converter for conversion of %d Hz %s %d channels to %d Hz %s %d "
                "channels!\n",
                frame->sample_rate, av_get_sample_fmt_name(frame_fmt), frame_layout.nb_channels,
                is->audio_tgt.freq, av_get_sample_fmt_name(is->audio_tgt.fmt),
                is->audio_tgt.ch_layout.nb_channels);
            swr_free(&is->swr_ctx);
            av_channel_layout_uninit(&frame_layout);
            return -1;
        }
        // Recorded after the converter is ready, so a format that failed is tried again with its
        // next frame.
        av_channel_layout_uninit(&is->audio_src.ch_layout);
        av_channel_layout_copy(&is->audio_src.ch_layout, &frame_layout);
        is->audio_src.freq = frame->sample_rate;
        is->audio_src.fmt = frame_fmt;
    }
    av_channel_layout_uninit(&frame_layout);

    int resampled_data_size;
    if (is->swr_ctx) {
        // Leaves 256 samples of room: 1024 samples from 44100 to 48000 Hz give 1114 + 256 = 1370.
        // The product needs 64 bits, as 16384 * 192000 already exceeds an int.
        const int out_count = static_cast<int>(
            static_cast<int64_t>(wanted_nb_samples) * is->audio_tgt.freq / frame->sample_rate + 256);
        const int out_size = av_samples_get_buffer_size(nullptr, is->audio_tgt.ch_layout.nb_channels,
                                                        out_count, is->audio_tgt.fmt, 0);
        if (out_size < 0) {
            av_log(nullptr, AV_LOG_ERROR, "av_samples_get_buffer_size() failed\n");
            return -1;
        }
        // Reuses the buffer while it is large enough, and leaves a null pointer if growing it
        // fails.
        av_fast_malloc(&is->audio_buf1, &is->audio_buf1_size, static_cast<size_t>(out_size));
        if (!is->audio_buf1) return AVERROR(ENOMEM);
        uint8_t** out = &is->audio_buf1;
        const int len2 = swr_convert(is->swr_ctx, out, out_count,
                                     const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        if (len2 < 0) {
            av_log(nullptr, AV_LOG_ERROR, "swr_convert() failed\n");
            return -1;
        }
        // A completely filled buffer suggests that the converter holds more samples back. Starting
        // it again drops them, so they do not build up as delay.
        if (len2 == out_count) {
            av_log(nullptr, AV_LOG_WARNING, "audio buffer is probably too small\n");
            if (swr_init(is->swr_ctx) < 0) swr_free(&is->swr_ctx);
        }
        is->audio_buf = is->audio_buf1;
        resampled_data_size =
            len2 * is->audio_tgt.ch_layout.nb_channels * av_get_bytes_per_sample(is->audio_tgt.fmt);
    } else {
        // Without a converter nothing is copied; audio_buf points into the frame's own packed
        // samples.
        is->audio_buf = frame->data[0];
        resampled_data_size = av_samples_get_buffer_size(nullptr, frame->ch_layout.nb_channels,
                                                         frame->nb_samples, frame_fmt, 1);
    }

    // The clock marks the end of the frame: a pts of 2.0 with 1024 samples at 48000 Hz gives about
    // 2.021. It is NAN without a pts, and the callback then leaves the player's clocks alone.
    is->audio_clock =
        std::isnan(af->pts) ? NAN : af->pts + static_cast<double>(frame->nb_samples) / frame->sample_rate;
    is->audio_clock_serial = af->serial;
    SendFrameTime(is, 1, is->audio_clock);
    return resampled_data_size;
}

namespace {
// Keeps the latest samples for display, wrapping at the end of the array. The size counts 16-bit
// values of all channels, and the lock guards the array together with its index.
void CopyIntoSampleRing(FilePlayerState* is, const uint8_t* data, int bytes) {
    std::lock_guard lock(is->sample_lock);
    const auto* samples = reinterpret_cast<const int16_t*>(data);
    int size = bytes / static_cast<int>(sizeof(int16_t));
    while (size > 0) {
        const int len = std::min(kSampleArraySize - is->sample_array_index, size);
        std::memcpy(is->sample_array + is->sample_array_index, samples, len * sizeof(int16_t));
        samples += len;
        is->sample_array_index += len;
        if (is->sample_array_index >= kSampleArraySize) is->sample_array_index = 0;
        size -= len;
    }
}
}  // namespace

// Must fill all len bytes, with silence where there is no sound. One call may use up several
// frames, or leave part of one for the next call.
void audio_output_callback(void* opaque, uint8_t* stream, int len) {
    auto* is = static_cast<FilePlayerState*>(opaque);
    Shared().audio_callback_time = av_gettime_relative();
    const int64_t callback_time = Shared().audio_callback_time;
    while (len > 0) {
        if (is->audio_buf_index >= static_cast<int>(is->audio_buf_size)) {
            const int audio_size = fetch_audio_for_output(is);
            if (audio_size < 0) {
                is->audio_buf = nullptr;
                // Rounds the silence down to whole frames so the channels stay aligned: 512 bytes
                // for 4-byte frames, 504 for 12-byte ones.
                is->audio_buf_size = kMinBufferSamples / is->audio_tgt.frame_size * is->audio_tgt.frame_size;
            } else {
                if (is->show_mode != SHOW_MODE_VIDEO) CopyIntoSampleRing(is, is->audio_buf, audio_size);
                is->audio_buf_size = static_cast<unsigned>(audio_size);
            }
            is->audio_buf_index = 0;
        }
        const int len1 = std::min(static_cast<int>(is->audio_buf_size) - is->audio_buf_index, len);
        // Volume and mute are read once per piece, so the tests below see the same values.
        const int volume = is->audio_volume;
        const bool muted = is->muted;
        if (!muted && is->audio_buf && volume == SDL_MIX_MAXVOLUME) {
            std::memcpy(stream, is->audio_buf + is->audio_buf_index, len1);
        } else {
            // MixS16 adds to what is already there, so the piece must be zeroed first. When muted
            // or without sound, the zeros are the output.
            std::memset(stream, 0, len1);
            if (!muted && is->audio_buf) MixS16(stream, is->audio_buf + is->audio_buf_index, len1, volume);
        }
        len -= len1;
        stream += len1;
        is->audio_buf_index += len1;
    }
    is->audio_write_buf_size = static_cast<int>(is->audio_buf_size) - is->audio_buf_index;
    if (!std::isnan(is->audio_clock)) {
        // Subtracts the sound not yet heard: two device buffers plus the rest of audio_buf. With 2
        // * 8192 + 2816 = 19200 bytes at 192000 a second, a clock of 5.0 becomes 4.9. It is
        // stamped with the callback's start, so time spent fetching does not shift it.
        set_clock_at(
            &is->audclk,
            is->audio_clock - static_cast<double>(2 * is->audio_hw_buf_size + is->audio_write_buf_size) /
                                  is->audio_tgt.bytes_per_sec,
            is->audio_clock_serial, static_cast<double>(callback_time) / 1000000.0);
        sync_clock_to_slave(&is->extclk, &is->audclk);
    }
}

// Maps 0 to 100 onto SDL's 0 to 128, rounding down: 50 gives 64. Input outside the range is
// clamped, and 100 reaches the value for which the callback copies without mixing.
int OutputVolume(int volume) {
    volume = std::clamp(volume, 0, 100);
    return std::clamp(volume * SDL_MIX_MAXVOLUME / 100, 0, SDL_MIX_MAXVOLUME);
}

// Adds src, scaled by volume / 128, to dst and limits the sum: 30000 plus 10000 at volume 64 would
// be 35000 and becomes 32767. The memcpy calls allow unaligned buffers, and an odd last byte is
// left untouched.
void MixS16(uint8_t* dst, const uint8_t* src, int bytes, int volume) {
    for (int i = 0; i + 1 < bytes; i += 2) {
        int16_t a;
        int16_t b;
        std::memcpy(&a, dst + i, 2);
        std::memcpy(&b, src + i, 2);
        const auto mixed =
            static_cast<int16_t>(std::clamp(a + b * volume / SDL_MIX_MAXVOLUME, -32768, 32767));
        std::memcpy(dst + i, &mixed, 2);
    }
}

}  // namespace zvgpu::fileplay
