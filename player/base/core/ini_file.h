#pragma once
// INI files in the form the program's settings and language files use: "[section]" lines and "key=value"
// lines; section and key names match without regard to case, the first of two equal keys counts, values are
// trimmed and lose one pair of enclosing quotes, lines starting with ";" are comments.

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
    // The value's leading decimal integer (after blanks, with an optional sign); 0 when the value begins with
    // no number; fallback when the key is missing or its value empty.
    int GetInt(std::wstring_view section, std::wstring_view key, int fallback) const;

private:
    std::map<std::wstring, std::map<std::wstring, std::wstring>> sections_;  // by lower-case names
};

// The text of an INI file being changed in place: every line it does not change stays as it was.
// Written back as UTF-16LE with a byte-order mark and CR LF line ends.
class IniText {
public:
    explicit IniText(std::wstring text = {});
    // The text of the file (UTF-16LE with the byte-order mark, UTF-8 otherwise); empty when the file is
    // missing; nothing when it exists and can't be read.
    static std::optional<IniText> Read(const std::wstring& path);

    // Replaces the first line of the key in the section (names without regard to case) by key=value, or adds
    // it at the end of the section, or adds the section with it at the end of the text.
    void Set(std::wstring_view section, std::wstring_view key, std::wstring_view value);
    // Removes the first line of the key in the section; nothing else changes.
    void Remove(std::wstring_view section, std::wstring_view key);
    const std::wstring& Text() const { return text_; }

    // Writes the text to path atomically (a temporary file beside it, flushed to the disk, then renamed
    // over the old one), making the folder when it is missing. False, with the old file untouched, when any
    // step fails.
    bool Save(const std::wstring& path) const;

private:
    struct Line {
        size_t begin;
        size_t end;  // behind the line's text, before its line end
    };
    // The key's line in the section, and where the section ends (behind its last non-blank line).
    struct Place {
        bool sectionFound = false;
        std::optional<Line> key;
        size_t sectionEnd = 0;
    };
    Place Find(std::wstring_view section, std::wstring_view key) const;

    std::wstring text_;
};

// Writes the bytes to path atomically: a temporary file beside it, flushed to the disk, then renamed over the
// old one; the folder is made when it is missing. mode: the file's permission bits, or -1 for those of the
// file it replaces (0644 for a new one). False, logged and with the old file untouched, when a step fails.
bool WriteFileAtomically(const std::wstring& path, std::string_view bytes, int mode = -1);

// Writes wide text to path as UTF-16LE with a byte-order mark, every line end written as CR LF, atomically
// as IniText::Save does. False when it failed (the old file stays).
bool WriteUtf16TextFile(const std::wstring& path, std::wstring_view text);

}  // namespace zv
