#pragma once
// Pictures of a file play in the host's window: the fitted rectangle, textures in the picture's own format
// where SDL has one, and the drawing of the current view.
#include <SDL_blendmode.h>
#include <SDL_rect.h>

#include <cstdint>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

struct AVFrame;
struct SDL_Renderer;
struct SDL_Texture;
struct SwsContext;

namespace zvgpu::fileplay {

struct FilePlayerState;

// The largest rectangle of the picture's shape (its sample aspect ratio applied) centred in the area, with
// even width and height and at least 1 x 1.
SDL_Rect fit_display_rect(int scr_xleft, int scr_ytop, int scr_width, int scr_height, int pic_width,
                          int pic_height, AVRational pic_sar);

// The SDL texture format that takes the pixel format as it is (SDL_PIXELFORMAT_UNKNOWN: convert to BGRA),
// and the blend mode it is drawn with.
struct TextureFormat {
    uint32_t sdlFormat;
    SDL_BlendMode blendMode;
};
TextureFormat TextureFormatFor(AVPixelFormat format);

// 0, or -1. A texture of that format and size is kept; cleared to zero bytes when asked.
int ensure_texture(SDL_Renderer* renderer, SDL_Texture** texture, uint32_t new_format, int new_width,
                   int new_height, SDL_BlendMode blendmode, bool init_texture);
// 0, or a negative value.
int upload_picture(SDL_Renderer* renderer, SDL_Texture** tex, AVFrame* frame, SwsContext** img_convert_ctx);

void draw_video_picture(FilePlayerState* is);
void draw_current_view(FilePlayerState* is);
// The waves or the spectrum of the sound being played.
void video_audio_display(FilePlayerState* is);

}  // namespace zvgpu::fileplay
