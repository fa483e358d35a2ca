#pragma once
// The play state that the grid and all play windows share: the played range and the common current time,
// the speed, the slider position, the sound values, the pause gate, the play-time lock and the signal by
// which the workers tell that a window went idle. Values are whole atomic stores; the equalizer preset is
// copied under its lock.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/win/sync_objects.h"
#include "player/play/core/play_pause_gate.h"
#include "zvgpu/include/zvgpu.h"

class SharedPlayState {
public:
    std::atomic<uint32_t> m_sStartTime{0};
    std::atomic<uint32_t> m_sEndTime{0};
    std::atomic<uint32_t> m_sCurrTime{0};  // written under g_csPlayTime when summed from the windows
    std::atomic<int> m_sPlaySpeed{0};      // exponent -5..6: the frame delay is divided by 2^speed
    std::atomic<int> m_sSliderPos{0};
    std::atomic<uint32_t> g_lastAttachTime{0};
    std::atomic<int> m_sVolume{0};
    std::atomic<bool> m_sAllMute{false};
    std::atomic<uint32_t> m_nGateTick{0};  // last tick of the time-play gate
    std::atomic<int> m_sBatchPercent{0};   // the batch's overall percent; never falls during a batch

    PlayPauseGate playPauseGate;
    zv::win::CriticalSection g_csPlayTime;

    void SetEqualizer(bool on, const EqualizerPreset& preset);
    // The flag and a copy of the preset, taken together.
    bool GetEqualizer(EqualizerPreset* preset) const;

    // A worker tells that its window went idle. Any thread.
    void NotifyIdle();
    // Waits until allIdle() holds, tested at each NotifyIdle; false when the time ran out first.
    bool WaitUntilIdle(const std::function<bool()>& allIdle, std::chrono::milliseconds timeout);

private:
    mutable std::mutex equalizerLock_;
    bool equalizerOn_ = false;
    EqualizerPreset preset_{};

    std::mutex idleLock_;
    std::condition_variable idleChanged_;
};
