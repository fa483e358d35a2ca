/*
 * Runs one G.726 stream through libavcodec. Opening picks the decoder by bit packing and sets it
 * up for 8 kHz mono; each decode call then sends one packet and collects the frames it yields. The
 * context, packet and frame are owned by the object and reused from call to call, so calls must
 * follow stream order.
 */
#include "platform/voice/g726_decoder.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace zv::voice {

std::unique_ptr<G726Decoder> G726Decoder::Open(int bitsPerCode, bool lsbFirst) {
    const AVCodec* codec = avcodec_find_decoder(lsbFirst ? AV_CODEC_ID_ADPCM_G726LE : AV_CODEC_ID_ADPCM_G726);
    if (codec == nullptr) return nullptr;
    std::unique_ptr<G726Decoder> decoder(new G726Decoder);
    decoder->m_bitsPerCode = bitsPerCode;
    decoder->m_ctx = avcodec_alloc_context3(codec);
    decoder->m_packet = av_packet_alloc();
    decoder->m_frame = av_frame_alloc();
    // An early return destroys the half-built object, whose destructor frees what was allocated;
    // the FFmpeg free functions accept null pointers.
    if (decoder->m_ctx == nullptr || decoder->m_packet == nullptr || decoder->m_frame == nullptr)
        return nullptr;
    decoder->m_ctx->sample_rate = 8000;
    decoder->m_ctx->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    // The code size can't be told from the data, so it must be set before the codec is opened.
    decoder->m_ctx->bits_per_coded_sample = bitsPerCode;
    if (avcodec_open2(decoder->m_ctx, codec, nullptr) < 0) return nullptr;
    return decoder;
}

G726Decoder::~G726Decoder() {
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_ctx);
}

int G726Decoder::Decode(const uint8_t* data, size_t bytes, int16_t* out, size_t capacity) {
    // The input is copied because FFmpeg wants padding bytes behind packet data, which
    // av_new_packet adds and the caller's buffer need not have.
    if (av_new_packet(m_packet, static_cast<int>(bytes)) < 0) return -1;
    std::memcpy(m_packet->data, data, bytes);
    const int sent = avcodec_send_packet(m_ctx, m_packet);
    // The codec takes its own reference when it accepts the packet, so ours can be dropped before
    // the result is checked.
    av_packet_unref(m_packet);
    if (sent < 0) return -1;
    size_t written = 0;
    while (avcodec_receive_frame(m_ctx, m_frame) == 0) {
        const size_t n = static_cast<size_t>(m_frame->nb_samples);
        // The copy below takes plane 0 as 16-bit samples. As n is checked against the room left,
        // written stays within capacity and the subtraction can't wrap.
        if (m_frame->format != AV_SAMPLE_FMT_S16 || n > capacity - written) {
            av_frame_unref(m_frame);
            return -1;
        }
        std::memcpy(out + written, m_frame->data[0], n * sizeof(int16_t));
        written += n;
        av_frame_unref(m_frame);
    }
    return static_cast<int>(written);
}

}  // namespace zv::voice
