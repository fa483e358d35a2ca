/*
 * Turns the text of the kernel's mount table into entries in one pass. A line is cut into
 * blank-separated views, the device number and the fields around the lone "-" are picked out, and
 * only then are octal escapes undone, so an escaped blank cannot split a field. The views point
 * into the caller's text, while the finished entries own their strings.
 */
#include "platform/volume/mount_table.h"

#include <charconv>

namespace zv::volume {
namespace {

bool IsOctal(char c) {
    return c >= '0' && c <= '7';
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < line.size()) {
        const size_t start = line.find_first_not_of(' ', at);
        if (start == std::string_view::npos) break;
        const size_t end = line.find(' ', start);
        fields.push_back(line.substr(start, end == std::string_view::npos ? end : end - start));
        at = end == std::string_view::npos ? line.size() : end;
    }
    return fields;
}

// Parsing must stop exactly at the colon and at the end of the text, so "8:1" passes while "8:x"
// and "8:1a" fail. On failure the outputs may already have been changed; the caller drops the
// entry.
bool ParseDevice(std::string_view text, unsigned& major, unsigned& minor) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    const char* end = text.data() + text.size();
    auto a = std::from_chars(text.data(), text.data() + colon, major);
    auto b = std::from_chars(text.data() + colon + 1, end, minor);
    return a.ec == std::errc() && a.ptr == text.data() + colon && b.ec == std::errc() && b.ptr == end;
}

}  // namespace

std::string UnescapeMountField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) && IsOctal(field[i + 2]) &&
            IsOctal(field[i + 3])) {
            // Three octal digits make one byte: "\040" gives 0, 4 << 3 and 0, which is 32, a
            // blank.
            out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
    std::vector<MountEntry> entries;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::vector<std::string_view> fields = Fields(text.substr(at, end - at));
        at = end + 1;
        // id parent major:minor root mount-point options [optional...] - type source super-options
        size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-") ++dash;
        // The search for "-" begins at index 6, behind the fixed fields, so a "-" among those is
        // not taken for the separator. Type and source must both follow it.
        if (fields.size() < 6 || dash + 2 >= fields.size()) continue;
        MountEntry entry;
        if (!ParseDevice(fields[2], entry.major, entry.minor)) continue;
        entry.root = UnescapeMountField(fields[3]);
        entry.mountPoint = UnescapeMountField(fields[4]);
        entry.fsType = UnescapeMountField(fields[dash + 1]);
        entry.source = UnescapeMountField(fields[dash + 2]);
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace zv::volume
