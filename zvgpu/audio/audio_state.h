#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace zvgpu {

inline constexpr uint32_t kAudioBlockBytes = 1024;
inline constexpr int kAudioQueueLimit = 100;

// One queued piece of PCM (signed 16-bit little-endian, interleaved by channel).
struct AudioBlock {
    uint32_t length = 0;
    std::array<uint8_t, kAudioBlockBytes> data{};
};

// First-in, first-out blocks; a push beyond kAudioQueueLimit drops the oldest.
class BuffQueue {
public:
    void PushQueue(const AudioBlock& block);
    // False when the queue is empty or the block taken is empty.
    bool PopQueue(AudioBlock* out);
    int Count() const;
    // The bytes of PCM the queued blocks hold.
    uint32_t Bytes() const;
    // Drops every queued block.
    void Clear();
    // Waits until the queue holds at most limit bytes, it is cleared, or the time is up; true when it holds
    // at most limit bytes.
    bool WaitUntilAtMost(uint32_t limit, std::chrono::milliseconds timeout);

private:
    mutable std::mutex m_lock;
    std::condition_variable m_taken;  // a block was taken or the queue was cleared
    std::deque<AudioBlock> m_blocks;
    uint32_t m_bytes = 0;
};

// What the sound device's callback plays from: the queue, the block being played and the mixing settings.
//
// The queue is a jitter buffer: the voice arrives as a play loop paces it, and a late turn of that loop must
// not empty the device. With a start mark set, the device plays silence until the queue holds that much, and
// again after the queue ran dry; what is queued is then played without a gap while the loop stays less late
// than the queue is long.
struct AudioState {
    BuffQueue m_audioBufq;
    AudioBlock m_block;       // the block being played; the callback's own
    uint32_t m_buffLast = 0;  // bytes of m_block not yet played, carried into the next callback
    bool m_playing = false;   // the callback's own: the start mark was reached and the queue has not run dry
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_dropped{false};     // the queue was dropped: the callback forgets its carry-over
    std::atomic<int> m_volume{100};         // 0..100
    std::atomic<uint32_t> m_startBytes{0};  // 0: play what is queued at once

    void SetVolume(int volume);
    // Drops what is queued and not yet played, the block being played included; the device then waits for
    // the start mark again.
    void DropQueued();
};

// The device callback: fills len bytes with the queued blocks at the current volume (100 leaves the samples
// unchanged, 50 halves them, 0 is silence), carrying a block's unplayed tail into the next call. Whatever
// the queue can't fill, the whole buffer while quitting, and the whole buffer while the queue fills up to
// the start mark, is silence.
void Audio_CallBack(void* userdata, uint8_t* stream, int len);

}  // namespace zvgpu
