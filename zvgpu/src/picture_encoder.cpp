/*
 * Encodes one YUV picture into a single JPEG or PNG packet with FFmpeg and writes that packet out
 * as the file. SaveYuvAsPicture sets up the encoder first, because the frame takes its format,
 * size and colour range from the context; ConvertPicture then fills the frame and WriteFile stores
 * the packet. The file is opened only after encoding has succeeded, so an earlier failure leaves
 * an existing file at the path untouched.
 */
#include "zvgpu/src/picture_encoder.h"

#include <cstdio>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace zvgpu {

namespace {

struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

// The picture converted to the encoder's input: full-range YUV 4:2:0 for JPEG, RGB24 for PNG.
int ConvertPicture(const uint8_t* yuv, int width, int height, AVFrame* frame) {
    std::unique_ptr<SwsContext, SwsFree> sws(sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height,
                                                            static_cast<AVPixelFormat>(frame->format),
                                                            SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!sws) return AVERROR(ENOMEM);
    uint8_t* planes[4] = {};
    int pitches[4] = {};
    // This only points into the caller's buffer. Alignment 1 means rows without padding: a 5x3
    // picture has 15 bytes of Y and 3x2 = 6 each of U and V, 27 in all.
    int ret = av_image_fill_arrays(planes, pitches, yuv, AV_PIX_FMT_YUV420P, width, height, 1);
    if (ret < 0) return ret;
    ret = sws_scale(sws.get(), planes, pitches, 0, height, frame->data, frame->linesize);
    return ret == height ? 0 : AVERROR(EINVAL);
}

int WriteFile(const std::string& path, const AVPacket* packet) {
    std::unique_ptr<FILE, int (*)(FILE*)> out(fopen(path.c_str(), "wb"), fclose);
    if (!out) return AVERROR(errno);
    if (fwrite(packet->data, 1, packet->size, out.get()) != static_cast<size_t>(packet->size))
        return AVERROR(EIO);
    // release() keeps the deleter from closing the file a second time. The result of fclose counts
    // because buffered bytes may fail to be written only here.
    return fclose(out.release()) == 0 ? 0 : AVERROR(EIO);
}

}  // namespace

int SaveYuvAsPicture(const uint8_t* yuv, int width, int height, PictureFormat format,
                     const std::string& path) {
    const bool jpeg = format == PictureFormat::kJpeg;
    const AVCodec* codec = avcodec_find_encoder(jpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_PNG);
    if (!codec) return AVERROR_ENCODER_NOT_FOUND;
    std::unique_ptr<AVCodecContext, CodecContextFree> context(avcodec_alloc_context3(codec));
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!context || !frame || !packet) return AVERROR(ENOMEM);

    context->width = width;
    context->height = height;
    context->time_base = {1, 25};
    context->thread_count = 1;
    context->pix_fmt = jpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_RGB24;
    context->color_range = jpeg ? AVCOL_RANGE_JPEG : AVCOL_RANGE_UNSPECIFIED;
    if (jpeg) {
        // The flag selects a fixed quantiser instead of a bit rate. global_quality is in lambda
        // units, hence quantiser 2 times FF_QP2LAMBDA.
        context->flags |= AV_CODEC_FLAG_QSCALE;
        context->global_quality = FF_QP2LAMBDA * 2;
    }
    int ret = avcodec_open2(context.get(), codec, nullptr);
    if (ret < 0) return ret;

    frame->format = context->pix_fmt;
    frame->width = width;
    frame->height = height;
    frame->color_range = context->color_range;
    if ((ret = av_frame_get_buffer(frame.get(), 0)) < 0) return ret;
    if ((ret = ConvertPicture(yuv, width, height, frame.get())) < 0) return ret;
    if ((ret = avcodec_send_frame(context.get(), frame.get())) < 0) return ret;
    // The null frame ends the stream, so an encoder that holds pictures back must now give out the
    // packet.
    if ((ret = avcodec_send_frame(context.get(), nullptr)) < 0) return ret;
    if ((ret = avcodec_receive_packet(context.get(), packet.get())) < 0) return ret;
    return WriteFile(path, packet.get());
}

}  // namespace zvgpu
