/*
 * Encodes code points into one to four bytes by range; wide text goes through the same encoder one
 * element at a time.
 */
#include "platform/text/utf8.h"

namespace zv {

void AppendUtf8(std::string& out, char32_t c) {
    if (!IsUnicodeScalar(c)) c = kReplacementCharacter;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC; a replaced value also lands here, as EF BF BD.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    // Exact for ASCII only; other text grows the string further.
    out.reserve(text.size());
    for (const wchar_t w : text) {
        if (w == L'\0') break;
        // Surrogate pairs are not joined: each half becomes its own U+FFFD.
        AppendUtf8(out, static_cast<char32_t>(w));
    }
    return out;
}

}  // namespace zv
