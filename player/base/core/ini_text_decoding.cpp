#include "player/base/core/ini_text_decoding.h"

#include <algorithm>
#include <optional>

#include "player/base/core/code_page_string.h"
#include "player/base/core/text_convert.h"

namespace zv {
namespace {

constexpr size_t kSniffBytes = 4096;

std::string SwapPairs(std::string_view bytes) {
    std::string swapped(bytes);
    for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    return swapped;
}

// UTF-16 without a byte-order mark shows itself by the zero high bytes of its Latin characters: at least
// half of the pairs have a zero on one side, and the other side is seldom zero.
std::optional<IniEncoding> Utf16ByZeroBytes(std::string_view bytes) {
    const size_t pairs = std::min(bytes.size(), kSniffBytes) / 2;
    if (pairs == 0) return std::nullopt;
    size_t evenZeros = 0;
    size_t oddZeros = 0;
    for (size_t i = 0; i < pairs; ++i) {
        evenZeros += bytes[2 * i] == '\0';
        oddZeros += bytes[2 * i + 1] == '\0';
    }
    if (oddZeros * 2 >= pairs && evenZeros * 4 <= oddZeros) return IniEncoding::kUtf16Le;
    if (evenZeros * 2 >= pairs && oddZeros * 4 <= evenZeros) return IniEncoding::kUtf16Be;
    return std::nullopt;
}

// Chinese text of code page 936 often reads as well-formed UTF-8 too, but then as two-byte characters
// (U+0080 to U+07FF: Latin, Greek, Hebrew...), which a Chinese program's settings seldom hold; Chinese text
// in UTF-8 takes three bytes a character.
bool HasTwoByteCharacters(std::wstring_view text) {
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0x80 && c < 0x800; });
}

DecodedIniText Utf16(std::string_view bytes, IniEncoding encoding, bool mark) {
    const std::string little = encoding == IniEncoding::kUtf16Be ? SwapPairs(bytes) : std::string(bytes);
    DecodedIniText decoded{Utf16LeToWide(little), encoding, mark, true};
    decoded.lossless = WideToUtf16Le(decoded.text) == little;
    return decoded;
}

}  // namespace

DecodedIniText DecodeIniBytes(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) return Utf16(bytes.substr(2), IniEncoding::kUtf16Le, true);
    if (bytes.starts_with("\xFE\xFF")) return Utf16(bytes.substr(2), IniEncoding::kUtf16Be, true);
    const bool utf8Mark = bytes.starts_with("\xEF\xBB\xBF");
    if (!utf8Mark) {
        if (const std::optional<IniEncoding> utf16 = Utf16ByZeroBytes(bytes))
            return Utf16(bytes, *utf16, false);
    }
    const std::string_view body = utf8Mark ? bytes.substr(3) : bytes;
    std::optional<std::wstring> utf8 = Utf8ToWideExactly(body);
    if (utf8 && (utf8Mark || !HasTwoByteCharacters(*utf8)))
        return {std::move(*utf8), IniEncoding::kUtf8, utf8Mark, true};
    DecodedIniText decoded{CodePage936ToWide(body), IniEncoding::kCodePage936, utf8Mark, true};
    decoded.lossless = WideToCodePage936(decoded.text) == body;
    if (!decoded.lossless && utf8) return {std::move(*utf8), IniEncoding::kUtf8, utf8Mark, true};
    return decoded;
}

}  // namespace zv
