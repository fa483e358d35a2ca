/*
 * Decodes each voice frame into a local sample buffer, then copies out only the samples produced;
 * Init selects the codec that Decode relies on.
 */
#include "zvgpu/writer/decord_pcm.h"

#include <array>
#include <cstring>

namespace zvgpu {

int CDecordPCM::Init(const AudioDecodeParam& param) {
    m_param = param;
    if (m_param.compress > 12) m_param.compress = 3;
    m_decoder.Reset(m_param.compress);
    return 1;
}

int CDecordPCM::Decode(const uint8_t* frame, int32_t length, uint8_t* pcm, int32_t* pcmLength) {
    // Cleared before any check, so each failure below leaves a count of 0.
    if (pcmLength) *pcmLength = 0;
    if (!frame || length <= 0 || !pcm || !pcmLength) return 0;
    std::array<int16_t, HI_VOICE_MAX_FRAME_SAMPLES> samples;
    size_t count = 0;
    if (m_decoder.Decode(frame, static_cast<size_t>(length), samples.data(), &count) != 0) return 0;
    std::memcpy(pcm, samples.data(), count * 2);
    *pcmLength = static_cast<int32_t>(count * 2);
    return 1;
}

}  // namespace zvgpu
