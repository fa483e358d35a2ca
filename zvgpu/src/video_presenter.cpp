/*
 * Shows decoded YUV pictures in an SDL window, with overlay text on top. Bind makes the window and
 * one of two outputs: a software renderer over the pixels of a WindowPixelOutput, or the renderer
 * from CreateChosenRenderer; m_output tells which is in use. SDLRender_YUV measures the window,
 * shrinks the picture when needed, uploads it to the texture, draws and presents, then records
 * what it showed. RedrawWhenChanged compares the window with that record to skip needless drawing.
 */
#include "zvgpu/src/video_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <shared_mutex>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "zvgpu/common/engine_init_lock.h"
#include "zvgpu/common/window_state_lock.h"
#include "zvgpu/src/foreign_window.h"
#include "zvgpu/src/letterbox.h"
#include "zvgpu/src/renderer_choice.h"

namespace zvgpu {

namespace {
constexpr int kMaxOsdLength = VideoPresenter::kOsdTextSize - 1;
}

VideoPresenter::~VideoPresenter() {
    DestroyRenderObjects();
    sws_freeContext(m_scaleCtx);
}

bool VideoPresenter::Bind(void* hostWindow) {
    DestroyRenderObjects();
    m_window = CreatePlayerWindow(hostWindow);
    if (!m_window) m_window = CreatePlayerWindow(hostWindow);
    if (!m_window) return false;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SoftwareRendererChosen()) {
        // The low 32 bits of the host window pointer are taken as the X window id.
        m_output = WindowPixelOutput::Open(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hostWindow)));
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(m_window, &width, &height);
        // Without an own connection or its renderer, m_output is empty and the ordinary renderer
        // is made below.
        if (m_output && !MakeFrameRenderer(width, height)) m_output.reset();
    }
    // No vertical sync: the play window's worker paces the pictures itself, and a present that waits for the
    // display (SDL imitates that wait on its software renderer) would cap fast play at the display's rate.
    if (!m_output) m_sdlRenderer = CreateChosenRenderer(m_window);
    if (!m_sdlRenderer) {
        DestroyRenderObjects();
        return false;
    }
    SDL_SetRenderDrawColor(m_sdlRenderer, 0, 0, 0, 255);
    m_renderOwner = std::this_thread::get_id();
    return true;
}

bool VideoPresenter::MakeFrameRenderer(int width, int height) {
    // The old renderer and surface draw into pixels that Resize may free, so they go first.
    ReleaseRenderer();
    uint8_t* pixels = m_output->Resize(width, height);
    if (!pixels) return false;
    m_frame = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, m_output->Pitch(),
                                                 SDL_PIXELFORMAT_RGB888);
    m_sdlRenderer = m_frame ? SDL_CreateSoftwareRenderer(m_frame) : nullptr;
    if (!m_sdlRenderer) return false;
    SDL_SetRenderDrawColor(m_sdlRenderer, 0, 0, 0, 255);
    return true;
}

// The order matters: SDL frees a renderer's textures along with it, so the texture goes before the
// renderer, and the surface goes after the renderer that draws into it.
void VideoPresenter::ReleaseRenderer() {
    m_osd.ReleaseLines();
    if (m_texture) SDL_DestroyTexture(m_texture);
    if (m_sdlRenderer) SDL_DestroyRenderer(m_sdlRenderer);
    if (m_frame) SDL_FreeSurface(m_frame);
    m_texture = nullptr;
    m_sdlRenderer = nullptr;
    m_frame = nullptr;
    m_textureWidth = 0;
    m_textureHeight = 0;
}

std::string VideoPresenter::RendererName() const {
    SDL_RendererInfo info{};
    return m_sdlRenderer && SDL_GetRendererInfo(m_sdlRenderer, &info) == 0 ? info.name : "";
}

uint32_t VideoPresenter::WindowId() const {
    return m_window ? SDL_GetWindowID(m_window) : 0;
}

void VideoPresenter::DestroyRenderObjects() {
    // A renderer watches the window's events: it must not go while another thread reads them.
    std::lock_guard<std::recursive_mutex> lock(EngineInitLock());
    ReleaseRenderer();
    m_output.reset();
    if (m_window) DestroyPlayerWindow(m_window);
    m_window = nullptr;
    // A default id equals no running thread's, so OwnedByCallingThread() is false until the next
    // Bind.
    m_renderOwner = {};
    m_shown = false;
}

bool VideoPresenter::Upload(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, int height,
                            int yPitch, int chromaPitch) {
    // The texture has the size of the uploaded planes, which for a shrunken picture is the
    // target's size and so changes with the window.
    if (!m_texture || m_textureWidth != width || m_textureHeight != height) {
        if (m_texture) SDL_DestroyTexture(m_texture);
        m_texture = SDL_CreateTexture(m_sdlRenderer, SDL_PIXELFORMAT_YV12, SDL_TEXTUREACCESS_STREAMING, width,
                                      height);
        m_textureWidth = m_texture ? width : 0;
        m_textureHeight = m_texture ? height : 0;
        if (!m_texture) return false;
    }
    return SDL_UpdateYUVTexture(m_texture, nullptr, y, yPitch, u, chromaPitch, v, chromaPitch) == 0;
}

bool VideoPresenter::RedrawWhenChanged(const AVFrame& picture, int scale, bool asked) {
    if (!m_window || !m_sdlRenderer || !picture.data[0]) return false;
    // SDL_GetWindowSize reports the size SDL last learned, so the pump comes first.
    const bool windowEvents = PumpWindowEvents(m_window, true);
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(m_window, &windowWidth, &windowHeight);
    const bool unchanged = m_shown && !asked && !windowEvents && !m_osdChanged && scale == m_shownScale &&
                           windowWidth == m_shownWidth && windowHeight == m_shownHeight;
    return unchanged || SDLRender_YUV(picture, scale);
}

bool VideoPresenter::SDLRender_YUV(const AVFrame& picture, int scale) {
    if (!m_window || !m_sdlRenderer || !picture.data[0]) return false;
    PumpWindowEvents(m_window);
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(m_window, &windowWidth, &windowHeight);
    // The own pixels must match the window's size. The new renderer starts without a texture,
    // which Upload then makes again.
    if (m_output && (windowWidth != m_output->Width() || windowHeight != m_output->Height()) &&
        !MakeFrameRenderer(windowWidth, windowHeight))
        return false;
    const TargetRect target = LetterboxRect(picture.width, picture.height, windowWidth, windowHeight, scale);
    const int w = picture.width;
    const int h = picture.height;
    const uint8_t* y = picture.data[0];
    const uint8_t* u = picture.data[1];
    const uint8_t* v = picture.data[2];

    // A target smaller than the picture gets the picture scaled to its size first: the renderer then
    // converts and copies only the pixels it shows, one to one.
    bool uploaded = false;
    // Areas are compared in 64 bits. A 1920x1080 picture (2,073,600 pixels) for a 640x360 target
    // (230,400) is scaled here; one for a target of equal or larger area is uploaded whole and
    // fitted by SDL_RenderCopy.
    if (target.w > 0 && target.h > 0 &&
        static_cast<long long>(target.w) * target.h < static_cast<long long>(w) * h) {
        m_scaleCtx = sws_getCachedContext(m_scaleCtx, w, h, AV_PIX_FMT_YUV420P, target.w, target.h,
                                          AV_PIX_FMT_YUV420P, SWS_AREA, nullptr, nullptr, nullptr);
        if (!m_scaleCtx) return false;
        // Rows have no padding: 640x360 takes 230,400 bytes for Y and 57,600 each for U and V,
        // 345,600 in total.
        m_scaled.resize(av_image_get_buffer_size(AV_PIX_FMT_YUV420P, target.w, target.h, 1));
        uint8_t* planes[4] = {};
        int pitches[4] = {};
        av_image_fill_arrays(planes, pitches, m_scaled.data(), AV_PIX_FMT_YUV420P, target.w, target.h, 1);
        // sws_scale returns the rows written; fewer than the target's height would leave part of
        // the buffer stale.
        if (sws_scale(m_scaleCtx, picture.data, picture.linesize, 0, h, planes, pitches) != target.h)
            return false;
        uploaded = Upload(planes[0], planes[1], planes[2], target.w, target.h, pitches[0], pitches[1]);
    } else {
        // Upload takes one pitch for both chroma planes.
        if (picture.linesize[1] != picture.linesize[2]) return false;
        uploaded = Upload(y, u, v, w, h, picture.linesize[0], picture.linesize[1]);
    }
    if (!uploaded) return false;
    // Drawing into SDL's window surface meets the window's size changes read by another thread; the own
    // connection's pixels only change here.
    std::shared_lock drawing(WindowStateLock(), std::defer_lock);
    if (!m_output) drawing.lock();
    if (SDL_RenderClear(m_sdlRenderer) != 0) return false;
    const SDL_Rect rect{target.x, target.y, target.w, target.h};
    if (SDL_RenderCopy(m_sdlRenderer, m_texture, nullptr, &rect) != 0) return false;
    if (m_osdLength > 0) m_osd.Draw(m_sdlRenderer, OsdText(), w, h, target);
    if (!Present()) return false;
    // Recorded after a successful present: a failed one leaves m_osdChanged set, so a new overlay
    // text is tried again.
    m_shown = true;
    m_shownScale = scale;
    m_shownWidth = windowWidth;
    m_shownHeight = windowHeight;
    m_osdChanged = false;
    ++m_presents;
    return true;
}

bool VideoPresenter::Present() {
    if (!m_output) {
        SDL_RenderPresent(m_sdlRenderer);
        return true;
    }
    // SDL queues drawing commands; the flush has them carried out in the pixels before Put sends
    // these.
    return SDL_RenderFlush(m_sdlRenderer) == 0 && m_output->Put();
}

void VideoPresenter::SetOsdText(const char* text, int length) {
    // strnlen stops at a zero byte or at length, so the text needs no terminator; null or a length
    // of 0 or less counts as empty.
    const size_t own = text && length > 0 ? strnlen(text, static_cast<size_t>(length)) : 0;
    // A 60-byte text is cut to 49 bytes. If a three-byte character starts at byte 48, byte 49 is a
    // continuation byte, so kept drops to 48, where the lead byte stops the loop.
    size_t kept = std::min<size_t>(own, kMaxOsdLength);
    // Never keep the first bytes of a UTF-8 character whose remaining bytes were cut off.
    while (kept > 0 && kept < own && (static_cast<uint8_t>(text[kept]) & 0xC0) == 0x80) --kept;
    if (kept > 0 && (kept != static_cast<size_t>(m_osdLength) || std::memcmp(m_osdText, text, kept) != 0)) {
        std::memset(m_osdText, 0, sizeof m_osdText);
        std::memcpy(m_osdText, text, kept);
        m_osdChanged = true;
    }
    if (kept == 0 && m_osdLength > 0) m_osdChanged = true;
    m_osdLength = static_cast<int>(kept);
}

void VideoPresenter::ClearOsdText() {
    if (m_osdLength > 0) m_osdChanged = true;
    // The bytes stay, but the length decides: OsdText() gives an empty string, and setting the
    // same text again counts as a change.
    m_osdLength = 0;
}

}  // namespace zvgpu
