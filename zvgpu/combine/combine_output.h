#pragma once
// The output of a combine: a muxer chosen by the file's extension (else an MPEG program stream) with one
// video stream and its H.264 or H.265 encoder. Pictures go in timed in the encoder's time base (one tick a
// picture at the output rate); the encoder's own presentation and decoding times reach the file, rescaled to
// the stream, so pictures held back for B-frames keep their order.

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace zvgpu::combine {

struct EncoderSettings {
    int width = 0;
    int height = 0;
    int codec = 0;  // 0 H.264, otherwise H.265
    AVRational rate{25, 1};
    AVRational sampleAspect{0, 1};
    int maxBFrames = 0;
    int keyIntMin = 0;  // 0: the encoder's default
    int refs = 0;       // 0: the encoder's default
    int threads = 0;    // 0: as many as the machine has
    int64_t bitRate = 0;
};

// Key frames every rate x 8 pictures below 5 pictures a second, x 4 up to 11, x 2 above.
int KeyFrameInterval(AVRational rate);

class CombineOutput {
public:
    CombineOutput() = default;
    ~CombineOutput();
    CombineOutput(const CombineOutput&) = delete;
    CombineOutput& operator=(const CombineOutput&) = delete;

    // Makes the muxer, the stream and the encoder, opens the file and writes the header. 0 or a negative
    // code.
    int Open(const std::string& path, const EncoderSettings& settings);
    // Encodes one picture (its pts in EncoderTimeBase()) and writes what the encoder gives. 0 or a negative
    // code.
    int Encode(AVFrame* picture);
    // Drains the encoder, writes the trailer and closes the file. 0 or a negative code; once only.
    int Finish();

    AVRational EncoderTimeBase() const { return encoder_ ? encoder_->time_base : AVRational{1, 25}; }
    int64_t PacketsWritten() const { return packets_; }

private:
    int WritePackets();
    void Release();

    AVFormatContext* muxer_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    AVStream* stream_ = nullptr;
    AVPacket* packet_ = nullptr;
    bool headerWritten_ = false;
    int64_t packets_ = 0;
};

}  // namespace zvgpu::combine
