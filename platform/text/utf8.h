#pragma once
// UTF-8 encoding of single characters, shared by the libraries and the program.

#include <string>
#include <string_view>

namespace zv {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// True for the values UTF-8 can hold: not a surrogate and not past U+10FFFF.
constexpr bool IsUnicodeScalar(char32_t c) {
    return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF);
}

// Appends c as UTF-8; what UTF-8 cannot hold is appended as U+FFFD.
void AppendUtf8(std::string& out, char32_t c);

// Wide text to UTF-8, up to its first zero character; what UTF-8 cannot hold becomes U+FFFD.
std::string WideToUtf8(std::wstring_view text);

}  // namespace zv
