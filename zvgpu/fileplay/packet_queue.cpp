/*
 * Carries packets from the demuxer to a decoder, with one mutex over the list, its totals and the
 * serial stamps. A queue begins aborted, so packet_queue_start must run before puts succeed. A
 * flush raises the serial, which lets a consumer tell a packet taken earlier from those put
 * afterwards.
 */
#include "zvgpu/fileplay/packet_queue.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/log.h>
}

namespace zvgpu::fileplay {

int packet_queue_put(MediaPacketQueue* q, AVPacket* pkt) {
    AVPacket* owned = av_packet_alloc();
    if (!owned) {
        av_packet_unref(pkt);
        return -1;
    }
    av_packet_move_ref(owned, pkt);
    {
        std::lock_guard lock(q->mutex);
        if (!q->abort_request) {
            // Stamped under the lock, so a flush falls wholly before or after this put and cannot
            // leave an old serial on a new entry.
            q->entries.push_back({owned, q->serial.load()});
            q->nb_packets += 1;
            q->size += owned->size + kQueuedPacketOverhead;
            q->duration += owned->duration;
            q->cond.notify_one();
            return 0;
        }
    }
    av_packet_free(&owned);
    return -1;
}

int packet_queue_put_nullpacket(MediaPacketQueue* q, AVPacket* pkt, int stream_index) {
    pkt->stream_index = stream_index;
    return packet_queue_put(q, pkt);
}

int packet_queue_get(MediaPacketQueue* q, AVPacket* pkt, bool block, int* serial) {
    std::unique_lock lock(q->mutex);
    for (;;) {
        // Tested before the list: after an abort, waiting packets are no longer handed out. They
        // stay queued until a flush frees them.
        if (q->abort_request) return -1;
        if (!q->entries.empty()) {
            QueuedPacket entry = q->entries.front();
            q->entries.pop_front();
            q->nb_packets -= 1;
            // Must mirror the sum in the put: a 1000-byte packet adds and removes 1016. It comes
            // before the move, which resets entry.pkt's size and duration.
            q->size -= entry.pkt->size + kQueuedPacketOverhead;
            q->duration -= entry.pkt->duration;
            // Overwrites pkt without releasing it, so the caller must pass an empty packet.
            av_packet_move_ref(pkt, entry.pkt);
            av_packet_free(&entry.pkt);
            if (serial) *serial = entry.serial;
            return 1;
        }
        if (!block) return 0;
        q->cond.wait(lock);
    }
}

void packet_queue_flush(MediaPacketQueue* q) {
    std::lock_guard lock(q->mutex);
    for (QueuedPacket& entry : q->entries) av_packet_free(&entry.pkt);
    q->entries.clear();
    q->nb_packets = 0;
    q->size = 0;
    q->duration = 0;
    q->serial += 1;
}

void packet_queue_abort(MediaPacketQueue* q) {
    std::lock_guard lock(q->mutex);
    q->abort_request = 1;
    q->cond.notify_all();
}

void packet_queue_start(MediaPacketQueue* q) {
    std::lock_guard lock(q->mutex);
    q->abort_request = 0;
    q->serial += 1;
}

void packet_queue_destroy(MediaPacketQueue* q) {
    packet_queue_flush(q);
}

}  // namespace zvgpu::fileplay
