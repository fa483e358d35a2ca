#pragma once
// CZVPlay: the live player of one play window. A worker pushes raw H.264/H.265 access units; the player's
// decoder turns them into pictures, its picture store keeps the last one for redraws and snapshots, and its
// presenter draws it into the native window bound to it. The player rebuilds itself when a key frame
// announces another picture size, and holds the window's audio side.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "zvgpu/audio/player_audio.h"
#include "zvgpu/include/zvgpu.h"
#include "zvgpu/src/picture_store.h"
#include "zvgpu/src/video_decoder.h"
#include "zvgpu/src/video_presenter.h"

namespace zvgpu {

class CZVPlay {
public:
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
    void SetExitFlag() { m_videoDecoder.SetExitFlag(); }
    // Releases decoder and frames at once; the render objects only on the thread that made them. The player
    // stays usable for a later set-up.
    void Cleanup();
    int ZVPLAY_DecoderContextValid() const;

    // The player's audio side: voice decoding into the process's sound output.
    CZVPlayAudio& Audio() { return m_audio; }

    // Copies of the state that the engine's tests look at.
    PlanarPicture LastPicture();
    std::string OsdText();
    bool HardwareDecoding() const { return m_videoDecoder.HardwareDecoding(); }

private:
    struct FrameOutputs {
        int32_t* frameBytes;
        int32_t* width;
        int32_t* height;
    };

    int ZVPLAY_ShowVideoFrame(AVFrame* frame, const FrameOutputs& outputs);
    int ShowVideoFrameToWindow(AVFrame* frame);
    void Rebuild();

    std::recursive_mutex m_videoLock;
    std::atomic<int> m_displayScale{0};
    void* m_hostWindow = nullptr;
    int m_windowNumber = 0;
    int m_lastResult = 0;

    VideoDecoder m_videoDecoder;
    PictureStore m_pictures;
    VideoPresenter m_presenter;
    CZVPlayAudio m_audio;
};

}  // namespace zvgpu
