/*
 * Turns PCM of varying rate and channel count into AAC frames through FFmpeg. Each Encode call
 * resamples its input to 8,000 Hz mono float, appends it to a FIFO, encodes each full block of
 * 1,024 samples and queues the packets, then hands out the oldest one. The FIFO and the queue live
 * in the AacEncoder behind the handle, so input sizes need not match frame sizes. Init must
 * succeed first, and Release ends the handle's life.
 */
#include "platform/aacenc/aac_encoder.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {

constexpr int kOutputRate = 8000;
constexpr int kFrameSamples = 1024;
constexpr int kBitRate = 32000;
constexpr int kMaxChannels = 8;
constexpr size_t kMaxFrameBytes = 4096;  // the callers' output buffer

// These FFmpeg free functions take the address of the pointer and null it, so the deleters pass
// the address of their own copy; the FIFO's takes the pointer itself.
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoFree {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// An encoded frame waiting to be handed out.
struct EncodedFrame {
    std::vector<uint8_t> bytes;
    int64_t start = 0;  // its first sample, from the first sample fed
};

struct AacEncoder {
    std::unique_ptr<AVCodecContext, CodecFree> codec;
    std::unique_ptr<SwrContext, SwrFree> resampler;
    std::unique_ptr<AVAudioFifo, FifoFree> fifo;
    std::unique_ptr<AVFrame, FrameFree> frame;
    std::unique_ptr<AVPacket, PacketFree> packet;
    int inputChannels = 1;
    // Counts samples, as the codec's time base is one sample: 0, 1024, 2048.
    int64_t nextPts = 0;
    int64_t lastStart = 0;  // of the frame handed out last
    // Scratch space for the resampler's output, kept so that its storage is reused between calls.
    std::vector<float> resampled;
    std::deque<EncodedFrame> ready;

    bool Open(const Easy_AACEncoderParam& param);
    // Encodes every whole frame the FIFO holds; false when the encoder fails.
    bool EncodeWholeFrames();
};

// Sets up the codec first, because the resampler and the frame take their channel layout from it.
// After a false return the object is only partly built and is to be destroyed; the owning pointers
// free what was made.
bool AacEncoder::Open(const Easy_AACEncoderParam& param) {
    inputChannels = param.channels;
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) return false;
    codec.reset(avcodec_alloc_context3(aac));
    if (!codec) return false;
    codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec->sample_rate = kOutputRate;
    codec->bit_rate = kBitRate;
    codec->profile = FF_PROFILE_AAC_LOW;
    codec->time_base = {1, kOutputRate};
    codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;  // the configuration bytes, as extradata
    av_channel_layout_default(&codec->ch_layout, 1);
    av_opt_set(codec->priv_data, "aac_coder", "fast", 0);
    if (avcodec_open2(codec.get(), aac, nullptr) < 0) return false;

    AVChannelLayout inLayout;
    av_channel_layout_default(&inLayout, inputChannels);
    SwrContext* swr = nullptr;
    const int made = swr_alloc_set_opts2(&swr, &codec->ch_layout, AV_SAMPLE_FMT_FLTP, kOutputRate, &inLayout,
                                         AV_SAMPLE_FMT_S16, static_cast<int>(param.sampleRate), 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    // Ownership is taken before the result is checked, so the early return below frees the
    // resampler as well.
    resampler.reset(swr);
    if (made < 0 || swr_init(swr) < 0) return false;

    // Two frames is only the starting size; av_audio_fifo_write enlarges the FIFO when more
    // arrives.
    fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 1, kFrameSamples * 2));
    frame.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    if (!fifo || !frame || !packet) return false;
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->sample_rate = kOutputRate;
    frame->nb_samples = kFrameSamples;
    if (av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout) < 0) return false;
    return av_frame_get_buffer(frame.get(), 0) >= 0;
}

bool AacEncoder::EncodeWholeFrames() {
    // With 2,500 samples waiting, two frames are encoded and 452 samples stay for a later call.
    while (av_audio_fifo_size(fifo.get()) >= kFrameSamples) {
        // The encoder may still hold a reference to the buffer sent last, in which case this gives
        // the frame a new one. The plane pointer must therefore be taken afterwards.
        if (av_frame_make_writable(frame.get()) < 0) return false;
        void* planes[1] = {frame->data[0]};
        if (av_audio_fifo_read(fifo.get(), planes, kFrameSamples) != kFrameSamples) return false;
        frame->pts = nextPts;
        nextPts += kFrameSamples;
        if (avcodec_send_frame(codec.get(), frame.get()) < 0) return false;
        // One frame sent can yield no packet, as the encoder works with a delay. EAGAIN means it
        // wants more input; other errors end the encoding.
        for (;;) {
            const int r = avcodec_receive_packet(codec.get(), packet.get());
            if (r == AVERROR(EAGAIN)) break;
            if (r < 0) return false;
            // The bytes are copied because the unref below gives up the packet's data.
            ready.push_back({{packet->data, packet->data + packet->size}, packet->pts});
            av_packet_unref(packet.get());
        }
    }
    return true;
}

AacEncoder* Encoder(Easy_Handle handle) {
    return static_cast<AacEncoder*>(handle);
}

}  // namespace

Easy_Handle Easy_AACEncoder_Init(const Easy_AACEncoderParam* param) {
    // At least one channel keeps the divisor in Encode above zero, and the upper limit on the rate
    // lets Open cast it to int.
    if (!param || param->inputFormat != EASY_INPUT_PCM16 || param->bitsPerSample != 16 ||
        param->channels < 1 || param->channels > kMaxChannels || param->sampleRate == 0 ||
        param->sampleRate > INT32_MAX) {
        return nullptr;
    }
    auto encoder = std::unique_ptr<AacEncoder>(new (std::nothrow) AacEncoder);
    if (!encoder || !encoder->Open(*param)) return nullptr;
    return encoder.release();
}

int Easy_AACEncoder_Encode(Easy_Handle handle, const uint8_t* pcm, uint32_t length, uint8_t* out,
                           uint32_t* outLength) {
    AacEncoder* encoder = Encoder(handle);
    if (!encoder || !out || !outLength) return -1;
    *outLength = 0;
    // Samples per channel: 4,096 bytes of stereo give 1,024. Null pcm counts as no input, so such
    // a call can still fetch a frame queued earlier.
    const int inSamples = static_cast<int>(std::min<uint32_t>(pcm ? length : 0, INT32_MAX) /
                                           (2u * static_cast<unsigned>(encoder->inputChannels)));
    if (inSamples > 0) {
        // An upper bound that includes samples the resampler still holds; the real count comes
        // from swr_convert and may be 0 while its filter fills.
        const int room = swr_get_out_samples(encoder->resampler.get(), inSamples);
        if (room < 0) return -1;
        encoder->resampled.resize(static_cast<size_t>(room));
        uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(encoder->resampled.data())};
        const uint8_t* inPlanes[1] = {pcm};
        const int made = swr_convert(encoder->resampler.get(), outPlanes, room, inPlanes, inSamples);
        if (made < 0) return -1;
        void* planes[1] = {encoder->resampled.data()};
        if (made > 0 && av_audio_fifo_write(encoder->fifo.get(), planes, made) != made) return -1;
    }
    if (!encoder->EncodeWholeFrames()) return -1;
    if (encoder->ready.empty()) return 0;
    const EncodedFrame next = std::move(encoder->ready.front());
    // The frame leaves the queue and lastStart moves before the size check, so a frame refused as
    // too large is dropped and the next call goes on with the one after it.
    encoder->ready.pop_front();
    encoder->lastStart = next.start;
    if (next.bytes.size() > kMaxFrameBytes) return -1;
    std::memcpy(out, next.bytes.data(), next.bytes.size());
    *outLength = static_cast<uint32_t>(next.bytes.size());
    return static_cast<int>(*outLength);
}

int64_t Easy_AACEncoder_FrameStart(Easy_Handle handle) {
    AacEncoder* encoder = Encoder(handle);
    return encoder ? encoder->lastStart : 0;
}

int Easy_AACGetEncoder_Config(Easy_Handle handle, uint8_t* config, int32_t* length) {
    AacEncoder* encoder = Encoder(handle);
    if (!encoder || !config || !length) return -1;
    // Open asks for a global header, which makes the encoder place these bytes in extradata.
    // Without any, the call still returns 0 with a length of 0.
    const int size = std::min(encoder->codec->extradata_size, EASY_AAC_CONFIG_MAX);
    if (size > 0) std::memcpy(config, encoder->codec->extradata, static_cast<size_t>(size));
    *length = std::max(size, 0);
    return 0;
}

void Easy_AACEncoder_Release(Easy_Handle handle) {
    // Deleting null does nothing; otherwise the queued frames go along with the codec.
    delete Encoder(handle);
}
