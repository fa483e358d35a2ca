/*
 * Carries PCM from the threads that produce it to the sound device's callback. Producers push
 * blocks into a locked queue and may wait on it until enough has been taken; the callback pops
 * blocks and mixes them into the device's buffer. The partly played block and the playing flag
 * belong to the callback alone, so other threads steer it only through the queue and the atomic
 * fields.
 */
#include "zvgpu/audio/audio_state.h"

#include <SDL2/SDL_audio.h>

#include <algorithm>
#include <cstring>

namespace zvgpu {

void BuffQueue::PushQueue(const AudioBlock& block) {
    std::lock_guard lock(m_lock);
    m_blocks.push_back(block);
    m_bytes += block.length;
    while (m_blocks.size() > kAudioQueueLimit) {
        m_bytes -= m_blocks.front().length;
        m_blocks.pop_front();
    }
}

bool BuffQueue::PopQueue(AudioBlock* out) {
    {
        std::lock_guard lock(m_lock);
        if (m_blocks.empty()) return false;
        *out = m_blocks.front();
        m_blocks.pop_front();
        m_bytes -= out->length;
    }
    // Notified after the lock is released, so a woken producer doesn't run straight into it.
    m_taken.notify_all();
    return out->length != 0;
}

int BuffQueue::Count() const {
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_blocks.size());
}

uint32_t BuffQueue::Bytes() const {
    std::lock_guard lock(m_lock);
    return m_bytes;
}

void BuffQueue::Clear() {
    {
        std::lock_guard lock(m_lock);
        m_blocks.clear();
        m_bytes = 0;
    }
    m_taken.notify_all();
}

bool BuffQueue::WaitUntilAtMost(uint32_t limit, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_lock);
    return m_taken.wait_for(lock, timeout, [&] { return m_bytes <= limit; });
}

void AudioState::SetVolume(int volume) {
    m_volume = std::clamp(volume, 0, 100);
}

void AudioState::DropQueued() {
    // The block being played is the callback's own, so it is not touched here; the flag makes the
    // callback discard it on its next run.
    m_dropped = true;
    m_audioBufq.Clear();
}

void Audio_CallBack(void* userdata, uint8_t* stream, int len) {
    auto* state = static_cast<AudioState*>(userdata);
    std::memset(stream, 0, static_cast<size_t>(std::max(len, 0)));
    // Leaves the queue and the carry-over as they are, so playing resumes at the very sample where
    // it stopped.
    if (state->m_quit) return;
    if (state->m_dropped.exchange(false)) {
        state->m_buffLast = 0;
        state->m_playing = false;
    }
    if (!state->m_playing) {
        if (state->m_audioBufq.Bytes() < state->m_startBytes) return;
        state->m_playing = true;
    }
    const int volume = state->m_volume * SDL_MIX_MAXVOLUME / 100;
    int pos = 0;
    while (pos < len) {
        if (state->m_buffLast == 0) {
            if (!state->m_audioBufq.PopQueue(&state->m_block)) {
                // PopQueue also returns false for a block of length 0; only an empty queue ends
                // the playing, an empty block is skipped.
                if (state->m_audioBufq.Count() == 0) {
                    state->m_playing = false;  // ran dry: fill up to the start mark again
                    break;
                }
                continue;
            }
            state->m_buffLast = state->m_block.length;
        }
        const uint32_t n = std::min(state->m_buffLast, static_cast<uint32_t>(len - pos));
        // With 300 bytes left of a 1,024-byte block, playing goes on at byte 724.
        const uint8_t* from = state->m_block.data.data() + (state->m_block.length - state->m_buffLast);
        // Mixing adds to what the buffer holds, which is why it was zeroed first. Volume 50 gives
        // 50 * 128 / 100 = 64, half of SDL's maximum.
        SDL_MixAudioFormat(stream + pos, from, AUDIO_S16LSB, n, volume);
        pos += static_cast<int>(n);
        state->m_buffLast -= n;
    }
}

}  // namespace zvgpu
