/*
 * Draws a file play's current view through an SDL renderer. Each draw clears the target, then
 * hands over to the sound view or to the picture path, which takes the last shown picture from the
 * queue, fits it into the play area, uploads it once into a streaming texture and copies that to
 * the target. The texture and the scaler context live in the player state and are reused until the
 * size or format changes. Formats without an SDL equal go through swscale to BGRA.
 */
#include "zvgpu/fileplay/video_output.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <shared_mutex>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "zvgpu/common/window_state_lock.h"
#include "zvgpu/fileplay/player_state.h"

namespace zvgpu::fileplay {
namespace {
constexpr int kScalerFlags = SWS_BICUBIC;

struct FormatEntry {
    AVPixelFormat format;
    uint32_t texture_format;
};

// Both formats of a pair have the same memory layout, so the samples are copied without
// conversion. SDL names its 32-bit formats by the native integer, hence FFmpeg's native-endian
// aliases: on a little-endian machine AV_PIX_FMT_RGB32 and ARGB8888 both lie in memory as B, G, R,
// A.
constexpr FormatEntry kTextureFormats[] = {
    {AV_PIX_FMT_RGB8, SDL_PIXELFORMAT_RGB332},
    {AV_PIX_FMT_RGB444, SDL_PIXELFORMAT_RGB444},
    {AV_PIX_FMT_RGB555, SDL_PIXELFORMAT_RGB555},
    {AV_PIX_FMT_BGR555, SDL_PIXELFORMAT_BGR555},
    {AV_PIX_FMT_RGB565, SDL_PIXELFORMAT_RGB565},
    {AV_PIX_FMT_BGR565, SDL_PIXELFORMAT_BGR565},
    {AV_PIX_FMT_RGB24, SDL_PIXELFORMAT_RGB24},
    {AV_PIX_FMT_BGR24, SDL_PIXELFORMAT_BGR24},
    {AV_PIX_FMT_0RGB32, SDL_PIXELFORMAT_RGB888},
    {AV_PIX_FMT_0BGR32, SDL_PIXELFORMAT_BGR888},
    {AV_PIX_FMT_NE(RGB0, 0BGR), SDL_PIXELFORMAT_RGBX8888},
    {AV_PIX_FMT_NE(BGR0, 0RGB), SDL_PIXELFORMAT_BGRX8888},
    {AV_PIX_FMT_RGB32, SDL_PIXELFORMAT_ARGB8888},
    {AV_PIX_FMT_RGB32_1, SDL_PIXELFORMAT_RGBA8888},
    {AV_PIX_FMT_BGR32, SDL_PIXELFORMAT_ABGR8888},
    {AV_PIX_FMT_BGR32_1, SDL_PIXELFORMAT_BGRA8888},
    {AV_PIX_FMT_YUV420P, SDL_PIXELFORMAT_IYUV},
    {AV_PIX_FMT_YUYV422, SDL_PIXELFORMAT_YUY2},
    {AV_PIX_FMT_UYVY422, SDL_PIXELFORMAT_UYVY},
};

// Clears the lowest bit: 1821 gives 1820, and 1 gives 0, which fit_display_rect raises to 1 at its
// end.
int EvenDown(int64_t value) {
    return static_cast<int>(value & ~1);
}

// SDL keeps one conversion mode for the whole process, so draw_video_picture sets it just before
// its copy and calls again with null to put AUTOMATIC back.
void SetYuvConversionMode(const AVFrame* frame) {
    SDL_YUV_CONVERSION_MODE mode = SDL_YUV_CONVERSION_AUTOMATIC;
    if (frame && (frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUYV422 ||
                  frame->format == AV_PIX_FMT_UYVY422)) {
        // Full range is tested first and wins over the colorspace: a full-range BT.709 frame gets
        // the JPEG mode.
        if (frame->color_range == AVCOL_RANGE_JPEG)
            mode = SDL_YUV_CONVERSION_JPEG;
        else if (frame->colorspace == AVCOL_SPC_BT709)
            mode = SDL_YUV_CONVERSION_BT709;
        else if (frame->colorspace == AVCOL_SPC_BT470BG || frame->colorspace == AVCOL_SPC_SMPTE170M ||
                 frame->colorspace == AVCOL_SPC_SMPTE240M)
            mode = SDL_YUV_CONVERSION_BT601;
    }
    SDL_SetYUVConversionMode(mode);
}
}  // namespace

// Tries the full height first and falls back to the full width when that is too wide. A 1920x1080
// picture with square pixels in a 1280x1024 area would need a width of 1820, so it becomes
// 1280x720 at y offset (1024 - 720) / 2 = 152.
SDL_Rect fit_display_rect(int scr_xleft, int scr_ytop, int scr_width, int scr_height, int pic_width,
                          int pic_height, AVRational pic_sar) {
    AVRational aspect_ratio = pic_sar;
    // A sample aspect ratio of 0 means unknown in FFmpeg; it is taken as square pixels, which also
    // keeps the division by aspect below from seeing zero.
    if (av_cmp_q(aspect_ratio, av_make_q(0, 1)) <= 0) aspect_ratio = av_make_q(1, 1);
    aspect_ratio = av_mul_q(aspect_ratio, av_make_q(pic_width, pic_height));
    const double aspect = av_q2d(aspect_ratio);

    int64_t height = scr_height;
    int64_t width = EvenDown(std::llround(static_cast<double>(height) * aspect));
    if (width > scr_width) {
        width = scr_width;
        height = EvenDown(std::llround(static_cast<double>(width) / aspect));
    }
    SDL_Rect rect;
    rect.x = scr_xleft + static_cast<int>((scr_width - width) / 2);
    rect.y = scr_ytop + static_cast<int>((scr_height - height) / 2);
    rect.w = std::max(static_cast<int>(width), 1);
    rect.h = std::max(static_cast<int>(height), 1);
    return rect;
}

TextureFormat TextureFormatFor(AVPixelFormat format) {
    for (const FormatEntry& entry : kTextureFormats) {
        if (entry.format != format) continue;
        // These four carry an alpha channel and are blended over the cleared background; the other
        // formats simply overwrite it.
        const bool alpha = format == AV_PIX_FMT_RGB32 || format == AV_PIX_FMT_RGB32_1 ||
                           format == AV_PIX_FMT_BGR32 || format == AV_PIX_FMT_BGR32_1;
        return {entry.texture_format, alpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE};
    }
    return {SDL_PIXELFORMAT_UNKNOWN, SDL_BLENDMODE_NONE};
}

// After a failed creation *texture is null, not dangling, so the next call can start afresh.
int ensure_texture(SDL_Renderer* renderer, SDL_Texture** texture, uint32_t new_format, int new_width,
                   int new_height, SDL_BlendMode blendmode, bool init_texture) {
    uint32_t format = 0;
    int access = 0;
    int w = 0;
    int h = 0;
    if (*texture && SDL_QueryTexture(*texture, &format, &access, &w, &h) == 0 && new_width == w &&
        new_height == h && new_format == format)
        return 0;
    if (*texture) SDL_DestroyTexture(*texture);
    *texture = SDL_CreateTexture(renderer, new_format, SDL_TEXTUREACCESS_STREAMING, new_width, new_height);
    if (!*texture) return -1;
    if (SDL_SetTextureBlendMode(*texture, blendmode) < 0) return -1;
    // The content of a new texture is undefined until written. upload_picture passes false because
    // it fills the whole picture itself.
    if (init_texture) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(*texture, nullptr, &pixels, &pitch) < 0) return -1;
        std::memset(pixels, 0, static_cast<size_t>(pitch) * new_height);
        SDL_UnlockTexture(*texture);
    }
    av_log(nullptr, AV_LOG_VERBOSE, "Created %dx%d texture with %s.\n", new_width, new_height,
           SDL_GetPixelFormatName(new_format));
    return 0;
}

int upload_picture(SDL_Renderer* renderer, SDL_Texture** tex, AVFrame* frame, SwsContext** img_convert_ctx) {
    const TextureFormat target = TextureFormatFor(static_cast<AVPixelFormat>(frame->format));
    // For the conversion case the texture is ARGB8888, which on a little-endian machine has the
    // byte order of the AV_PIX_FMT_BGRA that the scaler writes below.
    const uint32_t sdl_format = target.sdlFormat == SDL_PIXELFORMAT_UNKNOWN
                                    ? static_cast<uint32_t>(SDL_PIXELFORMAT_ARGB8888)
                                    : target.sdlFormat;
    if (ensure_texture(renderer, tex, sdl_format, frame->width, frame->height, target.blendMode, false) < 0)
        return -1;
    if (sdl_format == SDL_PIXELFORMAT_IYUV) {
        if (frame->linesize[0] > 0 && frame->linesize[1] > 0 && frame->linesize[2] > 0)
            return SDL_UpdateYUVTexture(*tex, nullptr, frame->data[0], frame->linesize[0], frame->data[1],
                                        frame->linesize[1], frame->data[2], frame->linesize[2]);
        // With negative linesizes data[] points at the top row and the rows run backwards in
        // memory. SDL is given the lowest address and a positive pitch, so the texture holds the
        // picture upside down, and draw_video_picture turns it back with flip_v.
        if (frame->linesize[0] < 0 && frame->linesize[1] < 0 && frame->linesize[2] < 0) {
            // Rounded up, as 4:2:0 chroma covers an odd last line too: a height of 5 has 3 chroma
            // lines.
            const int chroma_lines = (frame->height + 1) / 2;
            return SDL_UpdateYUVTexture(
                *tex, nullptr, frame->data[0] + frame->linesize[0] * (frame->height - 1), -frame->linesize[0],
                frame->data[1] + frame->linesize[1] * (chroma_lines - 1), -frame->linesize[1],
                frame->data[2] + frame->linesize[2] * (chroma_lines - 1), -frame->linesize[2]);
        }
        av_log(nullptr, AV_LOG_ERROR, "Mixed negative and positive linesizes are not supported.\n");
        return -1;
    }
    // Source and target sizes are equal, so swscale only changes the pixel format. The cached
    // context is replaced when the frame's size or format differs from the last call.
    if (target.sdlFormat == SDL_PIXELFORMAT_UNKNOWN) {
        *img_convert_ctx = sws_getCachedContext(
            *img_convert_ctx, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
            frame->width, frame->height, AV_PIX_FMT_BGRA, kScalerFlags, nullptr, nullptr, nullptr);
        if (!*img_convert_ctx) {
            av_log(nullptr, AV_LOG_FATAL, "Cannot initialize the conversion context\n");
            return -1;
        }
        // BGRA is packed, so the lock fills only the first pointer and pitch; the other planes
        // stay null.
        uint8_t* pixels[4] = {};
        int pitch[4] = {};
        if (SDL_LockTexture(*tex, nullptr, reinterpret_cast<void**>(pixels), pitch) < 0) return -1;
        sws_scale(*img_convert_ctx, frame->data, frame->linesize, 0, frame->height, pixels, pitch);
        SDL_UnlockTexture(*tex);
        return 0;
    }
    if (frame->linesize[0] < 0)
        return SDL_UpdateTexture(*tex, nullptr, frame->data[0] + frame->linesize[0] * (frame->height - 1),
                                 -frame->linesize[0]);
    return SDL_UpdateTexture(*tex, nullptr, frame->data[0], frame->linesize[0]);
}

void draw_video_picture(FilePlayerState* is) {
    QueuedFrame* vp = frame_queue_peek_last(&is->pictq);
    const SDL_Rect rect =
        fit_display_rect(is->xleft, is->ytop, is->width, is->height, vp->width, vp->height, vp->sar);
    // The queue keeps the last shown picture, so a redraw without a new one finds it uploaded and
    // reuses the texture. A failed upload leaves the flag clear and is tried again at the next
    // draw.
    if (!vp->uploaded) {
        if (upload_picture(is->renderer, &is->vid_texture, vp->frame, &is->img_convert_ctx) < 0) return;
        vp->uploaded = 1;
        vp->flip_v = vp->frame->linesize[0] < 0;
    }
    SetYuvConversionMode(vp->frame);
    SDL_RenderCopyEx(is->renderer, is->vid_texture, nullptr, &rect, 0, nullptr,
                     vp->flip_v ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    SetYuvConversionMode(nullptr);
}

void draw_current_view(FilePlayerState* is) {
    if (!is->renderer || is->width <= 0 || is->height <= 0) return;
    // Held from the clear through the present, so a thread that takes this lock exclusively waits
    // until the drawing is complete.
    std::shared_lock drawing(WindowStateLock());
    SDL_SetRenderDrawColor(is->renderer, 0, 0, 0, 255);
    SDL_RenderClear(is->renderer);
    // The sound view needs an audio stream; without one the picture is drawn whatever show_mode
    // says.
    if (is->audio_st && is->show_mode != SHOW_MODE_VIDEO)
        video_audio_display(is);
    else if (is->video_st)
        draw_video_picture(is);
    SDL_RenderPresent(is->renderer);
}

}  // namespace zvgpu::fileplay
