#pragma once
// Code page 936 text: the narrow encoding of what the recorder and old files store. What the code page
// cannot map becomes "?" (narrowing) or U+FFFD (widening); no conversion fails.

#include <cstddef>
#include <string>
#include <string_view>

namespace zv {

// Wide text to code page 936, at most maxBytes bytes, never ending inside a character.
std::string WideToCodePage936(std::wstring_view text, size_t maxBytes = std::string::npos);
// Code page 936 to wide text, at most maxChars characters; *consumed (when given) receives the number of
// bytes that those characters took.
std::wstring CodePage936ToWide(std::string_view text, size_t maxChars = std::wstring::npos,
                               size_t* consumed = nullptr);
// Code page 936 text widened onto the end of out.
void AppendCodePage936ToWide(std::string_view text, std::wstring& out);

}  // namespace zv

// One conversion between wide text and code page 936, held on the caller's stack.
struct CodePageString {
    static constexpr size_t kWideChars = 280;    // at most 279 characters and the terminator
    static constexpr size_t kNarrowBytes = 600;  // at most 599 bytes and the terminator

    wchar_t wide[kWideChars] = {};
    char narrow[kNarrowBytes] = {};
    int codePage = 936;

    // Null does nothing; otherwise both buffers are set from the text's first 279 characters.
    void SetWideText(const wchar_t* text);
    void WideToNarrow(const wchar_t* text) { SetWideText(text); }
    // Null does nothing; otherwise both buffers are set from the leading whole characters of the text that
    // fit (at most 279 characters).
    void SetNarrowText(const char* text);
    char* GetNarrowText() { return narrow; }
    // Copies the narrow text into dst of dstSize bytes, cut on a character boundary and terminated.
    void CopyNarrowText(char* dst, size_t dstSize) const;
    // UTF-16 text (srcLength -1: up to the terminator) to UTF-8 into dst of dstSize bytes; true when the
    // result is not empty and fits whole with its terminator. The record's buffers are not used.
    static bool WideToUtf8(char* dst, size_t dstSize, const wchar_t* src, int srcLength);
};

// The text with what code page 936 cannot show replaced by "?", at most 99 characters. An empty text
// leaves out unchanged.
void WStringToGbkWString(const std::wstring& in, std::wstring& out);
