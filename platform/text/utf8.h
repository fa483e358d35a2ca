#pragma once
// UTF-8 encoding of single characters, shared by the libraries and the program.

#include <string>

namespace zv {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// True for the values UTF-8 can hold: not a surrogate and not past U+10FFFF.
constexpr bool IsUnicodeScalar(char32_t c) {
    return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF);
}

// Appends c as UTF-8; what UTF-8 cannot hold is appended as U+FFFD.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace zv
