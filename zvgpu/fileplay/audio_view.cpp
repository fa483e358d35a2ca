// The audio view drawn in place of a picture for media without video: waves, or a spectrum that scrolls by
// one column per drawing.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <mutex>

extern "C" {
#include <libavcodec/avfft.h>
#include <libavutil/mem.h>
#include <libavutil/time.h>
}

#include "zvgpu/fileplay/player_state.h"
#include "zvgpu/fileplay/process_state.h"
#include "zvgpu/fileplay/video_output.h"

namespace zvgpu::fileplay {
namespace {

// The % operator keeps the sign of its left side, so a negative index gets b added to count back
// from the ring's end: -3 with b = 10 gives 7.
int WrapIndex(int a, int b) {
    return a < 0 ? a % b + b : a % b;
}

// Where the drawn samples start: what the device is playing now, moved for waves to a nearby zero crossing.
int SamplesStart(FilePlayerState* is, int channels, int nb_display_channels_samples, bool waves) {
    const int data_used = nb_display_channels_samples;
    // Bytes per sample frame, as samples are 16-bit: 4 for stereo, so 8192 buffered bytes are 2048
    // frames.
    int n = 2 * channels;
    int delay = is->audio_write_buf_size / n;
    const int64_t callback_time = Shared().audio_callback_time;
    if (callback_time) {
        const int64_t time_diff = av_gettime_relative() - callback_time;
        // Frames played since the callback: 10 ms at 48000 Hz takes 480 off the delay.
        delay -= static_cast<int>(time_diff * is->audio_tgt.freq / 1000000);
    }
    delay += 2 * data_used;
    // A start fewer than data_used frames behind the write index would make the drawing run past
    // the newest samples into the oldest ones of the ring.
    if (delay < data_used) delay = data_used;
    int i_start = WrapIndex(is->sample_array_index - delay * channels, kSampleArraySize);
    // Searches back over up to 1000 array entries for the steepest fall through zero, so that
    // successive traces start at a similar phase and don't jitter. a to d spans nine frames, and
    // (b ^ c) < 0 means the sign changes between the fourth and fifth. For 900, 100, -100, -900
    // the score is 1800. Without a crossing the start stays as computed.
    if (waves) {
        int h = INT_MIN;
        int x = i_start;
        for (int i = 0; i < 1000; i += channels) {
            const int idx = (kSampleArraySize + x - i) % kSampleArraySize;
            const int a = is->sample_array[idx];
            const int b = is->sample_array[(idx + 4 * channels) % kSampleArraySize];
            const int c = is->sample_array[(idx + 5 * channels) % kSampleArraySize];
            const int d = is->sample_array[(idx + 9 * channels) % kSampleArraySize];
            const int score = a - d;
            if (h < score && (b ^ c) < 0) {
                h = score;
                i_start = idx;
            }
        }
    }
    return i_start;
}

void DrawWaves(FilePlayerState* is, int channels, int i_start) {
    SDL_SetRenderDrawColor(is->renderer, 255, 255, 255, 255);
    const int h = is->height / channels;
    // Full scale reaches 9/20 of a channel's band to either side of its middle, leaving a gap
    // between bands. At height 400 in stereo, h is 200 and h2 is 90, so a sample of 16384 gives 45
    // pixels. Negative samples rise from the middle line and positive ones hang below it.
    const int h2 = (h * 9) / 20;
    for (int ch = 0; ch < channels; ++ch) {
        int i = i_start + ch;
        const int y1 = is->ytop + ch * h + (h / 2);
        for (int x = 0; x < is->width; ++x) {
            int y = (is->sample_array[i] * h2) >> 15;
            int ys;
            if (y < 0) {
                y = -y;
                ys = y1 - y;
            } else {
                ys = y1;
            }
            SDL_Rect bar{is->xleft + x, ys, 1, y};
            SDL_RenderFillRect(is->renderer, &bar);
            i += channels;
            if (i >= kSampleArraySize) i -= kSampleArraySize;
        }
    }
    SDL_SetRenderDrawColor(is->renderer, 0, 0, 255, 255);
    for (int ch = 1; ch < channels; ++ch) {
        SDL_Rect line{is->xleft, is->ytop + ch * h, is->width, 1};
        SDL_RenderFillRect(is->renderer, &line);
    }
}

// False when the transform cannot be had.
bool DrawSpectrum(FilePlayerState* is, int channels, int i_start, int rdft_bits, int nb_freq) {
    // The transform and its buffer are kept between drawings and rebuilt just when the window
    // height calls for another size.
    if (rdft_bits != is->rdft_bits) {
        av_rdft_end(is->rdft);
        av_free(is->rdft_data);
        is->rdft = av_rdft_init(rdft_bits, DFT_R2C);
        is->rdft_bits = rdft_bits;
        // Room for two channels of 2 * nb_freq floats each, the second starting right after the
        // first.
        is->rdft_data = static_cast<float*>(av_malloc_array(nb_freq, 4 * sizeof(float)));
    }
    if (!is->rdft || !is->rdft_data) return false;
    channels = std::min(channels, 2);
    float* data[2];
    for (int ch = 0; ch < channels; ++ch) {
        data[ch] = is->rdft_data + 2 * nb_freq * ch;
        int i = i_start + ch;
        for (int x = 0; x < 2 * nb_freq; ++x) {
            // w runs from -1 to just under 1, so the factor 1 - w * w fades the block out at both
            // ends: 0 at x = 0, 0.75 a quarter of the way in, 1 in the middle. Hard edges would
            // smear the spectrum.
            const double w = (x - nb_freq) * (1.0 / nb_freq);
            data[ch][x] = static_cast<float>(is->sample_array[i] * (1.0 - w * w));
            i += channels;
            if (i >= kSampleArraySize) i -= kSampleArraySize;
        }
        av_rdft_calc(is->rdft, data[ch]);
    }
    SDL_Rect column{is->xpos, 0, 1, is->height};
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(is->vis_texture, &column, reinterpret_cast<void**>(&pixels), &pitch) == 0) {
        pitch >>= 2;
        // Starts one row past the bottom and steps up before each write, which puts the lowest
        // frequencies at the bottom.
        pixels += pitch * is->height;
        for (int y = 0; y < is->height; ++y) {
            const double w = 1 / std::sqrt(nb_freq);
            // The outer square root compresses the range: with nb_freq 256, w is 1/16, and a
            // magnitude of 160000 becomes 10000 and then 100.
            const int a = static_cast<int>(std::sqrt(w * std::hypot(data[0][2 * y + 0], data[0][2 * y + 1])));
            const int b =
                channels == 2
                    ? static_cast<int>(std::sqrt(w * std::hypot(data[1][2 * y + 0], data[1][2 * y + 1])))
                    : a;
            // Capped at 255 so that a loud bin can't carry into the neighbouring colour byte. The
            // first channel is red, the second green and their mean blue; mono therefore comes out
            // grey.
            const uint32_t ca = static_cast<uint32_t>(std::min(a, 255));
            const uint32_t cb = static_cast<uint32_t>(std::min(b, 255));
            pixels -= pitch;
            *pixels = (ca << 16) + (cb << 8) + ((ca + cb) >> 1);
        }
        SDL_UnlockTexture(is->vis_texture);
    }
    SDL_RenderCopy(is->renderer, is->vis_texture, nullptr, nullptr);
    return true;
}

}  // namespace

void video_audio_display(FilePlayerState* is) {
    // Picks the smallest power of two that holds two floats per pixel row, so DrawSpectrum never
    // reads past its data: height 480 needs 960, giving 10 bits and nb_freq 512.
    int rdft_bits = 1;
    while ((1 << rdft_bits) < 2 * is->height) ++rdft_bits;
    const int nb_freq = 1 << (rdft_bits - 1);
    const int channels = std::max(1, is->audio_tgt.ch_layout.nb_channels);
    const bool waves = is->show_mode == SHOW_MODE_WAVES;

    std::lock_guard lock(is->sample_lock);
    // While paused the old start is reused, so the picture stands still although the clock runs
    // on.
    if (!is->paused) {
        const int data_used = waves ? is->width : 2 * nb_freq;
        is->last_i_start = SamplesStart(is, channels, data_used, waves);
    }
    const int i_start = is->last_i_start;

    if (waves) {
        DrawWaves(is, channels, i_start);
        return;
    }
    if (ensure_texture(is->renderer, &is->vis_texture, SDL_PIXELFORMAT_ARGB8888, is->width, is->height,
                       SDL_BLENDMODE_NONE, true) < 0)
        return;
    if (is->xpos >= is->width) is->xpos = 0;
    if (!DrawSpectrum(is, channels, i_start, rdft_bits, nb_freq)) {
        av_log(nullptr, AV_LOG_ERROR, "Failed to allocate buffers for RDFT, switching to waves display\n");
        is->show_mode = SHOW_MODE_WAVES;
        return;
    }
    if (!is->paused) ++is->xpos;
}

}  // namespace zvgpu::fileplay
