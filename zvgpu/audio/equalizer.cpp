/*
 * Filters 16-bit PCM through a bank of band-pass filters and mixes their weighted outputs with the
 * input. The sample rate decides the filter coefficients, the preset decides the weights and the
 * overall gain, and the two can be set in either order. Setters and filter share one lock, while
 * the helpers that compute coefficients or test for a flat preset take none and rely on the
 * caller.
 */
#include "zvgpu/audio/equalizer.h"

#include <algorithm>
#include <cmath>

namespace zvgpu {
namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kOctaveWidth = 1.0f;
constexpr float kPassThroughTolerance = 0.01f;

// A preset read from a settings file may hold anything; a value that is not a number counts as 0 dB.
float FiniteDb(float dB) {
    return std::isfinite(dB) ? dB : 0.0f;
}

}  // namespace

const std::array<float, kEqualizerBands>& EqualizerBandFrequencies() {
    static const std::array<float, kEqualizerBands> frequencies = {31.25f, 62.5f, 125,  250,  500,
                                                                   1000,   2000,  4000, 8000, 16000};
    return frequencies;
}

// Limits the result to 0.1 to 10; the flat preset's 12 dB gives about 3.98.
float EqualizerPreampGain(float dB) {
    if (dB < -20) return 0.1f;
    if (dB >= 20) return 10.0f;
    return std::pow(10.0f, dB / 20);
}

// Holds only the change a band makes, since a quarter of the input is added anyway: 0 dB gives 0,
// 20 dB gives 0.25 * 9 = 2.25 and -20 dB gives -0.225, which takes some of the band away.
float EqualizerBandWeight(float dB) {
    return 0.25f * (std::pow(10.0f, std::clamp(dB, -20.0f, 20.0f) / 20) - 1);
}

CEqualizer::CEqualizer(int sampleRate) : m_sampleRate(sampleRate) {
    ComputeCoefficients();
}

void CEqualizer::ComputeCoefficients() {
    // k is about 1.414, the ratio of a band's centre to its lower edge half an octave below.
    // theta2 is that edge, and theta2 times k1 and k2 are half the sum and half the difference of
    // centre and edge.
    const float k = std::pow(2.0f, 0.5f * kOctaveWidth);
    const float k1 = 0.5f * (k + 1);
    const float k2 = 0.5f * (k - 1);
    const auto rate = static_cast<float>(m_sampleRate);
    for (int i = 0; i < kEqualizerBands; ++i) {
        const float f = EqualizerBandFrequencies()[i];
        Band& band = m_bands[i];
        if (rate <= 0 || f > rate / 2) {
            // A band above half the sample rate can't occur in the signal; zero coefficients keep
            // its output at 0. At 8,000 Hz the 4,000 Hz band stays and the two above it are
            // silent.
            band = Band{};
            continue;
        }
        const float theta1 = kTwoPi * f / rate;
        const float theta2 = theta1 / k;
        const float s = std::sin(theta2);
        const float p = std::sin(theta2 * k1) * std::sin(theta2 * k2);
        const float h = 0.5f * s;
        const float d = h + p;
        // alpha is half of 1 - beta and gamma is (1 + beta) * cos(theta1), which puts the peak of
        // the band at its centre frequency with a gain of one. The weights rely on that.
        band.alpha = p / d;
        band.beta = (h - p) / d;
        band.gamma = s * std::cos(theta1) / d;
    }
}

void CEqualizer::SetSampleRate(int sampleRate) {
    std::lock_guard lock(m_lock);
    if (sampleRate == m_sampleRate) return;
    m_sampleRate = sampleRate;
    ComputeCoefficients();
}

void CEqualizer::SetPreset(const EqualizerPreset& preset) {
    std::lock_guard lock(m_lock);
    m_bandCount = std::clamp(preset.bandCount, 0, kEqualizerBands);
    m_gain = EqualizerPreampGain(FiniteDb(preset.f_preamp));
    for (int i = 0; i < kEqualizerBands; ++i) m_amp[i] = EqualizerBandWeight(FiniteDb(preset.f_amp[i]));
}

// Called with the lock held. The flat factors give 3.98 * 0.25, about 0.995, so copying the
// samples instead is as good as filtering and skips the rounding.
bool CEqualizer::IsFlat() const {
    static const float flatGain = EqualizerPreampGain(FlatEqualizerPreset().f_preamp);
    if (std::fabs(m_gain - flatGain) >= kPassThroughTolerance) return false;
    return std::all_of(m_amp.begin(), m_amp.end(),
                       [](float a) { return std::fabs(a) < kPassThroughTolerance; });
}

void CEqualizer::EqzFilter(int16_t* out, const int16_t* in, int n, int c) {
    if (n <= 0) return;
    std::lock_guard lock(m_lock);
    if (c < 1 || c > kEqualizerMaxChannels || IsFlat()) {
        if (out != in) std::copy(in, in + static_cast<size_t>(n) * std::max(c, 0), out);
        return;
    }
    for (int t = 0; t < n; ++t) {
        for (int ch = 0; ch < c; ++ch) {
            const size_t at = static_cast<size_t>(t) * c + ch;
            // Read before out[at] is written, which is what lets out and in be the same buffer.
            const float x = in[at];
            auto& xh = m_x[ch];
            float o = 0;
            for (int j = 0; j < m_bandCount; ++j) {
                const Band& b = m_bands[j];
                auto& yh = m_y[ch][j];
                const float y = b.alpha * (x - xh[1]) + b.gamma * yh[0] - b.beta * yh[1];
                yh[1] = yh[0];
                yh[0] = y;
                o += y * m_amp[j];
            }
            // Moved on only after the band loop, because all bands of a channel share this input
            // history.
            xh[1] = xh[0];
            xh[0] = x;
            // Clamped first, since converting a float outside the range of int16_t is undefined.
            const float v = std::clamp(m_gain * (0.25f * x + o), -32768.0f, 32767.0f);
            out[at] = static_cast<int16_t>(v);
        }
    }
}

}  // namespace zvgpu
