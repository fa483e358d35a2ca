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

struct AVFormatContext;
struct AVIOContext;
struct AVBSFContext;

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
    // Presents the last picture again where something changed since it was presented (the window was painted
    // over or resized, the overlay text or the scale was set); otherwise costs nothing. Any thread; a thread
    // other than the window's draws only where the renderer belongs to no thread. 0, or -2 without a usable
    // decoder.
    int ShowLastFrame();
    int SetOSDText(const char* text, int length);
    // Takes effect at the next presentation; the last picture is presented again at the next ShowLastFrame.
    void SetDisplayScale(int scale) {
        m_displayScale = scale;
        m_scaleSet = true;
    }
    // How many pictures this player has presented (tests count them).
    int Presents() const { return m_presenter.Presents(); }
    // Writes the last presented picture: type 0 JPEG, 1 PNG, 2 BMP.
    int ZVPLAY_SavePictureFile(const wchar_t* path, int pictureType);
    void SetExitFlag() { m_videoDecoder.SetExitFlag(); }
    // Releases decoder and frames at once; the render objects only on the thread that made them. The player
    // stays usable for a later set-up.
    void Cleanup();
    int ZVPLAY_DecoderContextValid() const;

    // The player's audio side: voice decoding into the process's sound output.
    CZVPlayAudio& Audio() { return m_audio; }

    // Media files and in-memory media, read and decoded one packet at a time (zv_play_media.cpp).
    // Opens a media file: 0, 1 when it can't be opened or its streams read, -1 without a video stream.
    int VIDEOPLAY_InitVideoParam(const char* path, VideoDecodeParam* param, uint64_t* duration);
    // Opens media read through the callback as AVI: 0, 1 (can't be opened, no video decoder), -1 (no
    // buffer or format context, no video stream) or -2 (no I/O context, the decoder doesn't open).
    int MemoryInitMediaFile(MediaReadCallback read, void* opaque, VideoDecodeParam* param,
                            uint64_t* duration);
    // Binds the window for the media's video, decoded in software: 0 or -1.
    int VIDEOPLAY_SetShowWnd(void* window, int windowNumber);
    // Reads the next packet: 0, or the reader's negative code at the end (the pictures and sound the
    // decoders still hold are played first) or on an error.
    int VIDEOPLAY_ReadOneFrame(int32_t* mediaType, uint64_t* time);
    int MemoryReadOneFrame(int32_t* mediaType, uint64_t* time);
    // Decodes the packet read last: video is shown (the outcome of the last presentation, or the decoder's
    // code when it refused the packet), audio queued to the sound output (0 or the decoder's code).
    int VIDEOPLAY_DecodeOneFrame(int mediaType);
    int MemoryDecodeOneFrame(int mediaType);
    // Seeks the video stream to the target in seconds; -1 whatever the outcome.
    int VIDEOPLAY_SeekTimeTo(uint64_t target);
    // Releases the media, its decoders and the render objects (these only on their owning thread): 0.
    int VIDEOPLAY_UninitVideoParam();

    // Copies of the state that the engine's tests look at.
    PlanarPicture LastPicture();
    std::string OsdText();
    bool HardwareDecoding() const { return m_videoDecoder.HardwareDecoding(); }
    uint32_t WindowId();         // SDL's id of the window the player draws, 0 without one
    std::string RendererName();  // the SDL renderer drawing its pictures, empty without one

private:
    struct FrameOutputs {
        int32_t* frameBytes;
        int32_t* width;
        int32_t* height;
    };

    int ZVPLAY_ShowVideoFrame(AVFrame* frame, const FrameOutputs& outputs);
    int ZVPLAY_DecodeVideoAndShow(AVPacket* packet);
    int BindWindow(void* window, int windowNumber, bool mediaInput);
    int OpenMediaAudio();
    int VIDEOPLAY_DecordOneAudioFrame(AVPacket* packet);
    void VIDEOPLAY_PlayOneAudioFrame(AVFrame* frame);
    void DrainMedia();
    static int decode_interrupt_cb(void* player);
    static int ReadMedia(void* player, uint8_t* buffer, int size);
    int ShowVideoFrameToWindow(AVFrame* frame);
    void Rebuild();

    std::recursive_mutex m_videoLock;
    std::atomic<int> m_displayScale{0};
    std::atomic<bool> m_scaleSet{false};
    void* m_hostWindow = nullptr;
    int m_windowNumber = 0;
    int m_lastResult = 0;

    VideoDecoder m_videoDecoder;
    PictureStore m_pictures;
    VideoPresenter m_presenter;
    CZVPlayAudio m_audio;

    // A media file or in-memory media being played.
    AVFormatContext* m_formatCtx = nullptr;
    int m_videoStream = -1;
    int m_audioStream = -1;
    AVBSFContext* m_bsf = nullptr;
    AVPacket* m_mediaPacket = nullptr;
    std::atomic<bool> m_stopReading{false};
    int64_t m_lastPictureTime = 0;
    // In-memory media: the caller's read callback and its value, and the I/O context over a 102,400-byte
    // buffer.
    MediaReadCallback m_read = nullptr;
    void* m_readOpaque = nullptr;
    AVIOContext* m_ioContext = nullptr;
    // The sound output's format for the media's audio: 16-bit samples at this rate and channel count.
    int m_mediaSampleRate = 0;
    int m_mediaChannels = 0;
    uint64_t m_mediaChannelMask = 0;
};

}  // namespace zvgpu
