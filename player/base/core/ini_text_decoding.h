#pragma once
// The encodings settings and language files come in: UTF-16LE as the program writes them, and whatever an
// older version or an editor left (UTF-16BE, UTF-16 without a byte-order mark, UTF-8 with or without one,
// code page 936).

#include <string>
#include <string_view>

namespace zv {

enum class IniEncoding { kUtf16Le, kUtf16Be, kUtf8, kCodePage936 };

struct DecodedIniText {
    std::wstring text;  // zero characters are kept as characters
    IniEncoding encoding = IniEncoding::kUtf8;
    bool byteOrderMark = false;
    // False when the bytes do not come back from the text (a lone surrogate, an odd last byte, bytes that
    // code page 936 does not map): writing the text would lose what they held.
    bool lossless = true;
};

// A byte-order mark decides; without one, the pattern of zero bytes tells UTF-16LE and UTF-16BE, then text
// that is well-formed UTF-8 is taken as UTF-8 and anything else as code page 936. Well-formed UTF-8 with
// two-byte characters and no mark is what Chinese code page 936 text often looks like: it is taken as code
// page 936 when it reads back whole as that.
DecodedIniText DecodeIniBytes(std::string_view bytes);

}  // namespace zv
