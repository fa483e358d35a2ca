/*
 * Converts an equalizer preset to and from its comma-separated settings text. Reading turns each
 * field into a gain through ParseGain, which absorbs bad input, so ParseEqualizeSetting reports no
 * errors. Writing takes the number format and the rounding to tenths from the equalizer gain
 * functions.
 */
#include "player/play/core/equalize_setting_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "player/play/core/equalizer_gain.h"
#include "player/play/core/equalizer_presets.h"

namespace {

constexpr double kLowestDb = -20.0;
constexpr double kHighestDb = 20.0;

// The decimal number at the start of the field (after blanks and a "+"), held to the sliders' range; 0 when
// there is none or it is not finite.
float ParseGain(std::wstring_view field) {
    std::string narrow;
    for (wchar_t c : field) {
        // Cuts the field at the first non-ASCII character; what stands before it still counts.
        if (c > 0x7F) break;
        narrow.push_back(static_cast<char>(c));
    }
    const size_t first = narrow.find_first_not_of(" \t");
    if (first == std::string::npos) return 0.0f;
    const char* begin = narrow.data() + first;
    const char* end = narrow.data() + narrow.size();
    // std::from_chars accepts a minus sign but no plus sign.
    if (*begin == '+') ++begin;
    double value = 0.0;
    // from_chars stops at the first character that does not fit, so "3.5x" gives 3.5, and it also
    // accepts "inf" and "nan", hence the finite test.
    if (std::from_chars(begin, end, value).ec != std::errc() || !std::isfinite(value)) return 0.0f;
    return static_cast<float>(std::clamp(value, kLowestDb, kHighestDb));
}

}  // namespace

void ParseEqualizeSetting(const std::wstring& text, EqualizerPreset* out) {
    if (!out) return;
    out->bandCount = kEqualizerBands;
    std::wstring_view rest = text;
    for (int field = 0; field <= kEqualizerBands; ++field) {
        const size_t comma = rest.find(L',');
        const float value = ParseGain(rest.substr(0, comma));
        if (field == 0) {
            out->f_preamp = value;
        } else {
            out->f_amp[field - 1] = value;
        }
        // Without this break, npos + 1 would wrap to 0 and the last field would be read again into
        // the following gains.
        if (comma == std::wstring_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
}

void FormatEqualizeSetting(const EqualizerPreset* preset, std::wstring& out) {
    if (!preset) return;
    out += FixedDecimal(preset->f_preamp, 2);
    for (int band = 0; band < kEqualizerBands; ++band)
        out += L"," + FixedDecimal(GainForText(preset->f_amp[band]), 1);
}
