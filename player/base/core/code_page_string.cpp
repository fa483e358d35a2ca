/*
 * Converts between wide text and code page 936 one character at a time, so that a character that
 * can't be mapped costs only itself. Narrowing and widening share a per-thread iconv converter,
 * and UnitLength decides where narrow characters begin and end. CodePageString builds on these
 * functions and keeps its wide and narrow buffers in step, both cut at the same character.
 */
#include "player/base/core/code_page_string.h"

#include <iconv.h>

#include <algorithm>
#include <cstring>

#include "player/base/core/text_convert.h"

namespace zv {
namespace {

// glibc's converter refuses what it cannot map, so each character is converted on its own and replaced
// when it fails. One pair of descriptors per thread.
class Cp936Converter {
public:
    Cp936Converter() : toNarrow_(iconv_open("CP936", "WCHAR_T")), toWide_(iconv_open("WCHAR_T", "CP936")) {}
    ~Cp936Converter() {
        if (toNarrow_ != kInvalid) iconv_close(toNarrow_);
        if (toWide_ != kInvalid) iconv_close(toWide_);
    }
    Cp936Converter(const Cp936Converter&) = delete;
    Cp936Converter& operator=(const Cp936Converter&) = delete;

    // The bytes of one character, or "?" when the code page lacks it.
    std::string Narrow(wchar_t c) {
        if (c > 0 && c < 0x80) return std::string(1, static_cast<char>(c));
        char out[8];
        const size_t n = Convert(toNarrow_, reinterpret_cast<const char*>(&c), sizeof c, out, sizeof out);
        return n == 0 ? std::string("?") : std::string(out, n);
    }

    // One character of 1 or 2 bytes, or U+FFFD when the bytes do not form one.
    wchar_t Widen(std::string_view unit) {
        // Bytes below 0x80 have the same value in both encodings and skip iconv.
        if (unit.size() == 1 && static_cast<unsigned char>(unit[0]) < 0x80) return unit[0];
        wchar_t c;
        const size_t n = Convert(toWide_, unit.data(), unit.size(), reinterpret_cast<char*>(&c), sizeof c);
        return n == sizeof c ? c : L'\uFFFD';
    }

private:
    // The value iconv_open returns on failure. Convert then gives 0 for everything, so ASCII still
    // passes and the rest becomes the replacement character.
    static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);

    // Converts all of in; returns the bytes written, 0 on any failure.
    static size_t Convert(iconv_t cd, const char* in, size_t inSize, char* out, size_t outSize) {
        if (cd == kInvalid) return 0;
        // Puts the descriptor back into its initial state, so that a character that failed before
        // can't affect this one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in);
        char* dst = out;
        size_t outLeft = outSize;
        // On success iconv returns a count of inexact conversions, not of bytes, so the size comes
        // from the space used up.
        if (iconv(cd, &src, &inSize, &dst, &outLeft) == static_cast<size_t>(-1) || inSize != 0) return 0;
        return outSize - outLeft;
    }

    iconv_t toNarrow_;
    iconv_t toWide_;
};

Cp936Converter& ThreadConverter() {
    // An iconv descriptor carries state and must not be used by two threads at once.
    thread_local Cp936Converter converter;
    return converter;
}

// Length of the code page 936 character that starts text[pos]: 2 for a lead byte with a trail byte, else 1.
size_t UnitLength(std::string_view text, size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    // C4 E3 is one unit of 2. C4 at the end of the text, or before a space (20), is a unit of 1
    // that widens to U+FFFD, and the space is then read on its own.
    if (lead < 0x81 || lead > 0xFE || pos + 1 >= text.size()) return 1;
    const auto trail = static_cast<unsigned char>(text[pos + 1]);
    return (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) ? 2 : 1;
}

}  // namespace

std::string WideToCodePage936(std::wstring_view text, size_t maxBytes) {
    Cp936Converter& converter = ThreadConverter();
    std::string out;
    for (const wchar_t c : text) {
        const std::string bytes = converter.Narrow(c);
        // Stops at the first character that does not fit whole: with maxBytes 3, two characters of
        // 2 bytes give only the first.
        if (out.size() + bytes.size() > maxBytes) break;
        out += bytes;
    }
    return out;
}

namespace {

// Widens at most maxChars characters of text onto out; returns the bytes they took. ASCII, the usual text,
// needs no converter.
size_t WidenOnto(std::string_view text, size_t maxChars, std::wstring& out) {
    // out may already hold text, so the limit counts from here.
    const size_t start = out.size();
    const size_t ascii = static_cast<size_t>(
        std::find_if(text.begin(), text.begin() + static_cast<ptrdiff_t>(std::min(text.size(), maxChars)),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) -
        text.begin());
    out.resize(start + ascii);
    std::copy(text.begin(), text.begin() + static_cast<ptrdiff_t>(ascii),
              out.begin() + static_cast<ptrdiff_t>(start));
    size_t pos = ascii;
    // Returns before ThreadConverter, so a thread that only meets ASCII opens no descriptors.
    if (pos == text.size() || out.size() - start == maxChars) return pos;
    Cp936Converter& converter = ThreadConverter();
    while (pos < text.size() && out.size() - start < maxChars) {
        const size_t length = UnitLength(text, pos);
        out += converter.Widen(text.substr(pos, length));
        pos += length;
    }
    return pos;
}

}  // namespace

std::wstring CodePage936ToWide(std::string_view text, size_t maxChars, size_t* consumed) {
    std::wstring out;
    // Each character takes at least one byte, so the byte count is an upper bound.
    out.reserve(std::min(text.size(), maxChars));
    const size_t pos = WidenOnto(text, maxChars, out);
    if (consumed != nullptr) *consumed = pos;
    return out;
}

void AppendCodePage936ToWide(std::string_view text, std::wstring& out) {
    out.reserve(out.size() + text.size());
    WidenOnto(text, std::wstring::npos, out);
}

}  // namespace zv

void CodePageString::SetWideText(const wchar_t* text) {
    if (text == nullptr) return;
    std::memset(wide, 0, sizeof wide);
    std::memset(narrow, 0, sizeof narrow);
    const size_t length = zv::CopyWideBounded(wide, kWideChars, text);
    // The narrow text is made from the copied wide text, so both are cut alike. 279 characters of
    // at most 2 bytes are 558 bytes, below the limit of 599.
    const std::string bytes = zv::WideToCodePage936(std::wstring_view(wide, length), kNarrowBytes - 1);
    std::memcpy(narrow, bytes.data(), bytes.size());
}

void CodePageString::SetNarrowText(const char* text) {
    if (text == nullptr) return;
    std::memset(wide, 0, sizeof wide);
    std::memset(narrow, 0, sizeof narrow);
    // The cut at 599 bytes may split a character, but it is not reached: 279 characters end the
    // widening after at most 558 bytes.
    const std::string_view source(text, strnlen(text, kNarrowBytes - 1));
    size_t consumed = 0;
    const std::wstring chars = zv::CodePage936ToWide(source, kWideChars - 1, &consumed);
    std::wmemcpy(wide, chars.data(), chars.size());
    // Copies only the bytes that were widened; the zero fill above terminates both buffers.
    std::memcpy(narrow, source.data(), consumed);
}

void CodePageString::CopyNarrowText(char* dst, size_t dstSize) const {
    if (dst == nullptr || dstSize == 0) return;
    const std::string_view text(narrow);
    size_t end = 0;
    for (size_t pos = 0; pos < text.size();) {
        const size_t length = zv::UnitLength(text, pos);
        // dstSize is at least 1 here, so the subtraction can't wrap. With dstSize 4, one ASCII
        // byte and two characters of 2 bytes, 3 bytes are copied, since the second pair would need
        // 5.
        if (pos + length > dstSize - 1) break;
        pos += length;
        end = pos;
    }
    std::memcpy(dst, text.data(), end);
    dst[end] = '\0';
}

bool CodePageString::WideToUtf8(char* dst, size_t dstSize, const wchar_t* src, int srcLength) {
    if (dst == nullptr || src == nullptr || dstSize == 0) return false;
    const std::wstring text = srcLength < 0 ? std::wstring(src) : std::wstring(src, srcLength);
    const std::string bytes = WStringToString(text);
    // Leaves dst untouched when the result is empty or too long; nothing is cut.
    if (bytes.empty() || bytes.size() + 1 > dstSize) return false;
    std::memcpy(dst, bytes.data(), bytes.size() + 1);
    return true;
}

void WStringToGbkWString(const std::wstring& in, std::wstring& out) {
    constexpr size_t kMaxChars = 99;
    // Only the text before the first zero character counts; without one, find gives npos and
    // substr takes it all.
    const std::string narrow = zv::WideToCodePage936(in.substr(0, in.find(L'\0')));
    if (narrow.empty()) return;
    // The limit applies on the way back, so it counts characters and not bytes.
    out = zv::CodePage936ToWide(narrow, kMaxChars);
}
