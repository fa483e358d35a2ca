/*
 * Turns compressed video into pictures through FFmpeg, by one of two routes. Pushed access units
 * take Setup and Open, with a parser and, where a device works, hardware decoding; a media file's
 * stream takes SetupFromStream and OpenStream, without either. Decode has the parser cut its data
 * into packets for DecodePacket, which hands the resulting pictures to the sink. Both routes share
 * one context and one picture frame, and a set-up has to come before the opening.
 */
#include "zvgpu/src/video_decoder.h"

#include <algorithm>
#include <chrono>
#include <thread>

extern "C" {
#include <libavutil/pixdesc.h>
}

#include "zvgpu/src/hardware_devices.h"

namespace zvgpu {

namespace {
// A round sleeps 1 ms, so 600 tries come to about 0.6 s of sleep; the 120 s limit counts when the
// rounds themselves are slow.
constexpr int kMaxSetupTries = 600;
constexpr auto kMaxSetupTime = std::chrono::milliseconds(120000);
}  // namespace

VideoDecoder::VideoDecoder() : m_packet(av_packet_alloc()) {}

VideoDecoder::~VideoDecoder() {
    Release();
    av_packet_free(&m_packet);
}

int VideoDecoder::Setup(const VideoDecodeParam& param) {
    const AVCodecID codecId = param.videoType == 1 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
    // A decoder set up again for the other codec, or one made for a media file's stream, is not kept.
    if (m_decoder && (m_decoder->id != codecId || m_streamInput)) Release();
    m_videoType = param.videoType;
    m_width = param.width;
    m_height = param.height;
    m_frameRate = param.framerate;
    // Release raises this flag, and a raised flag would end the loop below after one incomplete
    // round.
    m_exitFlag = 0;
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

// FFmpeg calls this with the formats it can decode the stream into, ended by AV_PIX_FMT_NONE;
// opaque is the VideoDecoder that ChooseHardwareDevice stored.
AVPixelFormat VideoDecoder::GetHwFormat(AVCodecContext* context, const AVPixelFormat* formats) {
    const auto* self = static_cast<const VideoDecoder*>(context->opaque);
    for (const AVPixelFormat* f = formats; *f != AV_PIX_FMT_NONE; ++f) {
        if (*f == self->m_hw_pix_fmt) return *f;
    }
    // The device's format is not on offer, so the first format without hardware acceleration is
    // taken and decoding goes on in system memory. HardwareDecoding() stays true then;
    // IsHardwarePicture answers for the single picture.
    for (const AVPixelFormat* f = formats; *f != AV_PIX_FMT_NONE; ++f) {
        const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(*f);
        if (d && !(d->flags & AV_PIX_FMT_FLAG_HWACCEL)) return *f;
    }
    return AV_PIX_FMT_NONE;
}

// Takes the first device type for which the codec has a configuration working through a device
// context and whose device can be created. When none fits, m_hwType stays NONE and the decoder
// opens in software.
void VideoDecoder::ChooseHardwareDevice() {
    // An opening tried again after a failure chooses anew.
    av_buffer_unref(&m_hw_device_ctx);
    av_buffer_unref(&m_pCodecCtx->hw_device_ctx);
    m_hwType = AV_HWDEVICE_TYPE_NONE;
    m_hw_pix_fmt = AV_PIX_FMT_NONE;
    for (const AVHWDeviceType type : OpenableHardwareDevices()) {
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
        // The context gets a reference of its own, which goes with the context; m_hw_device_ctx
        // keeps the other until Release.
        m_pCodecCtx->hw_device_ctx = av_buffer_ref(device);
        m_pCodecCtx->opaque = this;
        m_pCodecCtx->get_format = GetHwFormat;
        // Frame threads would hold pictures back, about one for each further thread.
        m_pCodecCtx->thread_count = 1;
        if (type == AV_HWDEVICE_TYPE_CUDA) m_pCodecCtx->hwaccel_flags |= AV_HWACCEL_FLAG_ALLOW_HIGH_DEPTH;
        return;
    }
}

int VideoDecoder::Open() {
    if (!HasDecoder()) return -1;
    if (!avcodec_is_open(m_pCodecCtx)) {
        m_pCodecCtx->pix_fmt = AV_PIX_FMT_YUV420P;
        m_pCodecCtx->width = m_pCodecCtx->coded_width = m_width;
        m_pCodecCtx->height = m_pCodecCtx->coded_height = m_height;
        m_pCodecCtx->time_base = {1, std::max(m_frameRate, 1)};
        m_pCodecCtx->codec_type = AVMEDIA_TYPE_VIDEO;
        m_pCodecCtx->flags |= AV_CODEC_FLAG_LOW_DELAY;
        m_pCodecCtx->extra_hw_frames = 1;
        // The device and the format callback must be in the context before it is opened.
        ChooseHardwareDevice();
        if (avcodec_open2(m_pCodecCtx, m_decoder, nullptr) < 0) return -1;
    }
    if (!m_pFrame) m_pFrame = av_frame_alloc();
    if (!m_pFrame) return -1;
    av_packet_unref(m_packet);
    return 0;
}

int VideoDecoder::SetupFromStream(const AVCodecParameters& parameters) {
    Release();
    m_exitFlag = 0;
    m_streamInput = true;
    m_decoder = avcodec_find_decoder(parameters.codec_id);
    if (!m_decoder) return 1;
    m_pCodecCtx = avcodec_alloc_context3(m_decoder);
    if (!m_pCodecCtx || avcodec_parameters_to_context(m_pCodecCtx, &parameters) < 0) {
        avcodec_free_context(&m_pCodecCtx);
        return -1;
    }
    m_videoType = parameters.codec_id == AV_CODEC_ID_HEVC ? 1 : 0;
    m_width = m_pCodecCtx->width;
    m_height = m_pCodecCtx->height;
    return 0;
}

int VideoDecoder::OpenStream() {
    if (!HasDecoder() || !m_streamInput) return -1;
    if (!avcodec_is_open(m_pCodecCtx)) {
        m_pCodecCtx->thread_count = 1;
        if (avcodec_open2(m_pCodecCtx, m_decoder, nullptr) < 0) return -1;
    }
    if (!m_pFrame) m_pFrame = av_frame_alloc();
    return m_pFrame ? 0 : -1;
}

bool VideoDecoder::Ready() const {
    // Only an opened decoder takes packets; FFmpeg's flush of an unopened one would crash.
    return m_decoder && m_pCodecCtx && avcodec_is_open(m_pCodecCtx) && (m_pCodecParserCtx || m_streamInput) &&
           m_pFrame;
}

// Needs a set-up with a parser; a stream's packets go to DecodePacket directly. A packet the
// decoder refuses does not stop the loop, and the rest of the data is still parsed.
void VideoDecoder::Decode(const uint8_t* data, int length, const PictureSink& sink) {
    if (!data) {
        DecodePacket(nullptr, sink);
        return;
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
        // The packet merely points at the bytes and owns none of them; DecodePacket clears it
        // again before the next round.
        m_packet->data = out;
        m_packet->size = outSize;
        DecodePacket(m_packet, sink);
    }
    av_packet_unref(m_packet);
}

int VideoDecoder::DecodePacket(AVPacket* packet, const PictureSink& sink) {
    const int sent = avcodec_send_packet(m_pCodecCtx, packet);
    if (packet) av_packet_unref(packet);
    if (sent < 0) {
        avcodec_flush_buffers(m_pCodecCtx);
        return sent;
    }
    // One packet can give no picture, one or several. AVERROR(EAGAIN), the decoder asking for more
    // input, ends the loop like an error does.
    for (;;) {
        const int ret = avcodec_receive_frame(m_pCodecCtx, m_pFrame);
        // End of stream comes after a null packet; without the flush the decoder would refuse
        // later packets.
        if (ret == AVERROR_EOF) avcodec_flush_buffers(m_pCodecCtx);
        if (ret < 0) break;
        sink(m_pFrame);
        av_frame_unref(m_pFrame);
    }
    return 0;
}

bool VideoDecoder::IsHardwarePicture(const AVFrame* picture) const {
    // Asked per picture, because GetHwFormat may have fallen back to software. The type test
    // matters too: an empty frame has format -1, which equals AV_PIX_FMT_NONE.
    return m_hwType != AV_HWDEVICE_TYPE_NONE && picture->format == m_hw_pix_fmt;
}

const AVFrame* VideoDecoder::SystemMemoryPicture(const AVFrame* picture) {
    if (!IsHardwarePicture(picture)) return picture;
    if (!m_transferFrame) m_transferFrame = av_frame_alloc();
    if (!m_transferFrame) return nullptr;
    // The frame is reused, so a transferred picture lasts until the next transfer. Emptied first,
    // it gets buffers fitting the new picture from FFmpeg.
    av_frame_unref(m_transferFrame);
    if (av_hwframe_transfer_data(m_transferFrame, picture, 0) < 0) return nullptr;
    return m_transferFrame;
}

// Can run repeatedly, since the pointers are null afterwards. Size, frame rate, video type and
// m_packet survive; the packet is freed in the destructor.
void VideoDecoder::Release() {
    m_exitFlag = 1;
    av_buffer_unref(&m_hw_device_ctx);
    if (m_pCodecParserCtx) av_parser_close(m_pCodecParserCtx);
    m_pCodecParserCtx = nullptr;
    avcodec_free_context(&m_pCodecCtx);
    av_frame_free(&m_pFrame);
    av_frame_free(&m_transferFrame);
    m_decoder = nullptr;
    m_streamInput = false;
    m_hwType = AV_HWDEVICE_TYPE_NONE;
    m_hw_pix_fmt = AV_PIX_FMT_NONE;
}

}  // namespace zvgpu
