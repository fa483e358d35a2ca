#pragma once
// Gains of the equalizer dialog: slider positions to decibels and back, the rounding of the shown values,
// and numbers written without the locale.

#include <string>

// Position 0 is -20 dB, 2000 is 0 dB, 4000 is +20 dB (0.01 dB a step).
float SliderToDb(int pos);
// The position of a gain, truncated; gains beyond -20 or +20 dB give the ends 0 and 4000.
int DbToSlider(float db);
// 0 within 0.01 dB of 0, otherwise 0.05 dB toward zero, so that one decimal shows the value cut rather than
// rounded up.
float RoundGain(float db);
float SliderToShownDb(int pos);
// The gain as the settings text writes it, on a tenth of a dB: 0 within 0.01 dB of 0, otherwise the next
// tenth away from zero, which undoes RoundGain and the slider's 0.01 dB steps (-7.15 is written -7.2, 7.14
// is 7.2). A gain already on a tenth keeps it, so that a value read from the text is written back unchanged.
double GainForText(float db);

// value with the decimals, always with a point whatever the C locale: "-7.2", "12.00".
std::wstring FixedDecimal(double value, int decimals);
// A value label: "-7.2dB".
std::wstring DecibelText(float db);
