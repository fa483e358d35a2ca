#pragma once
// The FIFO of demuxed packets between "read_thread" and a decoder. Every packet carries the queue's serial
// of the moment it was put; a flush or a start begins a new serial.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

struct AVPacket;

namespace zvgpu::fileplay {

struct QueuedPacket {
    AVPacket* pkt;
    int serial;
};

struct MediaPacketQueue {
    std::deque<QueuedPacket> entries;
    std::atomic<int> nb_packets{0};
    std::atomic<int> size{0};          // bytes: each packet's size plus 16
    std::atomic<int64_t> duration{0};  // in the stream's time base
    std::atomic<int> abort_request{1};
    std::atomic<int> serial{0};
    std::mutex mutex;
    std::condition_variable cond;
};

constexpr int kQueuedPacketOverhead = 16;

// The queue takes the packet's contents (the caller's packet is left empty); a failed put releases them.
int packet_queue_put(MediaPacketQueue* q, AVPacket* pkt);
// An empty packet of the stream: the end of its data.
int packet_queue_put_nullpacket(MediaPacketQueue* q, AVPacket* pkt, int stream_index);
// 1 with a packet, 0 when empty and not blocking, -1 when aborted.
int packet_queue_get(MediaPacketQueue* q, AVPacket* pkt, bool block, int* serial);
void packet_queue_flush(MediaPacketQueue* q);
void packet_queue_abort(MediaPacketQueue* q);
void packet_queue_start(MediaPacketQueue* q);
void packet_queue_destroy(MediaPacketQueue* q);

}  // namespace zvgpu::fileplay
