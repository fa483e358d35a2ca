#pragma once
// The equalizer's built-in presets, the entries of its preset list and the texts of its band labels.

#include <array>
#include <string>

#include "zvgpu/include/zvgpu.h"

inline constexpr int kEqualizerBands = 10;

// The ten built-in presets in the order of the preset list ("flat" first); gains in dB.
extern const std::array<EqualizerPreset, 10> EqualizerPresetTable;

// The language keys of the preset list: entry 0 is the dialog's own preset, entry n (1 to 10) is
// EqualizerPresetTable[n - 1].
extern const std::array<const wchar_t*, 11> EqualizerPresetListKeys;

// Centre frequencies of the bands in Hz.
extern const std::array<double, kEqualizerBands> EqualizerBandFrequencies;

// The label of band 0 to 9: "31.25HZ", "62.5HZ", "125HZ", "250HZ", "500HZ", "1KHZ" ... "16KHZ".
std::wstring EqualizerBandLabel(int band);
