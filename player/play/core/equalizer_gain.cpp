/*
 * Converts equalizer gains between slider positions, decibels and text. Labels and settings text
 * round in opposite directions: RoundGain moves toward zero for display, GainForText away from
 * zero for storage.
 */
#include "player/play/core/equalizer_gain.h"

#include <charconv>
#include <cmath>

namespace {
constexpr double kNearZeroDb = 0.01;
constexpr double kRoundingDb = 0.05;
constexpr int kSliderEnd = 4000;
}  // namespace

float SliderToDb(int pos) {
    return static_cast<float>(0.01 * pos - 20.0);
}

int DbToSlider(float db) {
    const double pos = (static_cast<double>(db) + 20.0) * 100.0;
    // Written as a negation so that NaN also gives 0; both ends are handled before the cast, which
    // is undefined for values outside int.
    if (!(pos > 0)) return 0;
    if (pos >= kSliderEnd) return kSliderEnd;
    return static_cast<int>(pos);
}

float RoundGain(float db) {
    const double value = db;
    if (std::fabs(value) <= kNearZeroDb) return 0.0f;
    return static_cast<float>(value > 0 ? value - kRoundingDb : value + kRoundingDb);
}

float SliderToShownDb(int pos) {
    return RoundGain(SliderToDb(pos));
}

double GainForText(float db) {
    const double value = db;
    if (std::fabs(value) <= kNearZeroDb) return 0.0;
    // A float on a tenth lies within a few millionths of a dB of it; slider values are 0.01 dB apart.
    constexpr double kOnATenth = 1e-3;
    // 7.14 gives 71.399 and so 72 tenths; 9.6f lies just above 9.6 and would become 97 tenths
    // without the subtraction.
    const double tenths = std::ceil(std::fabs(value) * 10.0 - kOnATenth);
    return std::copysign(tenths / 10.0, value);
}

std::wstring FixedDecimal(double value, int decimals) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return L"";
    return std::wstring(text, result.ptr);
}

std::wstring DecibelText(float db) {
    return FixedDecimal(db, 1) + L"dB";
}
