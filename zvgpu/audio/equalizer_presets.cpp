/*
 * Holds the built-in presets as one table, built on first use and then shared by reference for the
 * rest of the run.
 */
#include <cstring>

#include "zvgpu/audio/equalizer.h"

namespace zvgpu {
namespace {

constexpr float z = -1.11022e-15f;  // stored in place of 0 in most presets; acts as 0

EqualizerPreset Preset(const char* name, float preamp, std::array<float, kEqualizerBands> amp) {
    EqualizerPreset p{};
    // strncpy writes no terminator when the name fills the field, so a name must be shorter than
    // p.name. The copy of the bands below takes its size from f_amp, which must not be larger than
    // the array passed in.
    std::strncpy(p.name, name, sizeof p.name);
    p.bandCount = kEqualizerBands;
    p.f_preamp = preamp;
    std::memcpy(p.f_amp, amp.data(), sizeof p.f_amp);
    return p;
}

}  // namespace

const std::array<EqualizerPreset, 10>& BuiltInEqualizerPresets() {
    static const std::array<EqualizerPreset, 10> presets = {
        Preset("flat", 12, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
        Preset("classical", 12, {z, z, z, z, z, z, -7.2f, -7.2f, -7.2f, -9.6f}),
        Preset("club", 6, {z, z, 8, 5.6f, 5.6f, 5.6f, 3.2f, z, z, z}),
        Preset("dance", 5, {9.6f, 7.2f, 2.4f, z, z, -5.6f, -7.2f, -7.2f, z, z}),
        Preset("fullbass", 5, {-8, 9.6f, 9.6f, 5.6f, 1.6f, -4, -8, -10.4f, -11.2f, -11.2f}),
        Preset("fullbasstreble", 4, {7.2f, 5.6f, z, -7.2f, -4.8f, 1.6f, 8, 11.2f, 12, 12}),
        Preset("fulltreble", 3, {-9.6f, -9.6f, -9.6f, -4, 2.4f, 11.2f, 16, 16, 16, 16.8f}),
        Preset("headphones", 4, {4.8f, 11.2f, 5.6f, -3.2f, -2.4f, 1.6f, 4.8f, 9.6f, 12.8f, 14.4f}),
        Preset("largehall", 5, {10.4f, 10.4f, 5.6f, 5.6f, z, -4.8f, -4.8f, -4.8f, z, z}),
        Preset("live", 7, {-4.8f, z, 4, 5.6f, 5.6f, 5.6f, 4, 2.4f, 2.4f, 2.4f}),
    };
    return presets;
}

const EqualizerPreset& FlatEqualizerPreset() {
    // Relies on "flat" staying first in the table. CEqualizer compares its gain with this preset's
    // 12 dB, so changing that value also changes which presets bypass the filter.
    return BuiltInEqualizerPresets()[0];
}

}  // namespace zvgpu
