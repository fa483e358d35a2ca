#pragma once
// Conversions between wide text (wchar_t, one character each) and the narrow encodings of the program:
// UTF-8 is the narrow "ANSI" text of this platform (paths, log lines); UTF-16LE is the encoding of the
// settings and language files.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Wide text to UTF-8. Empty in, empty out; the result ends at the first zero character. Characters that
// UTF-8 cannot hold (lone surrogates, values past U+10FFFF) become U+FFFD.
std::string WStringToString(std::wstring text);
// UTF-8 to wide text; each byte that is not part of a well-formed sequence becomes U+FFFD. The result
// ends at the first zero character.
std::wstring StringToWString(std::string text);

// The same two conversions under the names that start-up and the settings use.
inline std::string WideToAnsi(std::wstring text) {
    return WStringToString(std::move(text));
}
inline std::wstring AnsiToWide(std::string text) {
    return StringToWString(std::move(text));
}

namespace zv {

// Decodes UTF-16LE bytes (without a byte-order mark); a lone surrogate becomes U+FFFD and an odd last
// byte is dropped.
std::wstring Utf16LeToWide(std::string_view bytes);
// Decodes all of the UTF-8 bytes, zero characters included; nothing when a byte is not part of a well-formed
// sequence.
std::optional<std::wstring> Utf8ToWideExactly(std::string_view bytes);
// Encodes wide text as UTF-16LE bytes, without a byte-order mark.
std::string WideToUtf16Le(std::wstring_view text);

// Cuts UTF-8 text to at most maxBytes bytes without splitting a character.
void CutUtf8(std::string& text, size_t maxBytes);

// Copies UTF-8 text into a fixed buffer of dstSize bytes, cut on a character boundary and terminated.
// Returns the number of bytes copied, without the terminator. Nothing happens when dstSize is 0.
size_t CopyUtf8Bounded(char* dst, size_t dstSize, std::string_view src);
// Copies wide text into a fixed buffer of dstSize characters, cut and terminated.
size_t CopyWideBounded(wchar_t* dst, size_t dstSize, std::wstring_view src);
// The two texts are equal when letter case is ignored.
bool EqualsNoCase(std::wstring_view a, std::wstring_view b);

}  // namespace zv
