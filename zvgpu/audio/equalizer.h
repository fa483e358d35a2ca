#pragma once
#include <array>
#include <cstdint>
#include <mutex>

#include "zvgpu/include/zvgpu.h"

namespace zvgpu {

inline constexpr int kEqualizerBands = 10;
inline constexpr int kEqualizerMaxChannels = 32;

// The ten built-in presets in their stored order; the first is "flat".
const std::array<EqualizerPreset, 10>& BuiltInEqualizerPresets();
const EqualizerPreset& FlatEqualizerPreset();

// Linear factors of the dB values of a preset.
float EqualizerPreampGain(float dB);
float EqualizerBandWeight(float dB);

// Band centre frequencies in Hz.
const std::array<float, kEqualizerBands>& EqualizerBandFrequencies();

// Ten-band graphic equalizer: each band a resonant band-pass (octave wide) whose output, weighted by the
// band's gain, is added to a quarter of the input; the sum is scaled by the pre-amplification. A preset equal
// to "flat" (within 0.01 of its factors) copies the samples unchanged. The coefficients follow the sample
// rate of the audio; the filter history is kept across presets and rates. A preset changes and the filter
// runs under one lock, so a preset is never seen half-applied.
class CEqualizer {
public:
    explicit CEqualizer(int sampleRate = 8000);

    void SetSampleRate(int sampleRate);
    void SetPreset(const EqualizerPreset& preset);

    // Filters n sample frames of c interleaved signed 16-bit channels (c from 1 to 32; others pass
    // unchanged); results outside the 16-bit range saturate. out may equal in.
    void EqzFilter(int16_t* out, const int16_t* in, int n, int c);

private:
    struct Band {
        float alpha = 0, beta = 0, gamma = 0;
    };

    bool IsFlat() const;
    void ComputeCoefficients();

    std::mutex m_lock;
    int m_sampleRate;
    std::array<Band, kEqualizerBands> m_bands;
    int m_bandCount = kEqualizerBands;
    std::array<float, kEqualizerBands> m_amp{};
    float m_gain = 1.0f;
    // Per channel: the last and the older input sample; per channel and band the last and the older output.
    std::array<std::array<float, 2>, kEqualizerMaxChannels> m_x{};
    std::array<std::array<std::array<float, 2>, kEqualizerBands>, kEqualizerMaxChannels> m_y{};
};

}  // namespace zvgpu
