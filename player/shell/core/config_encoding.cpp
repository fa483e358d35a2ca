/*
 * Brings a settings file to UTF-16LE with its byte-order mark. ConvertConfigToUnicode first rules
 * out a missing or very short file, then reads and decodes the bytes and stops if they already
 * have the wanted form. Otherwise it keeps a copy of bytes that did not decode in full, adds a
 * section line if there is none, and writes the text back.
 */
#include "player/shell/core/config_encoding.h"

#include <unistd.h>

#include <algorithm>
#include <optional>

#include "player/base/core/ini_file.h"
#include "player/base/core/ini_text_decoding.h"
#include "player/base/core/log.h"
#include "player/base/core/outside_file.h"
#include "player/base/core/text_convert.h"

namespace {

// Whether any line of the text is a "[section]" line.
bool HasSectionLine(std::wstring_view text) {
    // A last line without a line feed ends at the size of the text, so begin then passes the end
    // and the loop stops. Blanks may stand before the "[", but in "key=[1]" it is not the first
    // character, so that line does not count.
    for (size_t begin = 0; begin < text.size();) {
        const size_t end = std::min(text.find(L'\n', begin), text.size());
        const std::wstring_view line = text.substr(begin, end - begin);
        const size_t first = line.find_first_not_of(L" \t");
        if (first != std::wstring_view::npos && line[first] == L'[' &&
            line.find(L']', first) != std::wstring_view::npos)
            return true;
        begin = end + 1;
    }
    return false;
}

const char* EncodingName(zv::IniEncoding encoding) {
    switch (encoding) {
        case zv::IniEncoding::kUtf16Le:
            return "UTF-16LE";
        case zv::IniEncoding::kUtf16Be:
            return "UTF-16BE";
        case zv::IniEncoding::kUtf8:
            return "UTF-8";
        case zv::IniEncoding::kCodePage936:
            return "code page 936";
    }
    return "";
}

}  // namespace

int DetectFileEncoding(const std::wstring& path) {
    // Non-blocking, so that a pipe in the file's place does not hang start-up.
    const int fd = zv::OpenRegularFileForReading(WStringToString(path));
    if (fd < 0) return 0;
    unsigned char head[3] = {};
    // A file that holds just a two-byte mark fails here as well, since three bytes are asked for.
    const bool read = ::read(fd, head, 3) == 3;
    ::close(fd);
    if (!read) return 0;
    if (head[0] == 0xFF && head[1] == 0xFE) return 2;
    if (head[0] == 0xFE && head[1] == 0xFF) return 3;
    if (head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) return 4;
    return 1;
}

int ConvertConfigToUnicode(const std::wstring& path) {
    // A file that is missing, unreadable or shorter than 3 bytes counts as needing no conversion.
    if (DetectFileEncoding(path) == 0) return 1;
    const std::optional<std::string> bytes = zv::ReadRegularFile(WStringToString(path));
    if (!bytes) return 0;
    const zv::DecodedIniText decoded = zv::DecodeIniBytes(*bytes);
    // The mark is checked too, so UTF-16LE without one is rewritten to get it.
    if (decoded.encoding == zv::IniEncoding::kUtf16Le && decoded.byteOrderMark) return 1;
    // The copy has to be kept before the file is overwritten; if that fails, the conversion stops
    // with the file untouched.
    if (!decoded.lossless && !zv::KeepUnreadableOriginal(path, *bytes)) return 0;
    std::wstring text = HasSectionLine(decoded.text) ? std::wstring() : std::wstring(L"[CONFIG]\n");
    text += decoded.text;
    if (!zv::WriteUtf16TextFile(path, text)) {
        LogWarnA(ZV_LOG_LOCATION("ConvertConfigToUnicode"), "%s: not converted\n",
                 WStringToString(path).c_str());
        return 0;
    }
    LogInfoA(ZV_LOG_LOCATION("ConvertConfigToUnicode"), "%s: converted from %s",
             WStringToString(path).c_str(), EncodingName(decoded.encoding));
    return 1;
}
