#include "zvgpu/writer/hs_audio_to_aac.h"

#include <array>

#include "platform/debug/log.h"

namespace zvgpu {

namespace {

constexpr const char* kLog = "zvgpu";
constexpr int32_t kLastCodecCode = 12;

}  // namespace

CHSAudioToAAC::~CHSAudioToAAC() {
    Release();
}

int CHSAudioToAAC::InitHSAudioToAACEncoder(const AudioDecodeParam& param) {
    m_param = param;
    if (param.compress < 0 || param.compress > kLastCodecCode) return 0;
    m_decoder.Reset(param.compress);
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
                                       int32_t* aacLength) {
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
    if (result < 0) zv::log::Debug(kLog, "Easy_AACEncoder_Encode Fail,\n");
    return result > 0 ? 1 : 0;
}

int CHSAudioToAAC::GetEncoderConfig(uint8_t* config, int32_t* length) {
    if (Easy_AACGetEncoder_Config(m_hAacEncoder, config, length) != 0 && length) *length = 0;
    return 1;
}

int CHSAudioToAAC::Release() {
    Easy_AACEncoder_Release(m_hAacEncoder);
    m_hAacEncoder = nullptr;
    return 1;
}

}  // namespace zvgpu
