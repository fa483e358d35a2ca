/*
 * Converts text between UTF-8, UTF-16LE and wide strings, and copies or cuts it to a size. A wide
 * character holds a whole code point, so surrogate pairs occur only in UTF-16 bytes. Malformed
 * input turns into replacement characters, except in Utf8ToWideExactly, which refuses it; both
 * UTF-8 readers rely on DecodeUtf8.
 */
#include "player/base/core/text_convert.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

#include "platform/text/utf8.h"

namespace zv {
namespace {

// Decodes one UTF-8 sequence at text[pos]; returns its length, or 0 when it is not well formed.
size_t DecodeUtf8(std::string_view text, size_t pos, char32_t& c) {
    // Plain char may be signed, which would spoil the comparisons and shifts.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    size_t length;
    char32_t min;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, c = lead & 0x07;
    } else {
        return 0;
    }
    if (pos + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(pos + i) & 0x3F);
    }
    // min refuses overlong forms: C0 80 gives 0, below 0x80. E4 B8 AD gives 0x4E2D and passes. c
    // may be changed even when 0 is returned, so callers check the length first.
    return (c >= min && IsUnicodeScalar(c)) ? length : 0;
}

}  // namespace

std::wstring Utf16LeToWide(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size() / 2);
    const auto unit = [&](size_t i) {
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    };
    // An odd last byte is ignored.
    const size_t units = bytes.size() / 2;
    for (size_t i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out += static_cast<wchar_t>(kReplacementCharacter);
        } else {
            out += static_cast<wchar_t>(u);
        }
    }
    return out;
}

// Empty input gives an empty string, not nullopt, and zero characters are kept.
std::optional<std::wstring> Utf8ToWideExactly(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    for (size_t pos = 0; pos < bytes.size();) {
        char32_t c;
        const size_t length = DecodeUtf8(bytes, pos, c);
        if (length == 0) return std::nullopt;
        pos += length;
        out += static_cast<wchar_t>(c);
    }
    return out;
}

std::string WideToUtf16Le(std::wstring_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    const auto put = [&](char32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>((u >> 8) & 0xFF);
    };
    for (const wchar_t w : text) {
        char32_t c = static_cast<char32_t>(w);
        // Keeps a lone surrogate from reaching the output as half a pair.
        if (!IsUnicodeScalar(c)) c = kReplacementCharacter;
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

void CutUtf8(std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return;
    // text[n] is the first byte to go; while it continues a character, the cut moves back. Cutting
    // the four bytes of "a中" to 3 steps back to n = 1 and leaves "a".
    size_t n = maxBytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    text.resize(n);
}

size_t CopyUtf8Bounded(char* dst, size_t dstSize, std::string_view src) {
    if (dstSize == 0) return 0;
    // Takes one byte more than fits, so that CutUtf8 can see whether the limit splits a character.
    std::string cut(src.substr(0, dstSize));
    CutUtf8(cut, dstSize - 1);
    std::memcpy(dst, cut.data(), cut.size());
    dst[cut.size()] = '\0';
    return cut.size();
}

size_t CopyWideBounded(wchar_t* dst, size_t dstSize, std::wstring_view src) {
    if (dstSize == 0) return 0;
    const size_t n = std::min(src.size(), dstSize - 1);
    std::wmemcpy(dst, src.data(), n);
    dst[n] = L'\0';
    return n;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
    // Strings of different length are unequal; the case mapping follows the C locale.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

}  // namespace zv

std::string WStringToString(std::wstring text) {
    return zv::WideToUtf8(text);
}

std::wstring StringToWString(std::string text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        char32_t c;
        const size_t length = zv::DecodeUtf8(text, pos, c);
        if (length == 0) {
            c = zv::kReplacementCharacter;
            // Moves on by one byte only, so a truncated E4 B8 gives two replacement characters.
            pos += 1;
        } else {
            pos += length;
        }
        // Text ends at the first zero character, and the rest is dropped.
        if (c == 0) break;
        out += static_cast<wchar_t>(c);
    }
    return out;
}
