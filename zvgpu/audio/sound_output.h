#pragma once
#include <SDL2/SDL_audio.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "zvgpu/audio/audio_state.h"
#include "zvgpu/audio/equalizer.h"
#include "zvgpu/include/zvgpu.h"

namespace zvgpu {

// The one sound output of the process: every live player's decoded voice frames pass through the equalizer
// into one queue, which the sound device's callback drains. Each audio set-up reconfigures the device, so the
// last set-up of any player decides its rate and channel count.
//
// The queue is a jitter buffer (AudioState): once the device is open, it starts playing when kStartMs of
// sound are queued and again after it ran dry; a frame that comes while more than kHighMs are queued waits
// until the device has taken enough (at most two of its callbacks' time), so that frames that come early
// pace their producer instead of growing the queue. Nothing queued is dropped but by DropQueued (a speed
// change, a seek or a stop) and by the queue's own limit of 100 blocks; quitting holds what is queued.
class CSingletonPlayAudio {
public:
    // The process's output, made on first use and kept for the whole run (the device's callback thread may
    // still be running at exit).
    static CSingletonPlayAudio& GetInstance();

    CSingletonPlayAudio() = default;
    ~CSingletonPlayAudio();
    CSingletonPlayAudio(const CSingletonPlayAudio&) = delete;
    CSingletonPlayAudio& operator=(const CSingletonPlayAudio&) = delete;

    // Opens (or re-opens, when the parameters changed) the device for the parameters' rate and channel count,
    // clears the quit flag and applies the "flat" preset; nothing when already initialised. 0, or -1 when the
    // device can't be opened.
    int InitAudioPlayParam(const AudioDecodeParam& param, bool removeNoise, int noiseType,
                           int samplesPerCallback);
    // Makes the next InitAudioPlayParam reach the device.
    void ClearInitialised() { m_initialised = false; }

    // Equalises (when enabled, each of the interleaved channels on its own) and queues one decoded frame,
    // split into blocks of at most 1,024 bytes. 0.
    int SaveDecodeAudioFrame(const uint8_t* pcm, size_t bytes, int channels = 1);

    void SetVolume(int volume) { m_state.SetVolume(volume); }
    // Silences the output and holds what is queued (a pause); false plays on from where it held.
    void SetQuit(bool quit) { m_state.m_quit = quit; }
    // Drops what is queued and not yet played.
    void DropQueued() { m_state.DropQueued(); }
    int EnableAudioEqualizer(bool enable, const EqualizerPreset& preset);
    // Stored only; a type outside 0 to 2 is stored as 1.
    void SetRemoveNoise(bool enable, int type);

    AudioState& State() { return m_state; }

    static constexpr int kStartMs = 200;
    static constexpr int kHighMs = 400;

private:
    bool AudioPlay(int sampleRate, int channels, int samplesPerCallback);

    std::atomic<bool> m_initialised{false};
    AudioState m_state;
    CEqualizer m_equalizer;
    std::atomic<bool> m_bEnableFilter{false};
    std::atomic<bool> m_removeNoise{false};
    std::atomic<int> m_noiseType{0};

    // What the producers read of the open device: the high mark in bytes (0: the device is not open) and
    // the time of one callback.
    std::atomic<uint32_t> m_highBytes{0};
    std::atomic<int> m_callbackMs{0};

    // Device state, changed under EngineInitLock.
    SDL_AudioDeviceID m_device = 0;
    int m_openRate = 0;
    int m_openChannels = 0;
    int m_openSamples = 0;
};

}  // namespace zvgpu
