#pragma once
// The live decoder of one player: raw H.264/H.265 access units in, decoded pictures out. It owns FFmpeg's
// parser, decoder context and hardware device and knows nothing of windows, so file play, MP4 writing and the
// combiners can decode with it too. Not locked: its owner serialises the calls.
#include <atomic>
#include <cstdint>
#include <functional>

#include "zvgpu/include/zvgpu.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
}

namespace zvgpu {

class VideoDecoder {
public:
    // Called for every picture the decoder gives; the picture is valid during the call only.
    using PictureSink = std::function<void(AVFrame* picture)>;

    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Keeps the record's codec, size and frame rate and gets decoder, decoder context and parser: 0, or -1
    // after 600 tries, 120 s, or a raised exit flag. Objects already there stay; another codec releases them
    // first.
    int Setup(const VideoDecodeParam& param);
    // Sets the context up for the stored size, chooses hardware or software decoding and opens the decoder:
    // 0 or -1. An open decoder stays as it is.
    int Open();
    // For the video stream of a media file: a context from the stream's parameters, without a parser; the
    // codec, size and video type become the stream's. 0, or 1 when there is no decoder for the codec, -1
    // when no context can be made.
    int SetupFromStream(const AVCodecParameters& parameters);
    // Opens such a context for decoding in software, each picture as its packet is decoded: 0 or -1.
    int OpenStream();
    // True once the decoder is open and (for pushed access units) the parser exists: only then does it take
    // packets.
    bool Ready() const;
    // Decoder and context exist (after a successful set-up).
    bool HasDecoder() const { return m_decoder && m_pCodecCtx; }

    // Parses one whole access unit and decodes each packet the parser gives; null data drains the decoder
    // and flushes it.
    void Decode(const uint8_t* data, int length, const PictureSink& sink);
    // Decodes one whole packet (null drains and flushes) and unreferences it: 0, or the decoder's code when
    // it refused the packet (its buffers are then flushed).
    int DecodePacket(AVPacket* packet, const PictureSink& sink);
    // The picture in system memory: the picture itself, or its transfer (NV12) when it was decoded in
    // hardware; null when the transfer fails.
    const AVFrame* SystemMemoryPicture(const AVFrame* picture);
    bool IsHardwarePicture(const AVFrame* picture) const;
    bool HardwareDecoding() const { return m_hwType != AV_HWDEVICE_TYPE_NONE; }

    // Releases parser, context, frames and hardware device; a later set-up starts again.
    void Release();
    void SetExitFlag() { m_exitFlag = 1; }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int VideoType() const { return m_videoType; }
    int FrameRate() const { return m_frameRate; }
    void SetSize(int width, int height) {
        m_width = width;
        m_height = height;
    }

private:
    void ChooseHardwareDevice();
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

    int m_width = 0;
    int m_height = 0;
    int m_frameRate = 25;
    int m_videoType = 0;
    bool m_streamInput = false;  // packets come whole from a demuxer: no parser
    std::atomic<int> m_exitFlag{0};
};

}  // namespace zvgpu
