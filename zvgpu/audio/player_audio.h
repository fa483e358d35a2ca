#pragma once
// The audio side of a live player. CZVPlay holds one CZVPlayAudio; each live-audio export checks the slot
// and forwards to the method of the same name (DIRADERU_InitAudioDecoder to InitAudioDecoder and so on),
// taking its result as its own.
//
// The media-file play reaches the sound output through OpenSoundOutput and SoundOutput, and keeps its audio
// decoder and resampler in MediaAudio() under AudioLock(); UnInitAudioDecoder releases them.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "zvgpu/audio/sound_output.h"
#include "zvgpu/audio/voice_frame_decoder.h"
#include "zvgpu/include/zvgpu.h"

struct AVCodecContext;
struct SwrContext;

namespace zvgpu {

// A media file's audio decoder and resampler, owned by the player that plays the file.
struct MediaAudioDecoder {
    AVCodecContext* codecContext = nullptr;
    SwrContext* resampler = nullptr;
    std::vector<uint8_t> resampleBuffer;
};

class CZVPlayAudio {
public:
    CZVPlayAudio() = default;
    ~CZVPlayAudio();
    CZVPlayAudio(const CZVPlayAudio&) = delete;
    CZVPlayAudio& operator=(const CZVPlayAudio&) = delete;

    // Sets up the voice decoder for the codec and (re)opens the process's sound output. A record whose bit,
    // compress and samplerate equal the last one changes nothing. 0, or -1 for a null record or when the
    // sound output can't be opened.
    int InitAudioDecoder(const AudioDecodeParam* param);

    // Decodes one voice frame (headed or raw), writes at most *pcmLength bytes of its PCM to pcm (*pcmLength
    // is the buffer's capacity in and the bytes written out) and queues the whole frame to the sound output.
    // Nothing happens before the first set-up. 0 in every case.
    int DecordOneAudioFrame(const uint8_t* frame, int32_t length, uint8_t* pcm, uint32_t* pcmLength);

    int SetAudioVolume(int32_t volume);  // 0..100, clamped; 0
    // Non-zero silences the output and holds what is queued (a pause) until 0 or the next set-up; 0.
    int SetAudioDecordQuit(int32_t quit);
    void UnInitAudioDecoder();
    // Drops the sound queued in the output and not yet played (a speed change, a seek, a stop).
    void DropQueuedSound();
    // 0, or -1 before the first set-up or without a preset; the flag is kept in any case.
    int EnableAudioEqualizer(bool enable, const EqualizerPreset* preset);
    int EnableLowPassFilter(bool enable, float cutoff);  // kept only; 0
    int EnableRemoveNoise(bool enable, int32_t type);    // 0

    // Takes the process's sound output and opens it for the parameters with this player's noise settings.
    int OpenSoundOutput(const AudioDecodeParam& param, int samplesPerCallback);
    CSingletonPlayAudio* SoundOutput() const { return m_SingleAudio; }
    std::mutex& AudioLock() { return m_audioLock; }
    MediaAudioDecoder& MediaAudio() { return m_mediaAudio; }

private:
    // Resets the voice decoder for m_audioparam's codec.
    void InitAudioDecoderByHisi();
    // Decodes one frame under the audio lock into samples; 0 or -1.
    int DecodeOneAudioFrameByHisi(const uint8_t* frame, int32_t length, int16_t* samples, size_t* count);

    std::mutex m_audioLock;
    AudioDecodeParam m_audioparam{};
    VoiceFrameDecoder m_voice;
    MediaAudioDecoder m_mediaAudio;
    std::atomic<CSingletonPlayAudio*> m_SingleAudio{nullptr};
    std::atomic<bool> m_equalizerOn{false};
    std::atomic<bool> m_lowPassOn{false};
    std::atomic<float> m_lowPassCutoff{0.8f};
    std::atomic<bool> m_removeNoiseOn{false};
    std::atomic<int> m_removeNoiseType{0};
};

}  // namespace zvgpu
