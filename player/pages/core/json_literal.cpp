/*
 * Builds a quoted literal in one pass over the text, with short escapes for common characters and
 * four-digit escapes for the other special ones.
 */
#include "player/pages/core/json_literal.h"

namespace zv::maps {

namespace {

void AppendUnicodeEscape(std::wstring& out, unsigned code) {
    static constexpr wchar_t kHex[] = L"0123456789abcdef";
    out += L"\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
}

}  // namespace

std::wstring JsonStringLiteral(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size() + 2);
    out += L'"';
    for (const wchar_t c : text) {
        switch (c) {
            case L'"':
                out += L"\\\"";
                break;
            case L'\\':
                out += L"\\\\";
                break;
            case L'\n':
                out += L"\\n";
                break;
            case L'\r':
                out += L"\\r";
                break;
            case L'\t':
                out += L"\\t";
                break;
            default:
                // Values past the last Unicode code point become U+FFFD; the unsigned cast brings
                // a negative wchar_t here too.
                if (static_cast<unsigned>(c) > 0x10FFFF) {
                    AppendUnicodeEscape(out, 0xFFFD);
                } else if (static_cast<unsigned>(c) < 0x20 || c == L'<' || c == 0x7F || c == 0x2028 ||
                           c == 0x2029 || (c >= 0xD800 && c <= 0xDFFF)) {
                    // A lone surrogate cannot be written as UTF-8; its escape keeps the text intact.
                    AppendUnicodeEscape(out, static_cast<unsigned>(c));
                } else {
                    out += c;
                }
        }
    }
    out += L'"';
    return out;
}

}  // namespace zv::maps
