#pragma once
// The ring of decoded pictures or sample frames between a decoder and the output. With keep-last set, the
// frame last shown stays in its slot (the shown flag) until the next one takes its place.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

extern "C" {
#include <libavutil/rational.h>
}

struct AVFrame;

namespace zvgpu::fileplay {

struct MediaPacketQueue;

struct QueuedFrame {
    AVFrame* frame = nullptr;
    int serial = 0;
    double pts = 0;       // seconds, NaN when unknown
    double duration = 0;  // seconds
    int64_t pos = -1;     // byte position in the input
    int width = 0;
    int height = 0;
    int format = -1;
    AVRational sar{0, 1};
    int uploaded = 0;
    int flip_v = 0;
};

constexpr int kFrameQueueMaxSlots = 16;

struct DecodedFrameQueue {
    QueuedFrame queue[kFrameQueueMaxSlots];
    int rindex = 0;
    int windex = 0;
    std::atomic<int> size{0};
    int max_size = 0;
    int keep_last = 0;
    std::atomic<int> rindex_shown{0};
    std::mutex mutex;
    std::condition_variable cond;
    MediaPacketQueue* pktq = nullptr;
};

// 0, or -12 when a frame cannot be allocated.
int frame_queue_init(DecodedFrameQueue* f, MediaPacketQueue* pktq, int max_size, int keep_last);
void frame_queue_destory(DecodedFrameQueue* f);
void frame_queue_signal(DecodedFrameQueue* f);
QueuedFrame* frame_queue_peek(DecodedFrameQueue* f);       // current
QueuedFrame* frame_queue_peek_next(DecodedFrameQueue* f);  // after the current
QueuedFrame* frame_queue_peek_last(DecodedFrameQueue* f);  // the shown one
// Null when the packet queue is aborted.
QueuedFrame* frame_queue_peek_writable(DecodedFrameQueue* f);
QueuedFrame* frame_queue_peek_readable(DecodedFrameQueue* f);
void frame_queue_push(DecodedFrameQueue* f);
void frame_queue_next(DecodedFrameQueue* f);
int frame_queue_nb_remaining(const DecodedFrameQueue* f);

}  // namespace zvgpu::fileplay
