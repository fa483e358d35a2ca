#pragma once
#include <array>
#include <atomic>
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

private:
    mutable std::mutex m_lock;
    std::deque<AudioBlock> m_blocks;
};

// What the sound device's callback plays from: the queue, the block being played and the mixing settings.
struct AudioState {
    BuffQueue m_audioBufq;
    AudioBlock m_block;       // the block being played; the callback's own
    uint32_t m_buffLast = 0;  // bytes of m_block not yet played, carried into the next callback
    std::atomic<bool> m_quit{false};
    std::atomic<int> m_volume{100};  // 0..100

    void SetVolume(int volume);
};

// The device callback: fills len bytes with the queued blocks at the current volume (100 leaves the samples
// unchanged, 50 halves them, 0 is silence), carrying a block's unplayed tail into the next call. Whatever
// the queue can't fill, and the whole buffer while quitting, is silence.
void Audio_CallBack(void* userdata, uint8_t* stream, int len);

}  // namespace zvgpu
