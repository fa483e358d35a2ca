#include "zvgpu/src/zv_play.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "zvgpu/common/engine_init_lock.h"
#include "zvgpu/src/foreign_window.h"
#include "zvgpu/src/letterbox.h"
#include "zvgpu/src/library_init.h"
#include "zvgpu/src/picture_encoder.h"
#include "zvgpu/src/resolution_by_sps.h"
#include "zvgpu/src/wide_path.h"
#include "zvgpu/src/yuv_bmp.h"

namespace zvgpu {

namespace {

constexpr int kMaxSetupTries = 600;
constexpr auto kMaxSetupTime = std::chrono::milliseconds(120000);
constexpr int kMaxOsdLength = CZVPlay::kOsdTextSize - 1;
constexpr const char* kHardwareDevices[] = {"vaapi", "vdpau", "cuda"};

bool IsPlanar420(int format) {
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

}  // namespace

CZVPlay::CZVPlay() {
    m_packet = av_packet_alloc();
    InitLibrariesOnce();
}

CZVPlay::~CZVPlay() {
    Cleanup();
    DestroyRenderObjects();
    av_packet_free(&m_packet);
}

int CZVPlay::ZVPLAY_InitVideoParam(const VideoDecodeParam& param, int /*bConfigAcc*/) {
    const AVCodecID codecId = param.videoType == 1 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
    // A player set up again for the other codec must not keep decoding with the old one.
    if (m_decoder && m_decoder->id != codecId) Cleanup();
    m_videoType = param.videoType;
    m_width = param.width;
    m_height = param.height;
    m_frameRate = param.framerate;
    m_exitFlag = 0;
    m_lastResult = 0;
    if (!m_packet) return -1;

    const auto start = std::chrono::steady_clock::now();
    for (int tries = 1;; ++tries) {
        if (!m_decoder) m_decoder = avcodec_find_decoder(codecId);
        if (m_decoder && !m_pCodecCtx) m_pCodecCtx = avcodec_alloc_context3(m_decoder);
        if (!m_pCodecParserCtx && (m_pCodecParserCtx = av_parser_init(codecId))) {
            // Every push is one whole access unit: the parser hands it on at once instead of waiting for the
            // start of the next one.
            m_pCodecParserCtx->flags |= PARSER_FLAG_COMPLETE_FRAMES;
        }
        if (tries >= kMaxSetupTries) return -1;
        if (std::chrono::steady_clock::now() - start >= kMaxSetupTime) return -1;
        if (m_decoder && m_pCodecCtx && m_pCodecParserCtx) return 0;
        if (m_exitFlag) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

AVPixelFormat CZVPlay::GetHwFormat(AVCodecContext* context, const AVPixelFormat* formats) {
    const auto* self = static_cast<const CZVPlay*>(context->opaque);
    for (const AVPixelFormat* f = formats; *f != AV_PIX_FMT_NONE; ++f) {
        if (*f == self->m_hw_pix_fmt) return *f;
    }
    for (const AVPixelFormat* f = formats; *f != AV_PIX_FMT_NONE; ++f) {
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(*f);
        if (d && !(d->flags & AV_PIX_FMT_FLAG_HWACCEL)) return *f;
    }
    return AV_PIX_FMT_NONE;
}

void CZVPlay::ChooseHardwareDevice() {
    // A binding tried again after a failure chooses anew.
    av_buffer_unref(&m_hw_device_ctx);
    av_buffer_unref(&m_pCodecCtx->hw_device_ctx);
    m_hwType = AV_HWDEVICE_TYPE_NONE;
    m_hw_pix_fmt = AV_PIX_FMT_NONE;
    for (const char* name : kHardwareDevices) {
        const AVHWDeviceType type = av_hwdevice_find_type_by_name(name);
        if (type == AV_HWDEVICE_TYPE_NONE) continue;
        AVPixelFormat format = AV_PIX_FMT_NONE;
        for (int i = 0; const AVCodecHWConfig* config = avcodec_get_hw_config(m_decoder, i); ++i) {
            if ((config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX) && config->device_type == type) {
                format = config->pix_fmt;
                break;
            }
        }
        if (format == AV_PIX_FMT_NONE) continue;
        AVBufferRef* device = nullptr;
        if (av_hwdevice_ctx_create(&device, type, nullptr, nullptr, 0) < 0) continue;
        m_hw_device_ctx = device;
        m_hw_pix_fmt = format;
        m_hwType = type;
        m_pCodecCtx->hw_device_ctx = av_buffer_ref(device);
        m_pCodecCtx->opaque = this;
        m_pCodecCtx->get_format = GetHwFormat;
        m_pCodecCtx->thread_count = 1;
        if (type == AV_HWDEVICE_TYPE_CUDA) m_pCodecCtx->hwaccel_flags |= AV_HWACCEL_FLAG_ALLOW_HIGH_DEPTH;
        return;
    }
}

bool CZVPlay::CreateRenderObjects() {
    DestroyRenderObjects();
    m_window = CreateWindowOnForeign(m_hostWindow);
    if (!m_window) m_window = CreateWindowOnForeign(m_hostWindow);
    if (!m_window) return false;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // No vertical sync: the play window's worker paces the pictures itself, and a present that waits for the
    // display (SDL imitates that wait on its software renderer) would cap fast play at the display's rate.
    m_sdlRenderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED);
    if (!m_sdlRenderer) m_sdlRenderer = SDL_CreateRenderer(m_window, -1, 0);
    if (!m_sdlRenderer) {
        DestroyRenderObjects();
        return false;
    }
    SDL_SetRenderDrawColor(m_sdlRenderer, 0, 0, 0, 255);
    m_renderOwner = std::this_thread::get_id();
    return true;
}

void CZVPlay::DestroyRenderObjects() {
    std::lock_guard<std::recursive_mutex> lock(EngineInitLock());
    if (m_texture) SDL_DestroyTexture(m_texture);
    if (m_sdlRenderer) SDL_DestroyRenderer(m_sdlRenderer);
    if (m_window) SDL_DestroyWindow(m_window);
    m_texture = nullptr;
    m_sdlRenderer = nullptr;
    m_window = nullptr;
    m_textureWidth = 0;
    m_textureHeight = 0;
    m_renderOwner = {};
}

int CZVPlay::SetShowWnd(void* window, int windowNumber) {
    std::lock_guard<std::recursive_mutex> videoLock(m_videoLock);
    if (!window) {
        m_hostWindow = nullptr;
        return -1;
    }
    std::lock_guard<std::recursive_mutex> initLock(EngineInitLock());
    m_windowNumber = windowNumber;
    m_hostWindow = window;
    if (!m_decoder || !m_pCodecCtx) return -1;

    const bool open = avcodec_is_open(m_pCodecCtx);
    if (!open) {
        m_pCodecCtx->pix_fmt = AV_PIX_FMT_YUV420P;
        m_pCodecCtx->width = m_pCodecCtx->coded_width = m_width;
        m_pCodecCtx->height = m_pCodecCtx->coded_height = m_height;
        m_pCodecCtx->time_base = {1, std::max(m_frameRate, 1)};
        m_pCodecCtx->codec_type = AVMEDIA_TYPE_VIDEO;
        m_pCodecCtx->flags |= AV_CODEC_FLAG_LOW_DELAY;
        m_pCodecCtx->extra_hw_frames = 1;
        ChooseHardwareDevice();
    }
    if (!CreateRenderObjects()) return -1;
    if (!open && avcodec_open2(m_pCodecCtx, m_decoder, nullptr) < 0) return -1;
    if (!m_pFrame) m_pFrame = av_frame_alloc();
    if (!m_pFrame) return -1;
    av_packet_unref(m_packet);
    return 0;
}

int CZVPlay::ZVPLAY_DecoderContextValid() const {
    // Only an opened decoder (after a binding) takes packets; FFmpeg's flush of an unopened one would crash.
    return m_decoder && m_pCodecCtx && avcodec_is_open(m_pCodecCtx) && m_pCodecParserCtx && m_lastResult != -2
               ? 1
               : 0;
}

void CZVPlay::Rebuild() {
    Cleanup();
    const VideoDecodeParam param{m_width, m_height, m_videoType, m_frameRate, 0};
    ZVPLAY_InitVideoParam(param, 1);
    SetShowWnd(m_hostWindow, 0);
}

int CZVPlay::DecodeOneFrame(const uint8_t* data, uint32_t size, int bKey, int32_t* frameBytes, int32_t* width,
                            int32_t* height, bool show) {
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    if (!ZVPLAY_DecoderContextValid()) {
        if (!bKey) return -2;
        Rebuild();
        if (!ZVPLAY_DecoderContextValid()) return -2;
    }
    const int length = static_cast<int>(std::min<uint32_t>(size, INT32_MAX));
    if (bKey && data && length > 0) {
        uint16_t w = 0;
        uint16_t h = 0;
        if (ZVPLAY_GetResolutionBySPS(m_videoType, data, length, &w, &h) && (w != m_width || h != m_height)) {
            m_width = w;
            m_height = h;
            Rebuild();
            if (!ZVPLAY_DecoderContextValid()) return -2;
        }
    }

    const FrameOutputs outputs{frameBytes, width, height};
    if (!data) {
        ZVPLAY_DecodeVideoAndShow(nullptr, true, outputs);
        return m_lastResult;
    }
    const uint8_t* rest = data;
    int remaining = length;
    for (;;) {
        uint8_t* out = nullptr;
        int outSize = 0;
        const int used = av_parser_parse2(m_pCodecParserCtx, m_pCodecCtx, &out, &outSize, rest, remaining,
                                          AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        // Stops on an error, and when the parser neither takes bytes nor gives an access unit: all data was
        // taken and handed on.
        if (used < 0 || (used == 0 && outSize == 0)) break;
        rest += used;
        remaining -= used;
        if (outSize <= 1) continue;
        m_packet->data = out;
        m_packet->size = outSize;
        ZVPLAY_DecodeVideoAndShow(m_packet, show, outputs);
    }
    av_packet_unref(m_packet);
    return m_lastResult;
}

int CZVPlay::ZVPLAY_DecodeVideoAndShow(AVPacket* packet, bool show, const FrameOutputs& outputs) {
    int ret = avcodec_send_packet(m_pCodecCtx, packet);
    if (packet) av_packet_unref(packet);
    if (ret < 0) {
        avcodec_flush_buffers(m_pCodecCtx);
        return ret;
    }
    for (;;) {
        ret = avcodec_receive_frame(m_pCodecCtx, m_pFrame);
        if (ret == AVERROR_EOF) avcodec_flush_buffers(m_pCodecCtx);
        if (ret < 0) break;
        m_lastResult = show ? ZVPLAY_ShowVideoFrame(m_pFrame, outputs) : 0;
        av_frame_unref(m_pFrame);
    }
    return 0;
}

int CZVPlay::ZVPLAY_ShowVideoFrame(AVFrame* frame, const FrameOutputs& outputs) {
    if (!frame) return -2;
    if (outputs.frameBytes) *outputs.frameBytes = frame->width * frame->height * 3 / 2;
    if (outputs.width) *outputs.width = frame->width;
    if (outputs.height) *outputs.height = frame->height;
    return ShowVideoFrameToWindow(frame);
}

int CZVPlay::ShowVideoFrameToWindow(AVFrame* frame) {
    const AVFrame* picture = frame;
    const bool fromHardware = m_hwType != AV_HWDEVICE_TYPE_NONE && frame->format == m_hw_pix_fmt;
    if (fromHardware) {
        if (!m_transferFrame) m_transferFrame = av_frame_alloc();
        if (!m_transferFrame) return -1;
        av_frame_unref(m_transferFrame);
        if (av_hwframe_transfer_data(m_transferFrame, frame, 0) < 0) return -1;
        picture = m_transferFrame;
    }
    if (CopyDecodeFrameToBuffer(picture) < 0) return -1;
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    if (SDLRender_YUV(m_picture, m_displayScale)) return 0;
    return fromHardware ? 0 : -1;
}

int CZVPlay::CopyDecodeFrameToBuffer(const AVFrame* frame) {
    if (!m_sdlRenderer) return -1;
    const int w = frame->width;
    const int h = frame->height;
    const int size = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, w, h, 1);
    if (size <= 0) return -1;
    // Buffer and texture follow the decoded size, whatever the parameter sets announced.
    if (!m_texture || m_textureWidth != w || m_textureHeight != h) {
        if (m_texture) SDL_DestroyTexture(m_texture);
        m_texture = SDL_CreateTexture(m_sdlRenderer, SDL_PIXELFORMAT_YV12, SDL_TEXTUREACCESS_STREAMING, w, h);
        m_textureWidth = w;
        m_textureHeight = h;
    }
    m_picture.data.resize(size);
    m_picture.width = w;
    m_picture.height = h;
    if (IsPlanar420(frame->format)) {
        return av_image_copy_to_buffer(m_picture.data.data(), size, frame->data, frame->linesize,
                                       AV_PIX_FMT_YUV420P, w, h, 1) < 0
                   ? -1
                   : 0;
    }
    m_convertCtx = sws_getCachedContext(m_convertCtx, w, h, static_cast<AVPixelFormat>(frame->format), w, h,
                                        AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_convertCtx) return -1;
    uint8_t* planes[4] = {};
    int pitches[4] = {};
    if (av_image_fill_arrays(planes, pitches, m_picture.data.data(), AV_PIX_FMT_YUV420P, w, h, 1) < 0)
        return -1;
    return sws_scale(m_convertCtx, frame->data, frame->linesize, 0, h, planes, pitches) == h ? 0 : -1;
}

bool CZVPlay::SDLRender_YUV(const PlanarPicture& picture, int scale) {
    if (!m_window || !m_sdlRenderer || !m_texture || picture.data.empty()) return false;
    if (picture.width != m_textureWidth || picture.height != m_textureHeight) return false;
    PumpWindowEvents();
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(m_window, &windowWidth, &windowHeight);
    const TargetRect target = LetterboxRect(picture.width, picture.height, windowWidth, windowHeight, scale);
    const int w = picture.width;
    const int cw = (w + 1) / 2;
    const uint8_t* y = picture.data.data();
    const uint8_t* u = y + static_cast<size_t>(w) * picture.height;
    const uint8_t* v = u + static_cast<size_t>(cw) * ((picture.height + 1) / 2);
    if (SDL_UpdateYUVTexture(m_texture, nullptr, y, w, u, cw, v, cw) != 0) return false;
    if (SDL_RenderClear(m_sdlRenderer) != 0) return false;
    const SDL_Rect rect{target.x, target.y, target.w, target.h};
    if (SDL_RenderCopy(m_sdlRenderer, m_texture, nullptr, &rect) != 0) return false;
    SDL_RenderPresent(m_sdlRenderer);
    return true;
}

int CZVPlay::ShowLastFrame() {
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    if (!ZVPLAY_DecoderContextValid()) return -2;
    SDLRender_YUV(m_picture, m_displayScale);
    return 0;
}

int CZVPlay::SetOSDText(const char* text, int length) {
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    const size_t own = text && length > 0 ? strnlen(text, static_cast<size_t>(length)) : 0;
    size_t kept = std::min<size_t>(own, kMaxOsdLength);
    // Never keep the first bytes of a UTF-8 character whose remaining bytes were cut off.
    while (kept > 0 && kept < own && (static_cast<uint8_t>(text[kept]) & 0xC0) == 0x80) --kept;
    if (kept > 0) {
        std::memset(m_osdText, 0, sizeof m_osdText);
        std::memcpy(m_osdText, text, kept);
    }
    m_osdLength = static_cast<int>(kept);
    return 0;
}

int CZVPlay::ZVPLAY_SavePictureFile(const wchar_t* path, int pictureType) {
    if (!path) return -1;
    const std::string file = WidePathToUtf8(path);
    CreatePathFolders(file);
    if (pictureType < 0 || pictureType > 2) return -1;
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    if (m_picture.data.empty()) return -1;
    const uint8_t* yuv = m_picture.data.data();
    switch (pictureType) {
        case 0:
            return SaveYuvAsPicture(yuv, m_picture.width, m_picture.height, PictureFormat::kJpeg, file);
        case 1:
            return SaveYuvAsPicture(yuv, m_picture.width, m_picture.height, PictureFormat::kPng, file);
        default:
            return SaveYuvAsBmp(yuv, m_picture.width, m_picture.height, file);
    }
}

void CZVPlay::Cleanup() {
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    m_exitFlag = 1;
    av_buffer_unref(&m_hw_device_ctx);
    if (m_pCodecParserCtx) av_parser_close(m_pCodecParserCtx);
    m_pCodecParserCtx = nullptr;
    avcodec_free_context(&m_pCodecCtx);
    av_frame_free(&m_pFrame);
    av_frame_free(&m_transferFrame);
    m_decoder = nullptr;
    m_hwType = AV_HWDEVICE_TYPE_NONE;
    m_hw_pix_fmt = AV_PIX_FMT_NONE;
    m_lastResult = 0;
    m_picture = {};
    sws_freeContext(m_convertCtx);
    m_convertCtx = nullptr;
    // SDL's render objects belong to the thread that made them; another thread leaves them to their owner,
    // which releases them at its next rebuild or at the player's end.
    if (m_renderOwner == std::this_thread::get_id()) DestroyRenderObjects();
    m_osdLength = 0;
}

PlanarPicture CZVPlay::LastPicture() {
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    return m_picture;
}

std::string CZVPlay::OsdText() {
    std::lock_guard<std::recursive_mutex> lock(m_videoLock);
    return std::string(m_osdText, m_osdLength);
}

}  // namespace zvgpu
