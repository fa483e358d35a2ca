#pragma once
// A read-only INI file in the form the program's settings and language files use: "[section]" lines and
// "key=value" lines; section and key names match without regard to case, the first of two equal keys
// counts, values are trimmed and lose one pair of enclosing quotes, lines starting with ";" are comments.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

class IniFile {
public:
    // Reads the file: UTF-16LE when it starts with the byte-order mark FF FE, UTF-8 otherwise.
    // Nothing when it can't be read.
    static std::optional<IniFile> Load(const std::wstring& path);
    static IniFile Parse(std::wstring_view text);

    std::optional<std::wstring> Get(std::wstring_view section, std::wstring_view key) const;
    // The value's leading decimal integer; 0 when the value is no number, fallback when the key is missing.
    int GetInt(std::wstring_view section, std::wstring_view key, int fallback) const;

private:
    std::map<std::wstring, std::map<std::wstring, std::wstring>> sections_;  // by lower-case names
};

}  // namespace zv
