#pragma once
// INI files in the form the program's settings and language files use: "[section]" lines and "key=value"
// lines; section and key names match without regard to case, the first of two equal keys and the first of
// two equal sections count, values are trimmed and lose one pair of enclosing quotes, lines starting with ";"
// are comments. A line is a section line only when it starts with "[" and holds "]"; reader and writer
// share the rule, so a stray line never hides the keys after it from one of them.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

class IniFile {
public:
    // Reads the file in any encoding DecodeIniBytes knows. Nothing when it can't be read or is no regular
    // file.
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
    // The text of the file in any encoding DecodeIniBytes knows; empty when the file is missing; nothing
    // when it exists and can't be read or is no regular file.
    static std::optional<IniText> Read(const std::wstring& path);

    // Replaces the first line of the key in the section (names without regard to case) by key=value, or adds
    // it at the end of the section, or adds the section with it at the end of the text.
    void Set(std::wstring_view section, std::wstring_view key, std::wstring_view value);
    // Removes the lines of the key in the section; nothing else changes.
    void Remove(std::wstring_view section, std::wstring_view key);
    const std::wstring& Text() const { return text_; }

    // Writes the text to path atomically (a temporary file beside it, flushed to the disk, then renamed
    // over the old one), making the folder when it is missing. A text read from a file that it could not
    // hold whole first keeps that file's bytes as path + ".bad" (KeepUnreadableOriginal). False, with the
    // old file untouched, when any step fails.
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
    std::optional<std::string> unreadBytes_;  // the file's bytes, when its text lost part of them
};

// Keeps the bytes of a file whose text could not be read whole as path + ".bad" beside it, and logs it.
// False when that write failed.
bool KeepUnreadableOriginal(const std::wstring& path, std::string_view bytes);

// Removes the temporary files that writes of path ended before their rename left beside it (path + "." and
// six letters or digits). For start-up, before anything writes path.
void RemoveLeftoverTemporaries(const std::wstring& path);

// Writes the bytes to path atomically: a temporary file beside it (close-on-exec), flushed to the disk, then
// renamed over the old one, and the folder flushed; the folder is made when it is missing. mode: the file's
// permission bits, or -1 for those of the file it replaces (0644 for a new one). False, logged and with the
// old file untouched, when a step fails.
bool WriteFileAtomically(const std::wstring& path, std::string_view bytes, int mode = -1);

// Writes wide text to path as UTF-16LE with a byte-order mark, every line end written as CR LF, atomically
// as IniText::Save does. False when it failed (the old file stays).
bool WriteUtf16TextFile(const std::wstring& path, std::wstring_view text);

}  // namespace zv
