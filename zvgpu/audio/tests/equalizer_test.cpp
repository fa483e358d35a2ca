#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "zvgpu/audio/equalizer.h"

namespace {

using zvgpu::CEqualizer;

EqualizerPreset MakePreset(float preamp, std::array<float, 10> bands) {
    EqualizerPreset p{};
    p.bandCount = 10;
    p.f_preamp = preamp;
    for (int i = 0; i < 10; ++i) p.f_amp[i] = bands[i];
    return p;
}

std::vector<int16_t> Sine(double frequency, int rate, size_t n, double amplitude) {
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) {
        s[i] = static_cast<int16_t>(
            std::lround(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate)));
    }
    return s;
}

std::vector<int16_t> Filter(CEqualizer& eq, const std::vector<int16_t>& in) {
    std::vector<int16_t> out(in.size());
    eq.EqzFilter(out.data(), in.data(), static_cast<int>(in.size()), 1);
    return out;
}

// The response the filter's formulas give, worked out independently in double precision:
// gain x (1/4 + sum of weight_j x H_j), H_j(z) = alpha (1 - z^-2) / (1 - gamma z^-1 + beta z^-2).
double AnalyticGainDb(const EqualizerPreset& preset, double frequency, int rate) {
    const double k = std::sqrt(2.0), k1 = 0.5 * (k + 1), k2 = 0.5 * (k - 1);
    const double bandHz[10] = {31.25, 62.5, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * frequency / rate);
    std::complex<double> sum = 0.25;
    for (int j = 0; j < 10; ++j) {
        if (bandHz[j] > rate / 2.0) continue;
        const double theta1 = 2 * std::numbers::pi * bandHz[j] / rate, theta2 = theta1 / k;
        const double s = std::sin(theta2), p = std::sin(theta2 * k1) * std::sin(theta2 * k2), h = 0.5 * s;
        const double alpha = p / (h + p), beta = (h - p) / (h + p), gamma = s * std::cos(theta1) / (h + p);
        const double weight = 0.25 * (std::pow(10.0, preset.f_amp[j] / 20) - 1);
        sum += weight * alpha * (1.0 - z1 * z1) / (1.0 - gamma * z1 + beta * z1 * z1);
    }
    return 20 * std::log10(std::pow(10.0, preset.f_preamp / 20) * std::abs(sum));
}

// Amplitude of the component at frequency, over a whole number of its periods after the filter settled.
double MeasuredGainDb(const std::vector<int16_t>& out, double frequency, int rate, double inputAmplitude) {
    const size_t settle = static_cast<size_t>(rate);
    const size_t n = static_cast<size_t>(std::floor(frequency) * rate / frequency);
    std::complex<double> acc = 0;
    for (size_t i = 0; i < n; ++i) {
        acc += static_cast<double>(out[settle + i]) *
               std::polar(1.0, -2 * std::numbers::pi * frequency * (settle + i) / rate);
    }
    return 20 * std::log10(2 * std::abs(acc) / n / inputAmplitude);
}

class EqualizerSweep : public testing::TestWithParam<int> {};

// Sines at the band centres and between them come out with the gain the formulas give, at the device's
// sample rate (the same coefficients at 8 kHz, moved with the rate elsewhere).
TEST_P(EqualizerSweep, GainFollowsTheAnalyticResponse) {
    const int rate = GetParam();
    const EqualizerPreset preset = MakePreset(-3, {6, -6, 9, -9, 4, -4, 12, -12, 5, 3});
    std::vector<double> frequencies;
    for (float f : zvgpu::EqualizerBandFrequencies()) {
        if (f < rate / 2.0 - 500) frequencies.insert(frequencies.end(), {f, f * std::sqrt(2.0)});
    }
    for (double f : frequencies) {
        CEqualizer eq(rate);
        eq.SetPreset(preset);
        const double amplitude = 6000;
        const auto out = Filter(eq, Sine(f, rate, static_cast<size_t>(2.5 * rate), amplitude));
        EXPECT_NEAR(MeasuredGainDb(out, f, rate, amplitude), AnalyticGainDb(preset, f, rate), 0.05)
            << f << " Hz at " << rate << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, EqualizerSweep, testing::Values(8000, 16000, 44100));

std::vector<int16_t> Noise(size_t n) {
    std::vector<int16_t> s(n);
    uint32_t x = 12345;
    for (auto& v : s) {
        x = x * 1664525u + 1013904223u;
        v = static_cast<int16_t>(x >> 16);
    }
    s[0] = -32768;
    s[1] = 32767;
    return s;
}

struct PassCase {
    float preamp;
    float band;
    bool passesUnchanged;
};

class EqualizerPassThrough : public testing::TestWithParam<PassCase> {};

// Presets within 0.01 of "flat" copy the samples bit for bit; others are filtered.
TEST_P(EqualizerPassThrough, CopiesOnlyPresetsThatAreFlat) {
    const PassCase& c = GetParam();
    CEqualizer eq;
    eq.SetPreset(MakePreset(c.preamp, {0, 0, 0, 0, 0, c.band, 0, 0, 0, 0}));
    const auto in = Noise(4000);
    EXPECT_EQ(Filter(eq, in) == in, c.passesUnchanged);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, EqualizerPassThrough,
                         testing::Values(PassCase{12, 0, true}, PassCase{12, 0.3f, true},
                                         PassCase{12, 0.4f, false}, PassCase{12.5f, 0, false},
                                         PassCase{11.9f, 0, false}));

TEST(Equalizer, FlatBuiltInPresetIsABitExactCopy) {
    CEqualizer eq;
    eq.SetPreset(zvgpu::FlatEqualizerPreset());
    const auto in = Noise(8000);
    EXPECT_EQ(Filter(eq, in), in);
}

// With every band at 0 dB only the pre-amplification acts: gain x x / 4 (about 1.054 x at 12.5 dB).
TEST(Equalizer, PreampAloneScalesAQuarterOfTheInput) {
    CEqualizer eq;
    eq.SetPreset(MakePreset(12.5f, {}));
    const auto in = Sine(440, 8000, 800, 20000);
    const auto out = Filter(eq, in);
    const double factor = std::pow(10.0, 12.5 / 20) / 4;
    for (size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(out[i], in[i] * factor, 1.0) << i;
}

// Out-of-range settings act as their limits; the bands above half the sample rate change nothing.
TEST(Equalizer, LimitsAndBandsAboveNyquist) {
    const auto in = Noise(4000);
    auto run = [&](const EqualizerPreset& p) {
        CEqualizer eq(8000);
        eq.SetPreset(p);
        return Filter(eq, in);
    };
    EXPECT_EQ(run(MakePreset(0, {0, 0, 0, 25})), run(MakePreset(0, {0, 0, 0, 20})));
    EXPECT_EQ(run(MakePreset(0, {0, -40})), run(MakePreset(0, {0, -20})));
    EXPECT_EQ(run(MakePreset(-30, {3})), run(MakePreset(-20, {3})));
    EXPECT_EQ(run(MakePreset(25, {3})), run(MakePreset(20, {3})));
    EXPECT_EQ(run(MakePreset(0, {0, 0, 0, 0, 0, 0, 0, 0, 12, -12})), run(MakePreset(0, {})));
    EXPECT_EQ(run(MakePreset(NAN, {NAN})), run(MakePreset(0, {0})));
}

// Results beyond 16 bits saturate with the input's sign instead of wrapping.
TEST(Equalizer, OutputSaturates) {
    CEqualizer eq;
    eq.SetPreset(MakePreset(20, {}));  // 10 x / 4
    const auto in = Sine(300, 8000, 800, 30000);
    const auto out = Filter(eq, in);
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] > 13107) {
            EXPECT_EQ(out[i], 32767) << i;
        } else if (in[i] < -13108) {
            EXPECT_EQ(out[i], -32768) << i;
        }
        EXPECT_GE(out[i] * in[i], 0) << i;
    }
}

}  // namespace
