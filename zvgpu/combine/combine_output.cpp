/*
 * Encodes pictures and writes them into a media file. Open makes the muxer, stream and encoder and
 * writes the header; Encode sends a picture and writes the packets that are ready; Finish drains
 * the encoder, writes the trailer and releases everything. headerWritten_ marks the span in which
 * Encode and Finish are accepted. After a failed Open the partly made objects stay until the next
 * Open or the destructor releases them.
 */
#include "zvgpu/combine/combine_output.h"

extern "C" {
#include <libavutil/opt.h>
}

#include "zvgpu/combine/ffmpeg_error.h"

namespace zvgpu::combine {

// The rate is cut to a whole number, at least 1, before it is multiplied, while the limits compare
// the exact rate. So 29.97 gives 29 x 2 = 58, 10 gives 40, 4 gives 32 and 0.5 gives 8.
int KeyFrameInterval(AVRational rate) {
    const double fps = av_q2d(rate);
    const int whole = fps >= 1 ? static_cast<int>(fps) : 1;
    if (fps < 5) return whole * 8;
    if (fps <= 11) return whole * 4;
    return whole * 2;
}

CombineOutput::~CombineOutput() {
    Release();
}

int CombineOutput::Open(const std::string& path, const EncoderSettings& settings) {
    Release();
    int ret = avformat_alloc_output_context2(&muxer_, nullptr, nullptr, path.c_str());
    // No muxer is made when the extension is unknown, so the format is then named outright.
    if (!muxer_) ret = avformat_alloc_output_context2(&muxer_, nullptr, "mpeg", path.c_str());
    if (!muxer_) return LogFfmpegError("Could not create output context", ret < 0 ? ret : AVERROR_UNKNOWN);

    const AVCodec* codec = avcodec_find_encoder(settings.codec == 0 ? AV_CODEC_ID_H264 : AV_CODEC_ID_HEVC);
    stream_ = avformat_new_stream(muxer_, nullptr);
    if (!codec || !stream_) return LogFfmpegError("Failed allocating output stream", AVERROR_UNKNOWN);
    encoder_ = avcodec_alloc_context3(codec);
    packet_ = av_packet_alloc();
    if (!encoder_ || !packet_) return LogFfmpegError("Failed allocating the encoder", AVERROR(ENOMEM));

    encoder_->width = settings.width;
    encoder_->height = settings.height;
    encoder_->sample_aspect_ratio = settings.sampleAspect;
    encoder_->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder_->me_range = 16;
    encoder_->max_qdiff = 4;
    encoder_->qcompress = 0.6f;
    // One tick is one picture, so at 25/1 the time base is 1/25 and consecutive pictures have
    // consecutive pts values.
    encoder_->time_base = av_inv_q(settings.rate);
    encoder_->framerate = settings.rate;
    encoder_->gop_size = KeyFrameInterval(settings.rate);
    encoder_->max_b_frames = settings.maxBFrames;
    if (settings.keyIntMin > 0) encoder_->keyint_min = settings.keyIntMin;
    if (settings.refs > 0) encoder_->refs = settings.refs;
    encoder_->thread_count = settings.threads;
    if (settings.bitRate > 0) encoder_->bit_rate = settings.bitRate;
    // Formats with this flag keep the codec's parameter sets in the file header rather than in the
    // stream. The encoder must know it before it is opened.
    if (muxer_->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    if ((ret = avcodec_open2(encoder_, codec, nullptr)) < 0) {
        return LogFfmpegError("Cannot open video encoder for stream #0", ret);
    }
    // Copied only after the encoder is open, since opening settles the parameters and creates the
    // header data the muxer needs.
    if ((ret = avcodec_parameters_from_context(stream_->codecpar, encoder_)) < 0) {
        return LogFfmpegError("Failed to copy encoder parameters to output stream #0", ret);
    }
    // This is only a wish: writing the header may choose another time base for the stream.
    stream_->time_base = encoder_->time_base;
    stream_->avg_frame_rate = settings.rate;
    if (!(muxer_->oformat->flags & AVFMT_NOFILE)) {
        if ((ret = avio_open(&muxer_->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) {
            return LogFfmpegError("Could not open output file", ret);
        }
    }
    if ((ret = avformat_write_header(muxer_, nullptr)) < 0) {
        return LogFfmpegError("Error occurred when opening output file", ret);
    }
    headerWritten_ = true;
    return 0;
}

int CombineOutput::Encode(AVFrame* picture) {
    if (!headerWritten_) return AVERROR(EINVAL);
    // WritePackets empties the encoder after each picture, so it has room for the next one. It may
    // hold pictures back, and a call may then write nothing.
    const int ret = avcodec_send_frame(encoder_, picture);
    if (ret < 0) return LogFfmpegError("Encoding failed", ret);
    return WritePackets();
}

int CombineOutput::WritePackets() {
    for (;;) {
        int ret = avcodec_receive_packet(encoder_, packet_);
        // EAGAIN means the encoder wants another picture, EOF that it is fully drained; both are a
        // normal end here.
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return 0;
        if (ret < 0) return LogFfmpegError("Encoding failed", ret);
        packet_->stream_index = stream_->index;
        // Uses the time base the stream really got. If the muxer chose 1/12800, a pts of 3 in 1/25
        // becomes 1536.
        av_packet_rescale_ts(packet_, encoder_->time_base, stream_->time_base);
        packet_->pos = -1;
        ++packets_;
        // The muxer takes over the packet's data and leaves the packet blank, so it can be filled
        // again without releasing it.
        ret = av_interleaved_write_frame(muxer_, packet_);
        if (ret < 0) return LogFfmpegError("Writing a frame failed", ret);
    }
}

int CombineOutput::Finish() {
    if (!headerWritten_) return AVERROR(EINVAL);
    int ret = 0;
    // A null picture starts the draining, which brings out pictures held back for B-frames.
    if (avcodec_send_frame(encoder_, nullptr) >= 0) ret = WritePackets();
    // Written even when draining failed, so that the packets already in the file are closed off.
    // An encoding error still takes precedence in the result.
    const int trailer = av_write_trailer(muxer_);
    headerWritten_ = false;
    Release();
    if (ret < 0) return ret;
    return trailer < 0 ? LogFfmpegError("Writing the trailer failed", trailer) : 0;
}

void CombineOutput::Release() {
    // The file must be closed while the muxer exists, as its handle lives there. The stream is
    // freed with the muxer, and packets_ is kept so the count can be read after Finish.
    if (muxer_ && !(muxer_->oformat->flags & AVFMT_NOFILE)) avio_closep(&muxer_->pb);
    avformat_free_context(muxer_);
    muxer_ = nullptr;
    stream_ = nullptr;
    avcodec_free_context(&encoder_);
    av_packet_free(&packet_);
    headerWritten_ = false;
}

}  // namespace zvgpu::combine
