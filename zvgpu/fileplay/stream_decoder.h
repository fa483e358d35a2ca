#pragma once
// One stream's decoder: takes packets of the current serial from its queue and gives frames; a packet of
// a new serial (after a seek) flushes the codec first.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <thread>

extern "C" {
#include <libavutil/rational.h>
}

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace zvgpu::fileplay {

struct MediaPacketQueue;
struct DecodedFrameQueue;

struct StreamDecoder {
    AVPacket* pkt = nullptr;
    AVCodecContext* avctx = nullptr;
    MediaPacketQueue* queue = nullptr;
    std::condition_variable* empty_queue_cond = nullptr;
    int pkt_serial = -1;
    int finished = 0;  // the serial whose data is fully decoded, 0 while not finished
    int packet_pending = 0;
    int64_t start_pts = 0;
    AVRational start_pts_tb{0, 1};
    int64_t next_pts = 0;
    AVRational next_pts_tb{0, 1};
    std::thread thread;
};

// Takes the codec context. 0, or -12.
int decoder_init(StreamDecoder* d, AVCodecContext* avctx, MediaPacketQueue* queue,
                 std::condition_variable* empty_queue_cond);
// Starts the queue and the thread, named as given. 0, or -12.
int decoder_start(StreamDecoder* d, std::function<void()> body, const char* name);
// 1 with a frame, 0 at the end of a serial's data, -1 when aborted.
int decoder_decode_frame(StreamDecoder* d, AVFrame* frame);
void decoder_abort(StreamDecoder* d, DecodedFrameQueue* fq);
void decoder_destroy(StreamDecoder* d);

// Gives the calling thread a name that shows in debuggers and thread listings.
void NameThisThread(const char* name);

}  // namespace zvgpu::fileplay
