/*
 * Holds the built-in equalizer presets, the language keys of their list and the band frequencies,
 * and builds the band labels from those frequencies. The tables are tied together by index, so a
 * change of order in one has to be made in its partner.
 */
#include "player/play/core/equalizer_presets.h"

#include "player/play/core/equalizer_gain.h"

// Each row gives the name, the band count, the pre-amplification and then the gains from the
// lowest band to the highest.
const std::array<EqualizerPreset, 10> EqualizerPresetTable = {{
    {"flat", 10, 12.0f, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"classical", 10, 12.0f, {0, 0, 0, 0, 0, 0, -7.2f, -7.2f, -7.2f, -9.6f}},
    {"club", 10, 6.0f, {0, 0, 8.0f, 5.6f, 5.6f, 5.6f, 3.2f, 0, 0, 0}},
    {"dance", 10, 5.0f, {9.6f, 7.2f, 2.4f, 0, 0, -5.6f, -7.2f, -7.2f, 0, 0}},
    {"fullbass", 10, 5.0f, {-8.0f, 9.6f, 9.6f, 5.6f, 1.6f, -4.0f, -8.0f, -10.4f, -11.2f, -11.2f}},
    {"fullbasstreble", 10, 4.0f, {7.2f, 5.6f, 0, -7.2f, -4.8f, 1.6f, 8.0f, 11.2f, 12.0f, 12.0f}},
    {"fulltreble", 10, 3.0f, {-9.6f, -9.6f, -9.6f, -4.0f, 2.4f, 11.2f, 16.0f, 16.0f, 16.0f, 16.8f}},
    {"headphones", 10, 4.0f, {4.8f, 11.2f, 5.6f, -3.2f, -2.4f, 1.6f, 4.8f, 9.6f, 12.8f, 14.4f}},
    {"largehall", 10, 5.0f, {10.4f, 10.4f, 5.6f, 5.6f, 0, -4.8f, -4.8f, -4.8f, 0, 0}},
    {"live", 10, 7.0f, {-4.8f, 0, 4.0f, 5.6f, 5.6f, 5.6f, 4.0f, 2.4f, 2.4f, 2.4f}},
}};

// Shifted by one against the table: entry 2, classical, belongs to EqualizerPresetTable[1]. A
// preset inserted in one needs its counterpart in the other.
const std::array<const wchar_t*, 11> EqualizerPresetListKeys = {
    L"Equalize_Custom",     L"Equalize_Flat",      L"Equalize_Classical",      L"Equalize_Club",
    L"Equalize_Dance",      L"Equalize_FullBass",  L"Equalize_FullBassTreble", L"Equalize_FullTreble",
    L"Equalize_Headphones", L"Equalize_Largehall", L"Equalize_Live",
};

const std::array<double, kEqualizerBands> EqualizerBandFrequencies = {31.25, 62.5, 125,  250,  500,
                                                                      1000,  2000, 4000, 8000, 16000};

std::wstring EqualizerBandLabel(int band) {
    if (band < 0 || band >= kEqualizerBands) return L"";
    const double hz = EqualizerBandFrequencies[band];
    // 16000 becomes "16KHZ"; the cast drops any fraction, which is harmless while these bands are
    // whole multiples of 1000.
    if (hz >= 1000) return std::to_wstring(static_cast<int>(hz / 1000)) + L"KHZ";
    // The two lowest bands keep their fractions.
    const int decimals = band == 0 ? 2 : band == 1 ? 1 : 0;
    return FixedDecimal(hz, decimals) + L"HZ";
}
