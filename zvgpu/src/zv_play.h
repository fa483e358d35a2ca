#pragma once
// CZVPlay: the live decoder and renderer of one play window. A worker pushes raw H.264/H.265 access units;
// the player parses, decodes and draws each into the native window bound to it, keeps the last picture for
// redraws and snapshots, and rebuilds itself when a key frame announces another picture size.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zvgpu/audio/player_audio.h"
#include "zvgpu/include/zvgpu.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
}

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SwsContext;

namespace zvgpu {

// The picture buffer: the last presented picture as planar YUV 4:2:0 without padding.
struct PlanarPicture {
    std::vector<uint8_t> data;
    int width = 0;
    int height = 0;
};

class CZVPlay {
public:
    static constexpr int kOsdTextSize = 50;

    CZVPlay();
    ~CZVPlay();
    CZVPlay(const CZVPlay&) = delete;
    CZVPlay& operator=(const CZVPlay&) = delete;

    // Decoder, decoder context and parser for the record's codec: 0, or -1 after 600 tries, 120 s, or a
    // raised exit flag.
    int ZVPLAY_InitVideoParam(const VideoDecodeParam& param, int bConfigAcc);
    // Binds the X11 window id, chooses hardware or software decoding and opens the decoder: 0 or -1.
    int SetShowWnd(void* window, int windowNumber);
    // Parses, decodes and (with show) presents one access unit; null data drains. The outcome of the last
    // presentation, or -2 when the decoder is not usable.
    int DecodeOneFrame(const uint8_t* data, uint32_t size, int bKey, int32_t* frameBytes, int32_t* width,
                       int32_t* height, bool show);
    int ShowLastFrame();
    int SetOSDText(const char* text, int length);
    void SetDisplayScale(int scale) { m_displayScale = scale; }
    // Writes the last presented picture: type 0 JPEG, 1 PNG, 2 BMP.
    int ZVPLAY_SavePictureFile(const wchar_t* path, int pictureType);
    void SetExitFlag() { m_exitFlag = 1; }
    // Releases decoder and frames at once; the render objects only on the thread that made them. The player
    // stays usable for a later set-up.
    void Cleanup();
    int ZVPLAY_DecoderContextValid() const;

    // The player's audio side: voice decoding into the process's sound output.
    CZVPlayAudio& Audio() { return m_audio; }

    // Copies of the state that the engine's tests look at.
    PlanarPicture LastPicture();
    std::string OsdText();
    bool HardwareDecoding() const { return m_hwType != AV_HWDEVICE_TYPE_NONE; }

private:
    struct FrameOutputs {
        int32_t* frameBytes;
        int32_t* width;
        int32_t* height;
    };

    int ZVPLAY_DecodeVideoAndShow(AVPacket* packet, bool show, const FrameOutputs& outputs);
    int ZVPLAY_ShowVideoFrame(AVFrame* frame, const FrameOutputs& outputs);
    int ShowVideoFrameToWindow(AVFrame* frame);
    int CopyDecodeFrameToBuffer(const AVFrame* frame);
    bool SDLRender_YUV(const PlanarPicture& picture, int scale);
    void ChooseHardwareDevice();
    bool CreateRenderObjects();
    void DestroyRenderObjects();
    void Rebuild();
    static AVPixelFormat GetHwFormat(AVCodecContext* context, const AVPixelFormat* formats);

    const AVCodec* m_decoder = nullptr;
    AVCodecContext* m_pCodecCtx = nullptr;
    AVCodecParserContext* m_pCodecParserCtx = nullptr;
    AVFrame* m_pFrame = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_transferFrame = nullptr;
    AVBufferRef* m_hw_device_ctx = nullptr;
    AVPixelFormat m_hw_pix_fmt = AV_PIX_FMT_NONE;
    AVHWDeviceType m_hwType = AV_HWDEVICE_TYPE_NONE;
    SwsContext* m_convertCtx = nullptr;

    int m_width = 0;
    int m_height = 0;
    int m_frameRate = 25;
    int m_videoType = 0;

    std::recursive_mutex m_videoLock;
    std::atomic<int> m_exitFlag{0};
    std::atomic<int> m_displayScale{0};

    char m_osdText[kOsdTextSize] = {};
    int m_osdLength = 0;

    void* m_hostWindow = nullptr;
    int m_windowNumber = 0;
    int m_lastResult = 0;

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_sdlRenderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    std::thread::id m_renderOwner;

    PlanarPicture m_picture;
    CZVPlayAudio m_audio;
};

}  // namespace zvgpu
