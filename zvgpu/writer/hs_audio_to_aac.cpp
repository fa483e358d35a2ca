/*
 * Turns voice frames into AAC in two steps, decoding to PCM and then feeding the encoder, while a
 * queue remembers which voice supplied which samples. FrameTime uses that queue to turn the
 * encoder's sample position back into a caller's time. Init has to succeed before frames give
 * output, and the queue, the sample count and the encoder are reset together by Release.
 */
#include "zvgpu/writer/hs_audio_to_aac.h"

#include <algorithm>
#include <array>

#include "platform/debug/log.h"

namespace zvgpu {

namespace {

constexpr const char* kLog = "zvgpu";
constexpr int32_t kLastCodecCode = 12;
constexpr int64_t kAacRate = 8000;
constexpr int64_t kMicro = 1000000;

}  // namespace

CHSAudioToAAC::~CHSAudioToAAC() {
    Release();
}

int CHSAudioToAAC::InitHSAudioToAACEncoder(const AudioDecodeParam& param) {
    m_param = param;
    if (param.compress < 0 || param.compress > kLastCodecCode) return 0;
    m_decoder.Reset(param.compress);
    // Drops an earlier encoder and its queue, so a repeated Init leaks nothing and counts samples
    // from 0 again.
    Release();
    Easy_AACEncoderParam setup{};
    setup.inputFormat = EASY_INPUT_PCM16;
    setup.channels = static_cast<uint8_t>(param.channel);
    setup.sampleRate = static_cast<uint32_t>(param.samplerate);
    setup.bitsPerSample = 16;
    m_hAacEncoder = Easy_AACEncoder_Init(&setup);
    if (!m_hAacEncoder) zv::log::Warning(kLog, "Easy_AACEncoder_Init fail");
    return m_hAacEncoder ? 1 : 0;
}

int CHSAudioToAAC::HSAudioToAACEncoder(const uint8_t* frame, uint32_t length, uint8_t* aac,
                                       int32_t* aacLength, uint64_t frameTime, uint64_t* aacTime) {
    if (!frame || length == 0 || !aac || !aacLength) return 0;
    std::array<int16_t, HI_VOICE_MAX_FRAME_SAMPLES> pcm{};
    size_t samples = 0;
    if (m_decoder.Decode(frame, length, pcm.data(), &samples) != 0) {
        zv::log::Debug(kLog, "HI_VOICE_DecodeFrame  nLen:%u Fail\n", length);
        return 0;
    }
    uint32_t produced = 0;
    const int result = Easy_AACEncoder_Encode(m_hAacEncoder, reinterpret_cast<const uint8_t*>(pcm.data()),
                                              static_cast<uint32_t>(samples * 2), aac, &produced);
    *aacLength = static_cast<int32_t>(produced);
    // Recorded even when no AAC frame came out, since a later frame may begin inside this voice.
    if (m_hAacEncoder) {
        m_fed.push_back({frameTime, m_samplesFed, static_cast<int64_t>(samples)});
        m_samplesFed += static_cast<int64_t>(samples);
    }
    if (result < 0) zv::log::Debug(kLog, "Easy_AACEncoder_Encode Fail,\n");
    // 0 means the encoder is still gathering samples, so it is not logged as a failure.
    if (result <= 0) return 0;
    const uint64_t time = FrameTime();
    if (aacTime) *aacTime = time;
    return 1;
}

// Finds the last voice that starts at or before the AAC frame and adds the offset into it. At
// 16,000 Hz, frame start 1,024 becomes voice sample 2,048; with 320-sample voices that is 128
// samples into the one starting at 1,920, so 8,000 microseconds are added to its time.
uint64_t CHSAudioToAAC::FrameTime() {
    const int64_t rate = m_param.samplerate > 0 ? m_param.samplerate : kAacRate;
    // The frame's first sample, counted in the voice's samples from the first one fed.
    const int64_t first = Easy_AACEncoder_FrameStart(m_hAacEncoder) * rate / kAacRate;
    while (m_fed.size() > 1 && m_fed[1].first <= first) m_fed.pop_front();
    if (m_fed.empty() || m_fed.front().time == 0) return 0;
    const int64_t time =
        static_cast<int64_t>(m_fed.front().time) + (first - m_fed.front().first) * kMicro / rate;
    // A priming frame lies before the first voice, so its offset is negative; a result below zero
    // would wrap when made unsigned.
    return time > 0 ? static_cast<uint64_t>(time) : 0;
}

int CHSAudioToAAC::GetEncoderConfig(uint8_t* config, int32_t* length) {
    // An encoder error shows only as a length of 0, as the return value is 1 either way.
    if (Easy_AACGetEncoder_Config(m_hAacEncoder, config, length) != 0 && length) *length = 0;
    return 1;
}

int CHSAudioToAAC::Release() {
    Easy_AACEncoder_Release(m_hAacEncoder);
    m_hAacEncoder = nullptr;
    m_fed.clear();
    m_samplesFed = 0;
    return 1;
}

}  // namespace zvgpu
