/*
 * Passes frames from one producer to one consumer through a fixed ring of slots whose AVFrames are
 * reused. The producer calls peek_writable, fills the slot and pushes it; the consumer peeks and
 * then calls next. Only the size changes under the mutex: each index is moved by its own side.
 * Waits end when the packet queue's abort flag is set, but that queue notifies only its own
 * condition, so an abort must be followed by frame_queue_signal.
 */
#include "zvgpu/fileplay/frame_queue.h"

#include <algorithm>

extern "C" {
#include <libavutil/frame.h>
}

#include "zvgpu/fileplay/packet_queue.h"

namespace zvgpu::fileplay {

int frame_queue_init(DecodedFrameQueue* f, MediaPacketQueue* pktq, int max_size, int keep_last) {
    f->pktq = pktq;
    f->max_size = std::min(max_size, kFrameQueueMaxSlots);
    f->keep_last = keep_last ? 1 : 0;
    for (int i = 0; i < f->max_size; ++i) {
        if (!(f->queue[i].frame = av_frame_alloc())) return -12;
    }
    return 0;
}

// Covers all 16 slots, so it also cleans up after an init that failed halfway: av_frame_free
// accepts a null frame.
void frame_queue_destory(DecodedFrameQueue* f) {
    for (QueuedFrame& slot : f->queue) av_frame_free(&slot.frame);
}

void frame_queue_signal(DecodedFrameQueue* f) {
    std::lock_guard lock(f->mutex);
    f->cond.notify_all();
}

QueuedFrame* frame_queue_peek(DecodedFrameQueue* f) {
    // With rindex 2, the shown flag 1 and 3 slots, the current frame is in slot (2 + 1) % 3 = 0.
    return &f->queue[(f->rindex + f->rindex_shown) % f->max_size];
}

QueuedFrame* frame_queue_peek_next(DecodedFrameQueue* f) {
    return &f->queue[(f->rindex + f->rindex_shown + 1) % f->max_size];
}

QueuedFrame* frame_queue_peek_last(DecodedFrameQueue* f) {
    return &f->queue[f->rindex];
}

QueuedFrame* frame_queue_peek_writable(DecodedFrameQueue* f) {
    std::unique_lock lock(f->mutex);
    f->cond.wait(lock, [f] { return f->size < f->max_size || f->pktq->abort_request; });
    if (f->pktq->abort_request) return nullptr;
    return &f->queue[f->windex];
}

QueuedFrame* frame_queue_peek_readable(DecodedFrameQueue* f) {
    std::unique_lock lock(f->mutex);
    f->cond.wait(lock, [f] { return f->size - f->rindex_shown > 0 || f->pktq->abort_request; });
    if (f->pktq->abort_request) return nullptr;
    return frame_queue_peek(f);
}

void frame_queue_push(DecodedFrameQueue* f) {
    if (++f->windex == f->max_size) f->windex = 0;
    std::lock_guard lock(f->mutex);
    f->size += 1;
    f->cond.notify_all();
}

void frame_queue_next(DecodedFrameQueue* f) {
    // The first call only marks the frame as shown and frees no slot. Later calls release the
    // shown frame, and the flag stays 1, so the frame at the new rindex becomes the shown one.
    if (f->keep_last && !f->rindex_shown) {
        f->rindex_shown = 1;
        return;
    }
    av_frame_unref(f->queue[f->rindex].frame);
    if (++f->rindex == f->max_size) f->rindex = 0;
    std::lock_guard lock(f->mutex);
    f->size -= 1;
    f->cond.notify_all();
}

int frame_queue_nb_remaining(const DecodedFrameQueue* f) {
    return f->size - f->rindex_shown;
}

}  // namespace zvgpu::fileplay
