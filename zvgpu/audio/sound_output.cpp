/*
 * Opens the sound device and feeds it with decoded frames. A set-up opens or keeps the device
 * under the engine's lock and publishes the high mark and callback time as atomics, which the
 * producers read without that lock. Each frame is copied, equalised, held back while the queue is
 * too full and then cut into blocks for the callback.
 */
#include "zvgpu/audio/sound_output.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "zvgpu/common/engine_init_lock.h"

namespace zvgpu {

CSingletonPlayAudio& CSingletonPlayAudio::GetInstance() {
    static auto* instance = new CSingletonPlayAudio;
    return *instance;
}

CSingletonPlayAudio::~CSingletonPlayAudio() {
    if (m_device != 0) SDL_CloseAudioDevice(m_device);
}

int CSingletonPlayAudio::InitAudioPlayParam(const AudioDecodeParam& param, bool removeNoise, int noiseType,
                                            int samplesPerCallback) {
    if (m_initialised) return 0;
    std::lock_guard lock(EngineInitLock());
    SetQuit(false);
    if (!AudioPlay(param.samplerate, param.channel, samplesPerCallback)) return -1;
    // Set only once the device is open, so a failed set-up is tried again by the next call.
    m_initialised = true;
    SetRemoveNoise(removeNoise, noiseType);
    m_equalizer.SetSampleRate(param.samplerate);
    // Replaces whatever preset was set before, so a caller's own preset has to be applied after
    // the set-up.
    EnableAudioEqualizer(true, FlatEqualizerPreset());
    return 0;
}

bool CSingletonPlayAudio::AudioPlay(int sampleRate, int channels, int samplesPerCallback) {
    // The upper limits are those of the 8-bit channel and 16-bit sample fields of SDL_AudioSpec,
    // into which the values are cast below.
    if (sampleRate <= 0 || channels <= 0 || channels > 255 || samplesPerCallback <= 0 ||
        samplesPerCallback > 65535) {
        return false;
    }
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        m_device = 0;  // a device of an earlier initialisation is gone
        m_openRate = m_openChannels = m_openSamples = 0;
    }
    const bool same =
        sampleRate == m_openRate && channels == m_openChannels && samplesPerCallback == m_openSamples;
    // A device already playing in this format is kept together with its queue, so a repeated
    // set-up makes no gap.
    if (same && m_device != 0 && SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_PLAYING) return true;
    if (m_device != 0) SDL_CloseAudioDevice(m_device);
    m_device = 0;
    // While this is 0 producers don't wait for a device that takes nothing; it is set again only
    // after a successful opening.
    m_highBytes = 0;
    m_openRate = sampleRate;
    m_openChannels = channels;
    m_openSamples = samplesPerCallback;

    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = static_cast<Uint16>(samplesPerCallback);
    wanted.callback = Audio_CallBack;
    wanted.userdata = &m_state;
    // 8,000 Hz mono gives 16 bytes per ms, so the start mark is 3,200 bytes and the high mark
    // 6,400.
    const uint32_t bytesPerMs =
        static_cast<uint32_t>(sampleRate) * static_cast<uint32_t>(channels) * 2 / 1000;
    // The old device is closed by now and the new one not yet open, so sound of the old format
    // can't be played at the new rate.
    m_state.DropQueued();
    m_state.m_startBytes = bytesPerMs * kStartMs;
    // No format changes are allowed, so SDL converts where the hardware differs and the callback
    // gets exactly the format asked for.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (m_device == 0) return false;
    m_callbackMs = samplesPerCallback * 1000 / sampleRate;
    m_highBytes = bytesPerMs * kHighMs;
    // SDL opens a device paused; without this the callback would not run.
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

int CSingletonPlayAudio::SaveDecodeAudioFrame(const uint8_t* pcm, size_t bytes, int channels) {
    channels = std::max(channels, 1);
    // Cuts to whole sample frames: 1,001 bytes of stereo become 1,000.
    bytes -= bytes % (static_cast<size_t>(channels) * 2);
    if (pcm == nullptr || bytes == 0) return 0;
    std::vector<int16_t> samples(bytes / 2);
    std::memcpy(samples.data(), pcm, bytes);
    if (m_bEnableFilter)
        m_equalizer.EqzFilter(samples.data(), samples.data(), static_cast<int>(samples.size()) / channels,
                              channels);
    const auto* data = reinterpret_cast<const uint8_t*>(samples.data());
    const uint32_t high = m_highBytes;
    // While quitting the callback takes nothing, so waiting would only use up the whole timeout
    // for each frame.
    if (high > 0 && !m_state.m_quit) {
        // Leaves space for this frame below the high mark: 640 bytes against 6,400 wait for 5,760
        // or less. A frame as large as the mark waits for an empty queue.
        const uint32_t room = bytes < high ? high - static_cast<uint32_t>(bytes) : 0;
        // The result is ignored on purpose, since the frame is queued even after a timeout. With
        // 1,024 samples at 8,000 Hz a callback lasts 128 ms and the wait at most 276 ms.
        m_state.m_audioBufq.WaitUntilAtMost(room, std::chrono::milliseconds(2 * m_callbackMs + 20));
    }
    for (size_t pos = 0; pos < bytes; pos += kAudioBlockBytes) {
        AudioBlock block;
        block.length = static_cast<uint32_t>(std::min<size_t>(kAudioBlockBytes, bytes - pos));
        std::memcpy(block.data.data(), data + pos, block.length);
        m_state.m_audioBufq.PushQueue(block);
    }
    return 0;
}

int CSingletonPlayAudio::EnableAudioEqualizer(bool enable, const EqualizerPreset& preset) {
    // Set before the flag, so a filter being switched on doesn't start with the previous preset.
    if (enable) m_equalizer.SetPreset(preset);
    m_bEnableFilter = enable;
    return 0;
}

void CSingletonPlayAudio::SetRemoveNoise(bool enable, int type) {
    m_removeNoise = enable;
    m_noiseType = type >= 0 && type <= 2 ? type : 1;
}

}  // namespace zvgpu
