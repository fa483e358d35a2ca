#pragma once
// What every file play of the process shares: one play runs at a time.
#include <atomic>
#include <cstdint>
#include <mutex>

namespace zvgpu::fileplay {

// Guards the holder's player pointer, the player's back pointer and the running mark.
std::mutex& PlayerLock();

struct ProcessPlayState {
    std::atomic<uint32_t> audio_dev{0};
    std::atomic<int64_t> audio_callback_time{0};  // microseconds, start of the latest device callback
    std::atomic<int> infinite_buffer{-1};         // on once a real-time input was opened
    std::atomic<uint32_t> seek_target{0};         // whole seconds
    std::atomic<int64_t> last_status_time{0};
};

ProcessPlayState& Shared();

// SDL event types of the player's own requests, registered once.
uint32_t QuitEventType();
uint32_t SeekEventType();

}  // namespace zvgpu::fileplay
