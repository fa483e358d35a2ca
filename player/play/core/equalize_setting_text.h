#pragma once
// The text form of an equalizer preset kept in the settings file (key Equalize): the pre-amplification and
// the ten band gains in dB, separated by ",", e.g. "12.00,0.0,0.0,-7.2,...". An empty text means that the
// equalizer is off. Numbers are written and read without the locale.

#include <string>

#include "zvgpu/include/zvgpu.h"

// Sets the band count to 10 and reads the fields in order: the first into the pre-amplification, the next
// ten into the gains; gains without a field keep their values, fields after the tenth gain are ignored, and
// the name is not touched. The text comes from a file: a field that is no finite number gives 0, and values
// are held to -20 to +20 dB, the range of the dialog's sliders.
void ParseEqualizeSetting(const std::wstring& text, EqualizerPreset* out);

// Appends the text form to out: the pre-amplification with two decimals, then each gain as GainForText with
// one decimal. A text read with ParseEqualizeSetting is written back unchanged.
void FormatEqualizeSetting(const EqualizerPreset* preset, std::wstring& out);
