/*
 * Decodes a live player's voice frames and passes the PCM to the sound output shared by the whole
 * process. A set-up stores the parameters, resets the voice decoder and then opens the output;
 * until then the output pointer is null and decoding and control calls do nothing to the sound.
 * The audio lock guards the voice decoder and the media file's decoder, while the output does its
 * own locking.
 */
#include "zvgpu/audio/player_audio.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswresample/swresample.h>
}

namespace zvgpu {
namespace {

constexpr int kLiveSamplesPerCallback = 1024;

}  // namespace

CZVPlayAudio::~CZVPlayAudio() {
    UnInitAudioDecoder();
}

int CZVPlayAudio::InitAudioDecoder(const AudioDecodeParam* param) {
    if (param == nullptr) return -1;
    if (param->bit == m_audioparam.bit && param->compress == m_audioparam.compress &&
        param->samplerate == m_audioparam.samplerate) {
        return 0;
    }
    m_audioparam = *param;
    // This call and the next each take m_audioLock, which is not recursive, so it must not be held
    // here.
    UnInitAudioDecoder();
    InitAudioDecoderByHisi();
    return OpenSoundOutput(m_audioparam, kLiveSamplesPerCallback);
}

int CZVPlayAudio::OpenSoundOutput(const AudioDecodeParam& param, int samplesPerCallback) {
    CSingletonPlayAudio& output = CSingletonPlayAudio::GetInstance();
    m_SingleAudio = &output;
    // Without this the output would count as set up and return at once, keeping the rate and
    // channel count of whoever opened it last.
    output.ClearInitialised();
    return output.InitAudioPlayParam(param, m_removeNoiseOn, m_removeNoiseType, samplesPerCallback);
}

void CZVPlayAudio::InitAudioDecoderByHisi() {
    std::lock_guard lock(m_audioLock);
    m_voice.Reset(m_audioparam.compress);
}

int CZVPlayAudio::DecodeOneAudioFrameByHisi(const uint8_t* frame, int32_t length, int16_t* samples,
                                            size_t* count) {
    // Checked before the cast, which would turn a negative length into a huge size.
    if (length <= 0) return -1;
    std::lock_guard lock(m_audioLock);
    return m_voice.Decode(frame, static_cast<size_t>(length), samples, count);
}

int CZVPlayAudio::DecordOneAudioFrame(const uint8_t* frame, int32_t length, uint8_t* pcm,
                                      uint32_t* pcmLength) {
    // Loaded once, so the pointer tested is the pointer used.
    CSingletonPlayAudio* output = m_SingleAudio;
    if (output == nullptr || pcm == nullptr || pcmLength == nullptr) return 0;
    int16_t samples[HI_VOICE_MAX_FRAME_SAMPLES];
    size_t count = 0;
    if (DecodeOneAudioFrameByHisi(frame, length, samples, &count) != 0) return 0;
    const size_t bytes = count * sizeof(int16_t);
    // Only the caller's copy is cut to its capacity: with 320 samples and room for 512 bytes, pcm
    // gets 512 while all 640 are queued.
    const uint32_t written = static_cast<uint32_t>(std::min<size_t>(bytes, *pcmLength));
    std::memcpy(pcm, samples, written);
    *pcmLength = written;
    // Runs after the audio lock was released, because it may wait for the device to drain the
    // queue and would hold up a set-up or release meanwhile.
    output->SaveDecodeAudioFrame(reinterpret_cast<const uint8_t*>(samples), bytes);
    return 0;
}

int CZVPlayAudio::SetAudioVolume(int32_t volume) {
    // The volume lives in the shared output, so it applies to every player's sound; set before the
    // first set-up, it is not kept.
    if (CSingletonPlayAudio* output = m_SingleAudio) output->SetVolume(volume);
    return 0;
}

int CZVPlayAudio::SetAudioDecordQuit(int32_t quit) {
    if (CSingletonPlayAudio* output = m_SingleAudio) output->SetQuit(quit != 0);
    return 0;
}

void CZVPlayAudio::DropQueuedSound() {
    if (CSingletonPlayAudio* output = m_SingleAudio) output->DropQueued();
}

void CZVPlayAudio::UnInitAudioDecoder() {
    std::lock_guard lock(m_audioLock);
    // Both free functions accept a null pointer and reset theirs to null, so this may run
    // repeatedly, as it does on each new set-up and again in the destructor.
    avcodec_free_context(&m_mediaAudio.codecContext);
    swr_free(&m_mediaAudio.resampler);
    m_mediaAudio.resampleBuffer.clear();
    m_mediaAudio.resampleBuffer.shrink_to_fit();
}

int CZVPlayAudio::EnableAudioEqualizer(bool enable, const EqualizerPreset* preset) {
    m_equalizerOn = enable;
    CSingletonPlayAudio* output = m_SingleAudio;
    if (output == nullptr || preset == nullptr) return -1;
    return output->EnableAudioEqualizer(enable, *preset);
}

int CZVPlayAudio::EnableLowPassFilter(bool enable, float cutoff) {
    m_lowPassOn = enable;
    m_lowPassCutoff = cutoff;
    return 0;
}

int CZVPlayAudio::EnableRemoveNoise(bool enable, int32_t type) {
    // Kept here as well, because OpenSoundOutput passes the settings on at each later opening.
    m_removeNoiseOn = enable;
    m_removeNoiseType = type;
    if (CSingletonPlayAudio* output = m_SingleAudio) output->SetRemoveNoise(enable, type);
    return 0;
}

}  // namespace zvgpu
