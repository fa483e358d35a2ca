#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace zv::voice {

// One G.726 stream on FFmpeg's decoders: code words packed from the most significant bit (adpcm_g726)
// or from the least significant bit (adpcm_g726le). The codec keeps its adaptation state from frame to
// frame; a fresh object starts from the initial state (FFmpeg's flush does not reset it).
class G726Decoder {
public:
    // Null when FFmpeg has no such decoder or it can't be opened. bitsPerCode is 2 to 5 (16 to 40 kbit/s).
    static std::unique_ptr<G726Decoder> Open(int bitsPerCode, bool lsbFirst);
    ~G726Decoder();

    G726Decoder(const G726Decoder&) = delete;
    G726Decoder& operator=(const G726Decoder&) = delete;

    int BitsPerCode() const { return m_bitsPerCode; }

    // Decodes whole code words; returns the samples written to out, or -1 on a decoder error.
    int Decode(const uint8_t* data, size_t bytes, int16_t* out, size_t capacity);

private:
    G726Decoder() = default;

    AVCodecContext* m_ctx = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    int m_bitsPerCode = 0;
};

}  // namespace zv::voice
