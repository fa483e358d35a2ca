/*
 * Turns INI text into lower-case maps for look-ups, and edits INI text by character offsets for
 * writing back. Reader and editor share SectionOf and both stop at the first section and first key
 * of a name, so the line Set replaces is the one Parse would take its value from. The write
 * functions all end in WriteFileAtomically, and a text decoded with losses has its original bytes
 * stored as ".bad" before the file is replaced. RemoveLeftoverTemporaries has to run before the
 * first write, because it can't tell a temporary file in use from an abandoned one.
 */
#include "player/base/core/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cwctype>
#include <filesystem>

#include "player/base/core/ini_text_decoding.h"
#include "player/base/core/log.h"
#include "player/base/core/outside_file.h"
#include "player/base/core/string_split.h"
#include "player/base/core/text_convert.h"

namespace zv {
namespace {

constexpr size_t kTemporarySuffix = 6;  // mkstemp's XXXXXX

std::wstring_view Trim(std::wstring_view text) {
    // LF is not in the set because the callers split at it first; the CR of a CR LF pair falls
    // away here like a blank.
    const auto space = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// towlower follows the process's C locale, so stored names and looked-up names match only while
// both are lowered under the same one.
std::wstring Lower(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

std::wstring Unquote(std::wstring_view value) {
    // The size check keeps a lone quote, whose first and last character are the same one. Only the
    // outer pair goes: ""a"" becomes "a".
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::wstring(value);
}

bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    // write may take only part of the bytes, so the loop goes on behind what was taken. An
    // interrupted call is repeated; a result of 0 counts as failure, or the loop could spin
    // forever.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The section name of a "[name]" line, lower-case; nothing for any other line. A line is a section line only
// when it starts with "[" and holds "]": any other line, "[" or not, is a key line or kept as it stands.
std::optional<std::wstring> SectionOf(std::wstring_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != L'[') return std::nullopt;
    const size_t close = line.find(L']');
    if (close == std::wstring_view::npos) return std::nullopt;
    // Text behind the first "]" is ignored: "[ Main ] ; note" gives "main", and "[]" gives the
    // empty name.
    return Lower(Trim(line.substr(1, close - 1)));
}

// Whether name is prefix and the six letters or digits mkstemp puts behind it.
bool IsTemporaryName(std::string_view name, std::string_view prefix) {
    // With the prefix "set.ini." (8 characters) only names of 14 characters pass, so
    // "set.ini.a1B2c3" matches and the kept copy "set.ini.bad" does not.
    if (!name.starts_with(prefix) || name.size() != prefix.size() + kTemporarySuffix) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Flushes the folder's entry for a file renamed into it, so that the new name survives a crash.
void SyncFolder(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The rename is already done when this runs, so a folder that can't be opened is no reason to
    // fail the write.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool IsKeyLine(std::wstring_view line, const std::wstring& lowerKey) {
    line = Trim(line);
    // A commented-out key such as ";x=1" is no match, so Set leaves it alone and adds a live line
    // instead.
    if (line.empty() || line.front() == L';') return false;
    const size_t equals = line.find(L'=');
    return equals != std::wstring_view::npos && Lower(Trim(line.substr(0, equals))) == lowerKey;
}

}  // namespace

std::optional<IniFile> IniFile::Load(const std::wstring& path) {
    const std::optional<std::string> bytes = ReadRegularFile(WStringToString(path));
    if (!bytes) return std::nullopt;
    return Parse(DecodeIniBytes(*bytes).text);
}

IniFile IniFile::Parse(std::wstring_view text) {
    IniFile ini;
    // Points at the map that takes the next keys; null before the first section line and inside a
    // repeated section, whose keys are dropped. Adding sections doesn't move the elements of a
    // std::map, so the pointer stays valid.
    std::map<std::wstring, std::wstring>* section = nullptr;
    while (!text.empty()) {
        const size_t end = text.find(L'\n');
        const std::wstring_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::wstring_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == L';') continue;
        // Tested before the search for "=", as in Find: "[a]=b" opens section "a", while "[a=b" is
        // the key "[a".
        if (std::optional<std::wstring> name = SectionOf(line)) {
            // A section seen before stays as its first lines made it, as the writer sees it.
            const auto [place, added] = ini.sections_.try_emplace(std::move(*name));
            section = added ? &place->second : nullptr;
            continue;
        }
        const size_t equals = line.find(L'=');
        if (section == nullptr || equals == std::wstring_view::npos) continue;
        // The first "=" splits, so "a=b=c" gives "a" the value "b=c". Trimming comes before
        // unquoting, which lets blanks inside the quotes survive, and try_emplace keeps the value
        // of the first equal key.
        section->try_emplace(Lower(Trim(line.substr(0, equals))), Unquote(Trim(line.substr(equals + 1))));
    }
    return ini;
}

std::optional<std::wstring> IniFile::Get(std::wstring_view section, std::wstring_view key) const {
    // The names are lowered but not trimmed, unlike in IniText::Find: a name passed with outer
    // blanks finds nothing.
    const auto s = sections_.find(Lower(section));
    if (s == sections_.end()) return std::nullopt;
    const auto k = s->second.find(Lower(key));
    if (k == s->second.end()) return std::nullopt;
    return k->second;
}

int IniFile::GetInt(std::wstring_view section, std::wstring_view key, int fallback) const {
    const std::optional<std::wstring> value = Get(section, key);
    if (!value || value->empty()) return fallback;
    return WStringToInt(*value);
}

IniText::IniText(std::wstring text) : text_(std::move(text)) {}

std::optional<IniText> IniText::Read(const std::wstring& path) {
    const std::optional<std::string> bytes = ReadRegularFile(WStringToString(path));
    if (!bytes) {
        // errno must still be the one ReadRegularFile left, so no call may come in between. A
        // missing file starts as an empty text that Save can create; any other failure returns
        // nothing, so that a file that exists is not overwritten from an empty text.
        if (errno == ENOENT) return IniText();
        return std::nullopt;
    }
    DecodedIniText decoded = DecodeIniBytes(*bytes);
    IniText text(std::move(decoded.text));
    // The bytes are kept only when the text can't reproduce them; their presence is what makes
    // Save store the ".bad" copy.
    if (!decoded.lossless) text.unreadBytes_ = *bytes;
    return text;
}

// Walks the text line by line and returns offsets into text_, valid only until text_ changes. In
// "[A]\r\nx=1\r\n\r\n[B]", key "x" of "a" is found at 5 to 8; for the absent key "y" sectionEnd is
// 10, behind the line of "x" and before the blank line.
IniText::Place IniText::Find(std::wstring_view section, std::wstring_view key) const {
    const std::wstring lowerSection = Lower(Trim(section));
    const std::wstring lowerKey = Lower(Trim(key));
    Place place;
    bool inSection = false;
    size_t begin = 0;
    while (begin < text_.size()) {
        size_t next = text_.find(L'\n', begin);
        const size_t end = next == std::wstring::npos ? text_.size() : next;
        next = next == std::wstring::npos ? text_.size() : next + 1;
        const std::wstring_view line = std::wstring_view(text_).substr(begin, end - begin);
        if (const std::optional<std::wstring> name = SectionOf(line)) {
            if (place.sectionFound) break;  // the first section of the name counts
            inSection = *name == lowerSection;
            if (inSection) {
                place.sectionFound = true;
                // A section without keys ends right behind its own line, so its first key is put
                // there.
                place.sectionEnd = next;
            }
        } else if (inSection) {
            if (IsKeyLine(line, lowerKey)) {
                size_t lineEnd = end;
                // The CR belongs to the line end: leaving it out lets Set replace the text and
                // keep the line end as it was.
                if (lineEnd > begin && text_[lineEnd - 1] == L'\r') --lineEnd;
                place.key = Line{begin, lineEnd};
                return place;
            }
            // Blank lines don't move the end, so a new key joins the others and the gap before the
            // next section stays. Comment lines do move it.
            if (!Trim(line).empty()) place.sectionEnd = next;
        }
        begin = next;
    }
    return place;
}

void IniText::Set(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
    // The value goes in as given, without quoting. Parse will trim outer blanks and take off one
    // enclosing pair of quotes, so a value that needs either must come with an extra pair around
    // it.
    const std::wstring line = std::wstring(key) + L"=" + std::wstring(value);
    const Place place = Find(section, key);
    if (place.key) {
        text_.replace(place.key->begin, place.key->end - place.key->begin, line);
        return;
    }
    if (place.sectionFound) {
        std::wstring insert = line + L"\r\n";
        // The section's last line may end the text without a line end: adding y=2 to "[A]\nx=1"
        // must insert "\r\ny=2\r\n", or both keys would share one line.
        if (place.sectionEnd > 0 && text_[place.sectionEnd - 1] != L'\n') insert = L"\r\n" + insert;
        text_.insert(place.sectionEnd, insert);
        return;
    }
    if (!text_.empty() && text_.back() != L'\n') text_ += L"\r\n";
    text_ += L"[" + std::wstring(section) + L"]\r\n" + line + L"\r\n";
}

void IniText::Remove(std::wstring_view section, std::wstring_view key) {
    // Each erase shifts the offsets behind it, so the key is searched anew every time. Going on
    // until none is left matters: a second line of the same key would otherwise become the one
    // that counts.
    for (Place place = Find(section, key); place.key; place = Find(section, key)) {
        size_t end = place.key->end;
        if (end < text_.size() && text_[end] == L'\r') ++end;
        if (end < text_.size() && text_[end] == L'\n') ++end;
        text_.erase(place.key->begin, end - place.key->begin);
    }
}

bool IniText::Save(const std::wstring& path) const {
    // The copy comes first, because the write below replaces the only file that still holds the
    // unread bytes. If it fails, nothing is overwritten.
    if (unreadBytes_ && !KeepUnreadableOriginal(path, *unreadBytes_)) return false;
    return WriteUtf16TextFile(path, text_);
}

bool KeepUnreadableOriginal(const std::wstring& path, std::string_view bytes) {
    const std::wstring bad = path + L".bad";
    if (!WriteFileAtomically(bad, bytes)) return false;
    LogWarnA(ZV_LOG_LOCATION("KeepUnreadableOriginal"),
             "%s: part of its text could not be read; the file as it was is kept as %s\n",
             WStringToString(path).c_str(), WStringToString(bad).c_str());
    return true;
}

void RemoveLeftoverTemporaries(const std::wstring& path) {
    const std::filesystem::path target(WStringToString(path));
    const std::string prefix = target.filename().string() + ".";
    // Passing an error code keeps a folder that can't be opened from throwing; the loop then has
    // no entries.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (!IsTemporaryName(name, prefix) || !entry.is_regular_file(error)) continue;
        if (std::filesystem::remove(entry.path(), error))
            LogInfoA(ZV_LOG_LOCATION("RemoveLeftoverTemporaries"),
                     "removed %s, left by a write that never ended", entry.path().c_str());
    }
}

bool WriteUtf16TextFile(const std::wstring& path, std::wstring_view text) {
    std::wstring crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // Only an LF without a CR before it gets one, so existing CR LF pairs are not doubled.
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) crlf += L'\r';
        crlf += text[i];
    }
    return WriteFileAtomically(path, "\xFF\xFE" + WideToUtf16Le(crlf));
}

bool WriteFileAtomically(const std::wstring& path, std::string_view bytes, int mode) {
    const std::filesystem::path target(WStringToString(path));
    std::error_code error;
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
    // The temporary file shares the target's folder because rename can't move a file to another
    // file system.
    std::string temp = target.string() + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        LogWarnA(ZV_LOG_LOCATION("WriteFileAtomically"), "%s: can't make a temporary file: %s\n",
                 target.c_str(), std::strerror(errno));
        return false;
    }
    struct stat old {};
    // mkostemp creates the file for its owner alone, so the permissions must be set explicitly;
    // fchmod applies them without regard to the umask.
    if (mode < 0) mode = ::stat(target.c_str(), &old) == 0 ? static_cast<int>(old.st_mode & 07777) : 0644;
    // The data is flushed before the rename; otherwise a crash could leave the new name on a file
    // whose contents never reached the disk.
    const bool written =
        ::fchmod(fd, static_cast<mode_t>(mode)) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved at once, since close may overwrite errno before the failure is logged.
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    // The order of the tests matters: rename is reached only after a full write and a good close,
    // so a failure before it leaves the target as it was.
    if (!written || !closed || ::rename(temp.c_str(), target.c_str()) != 0) {
        LogWarnA(ZV_LOG_LOCATION("WriteFileAtomically"), "%s: write failed: %s\n", target.c_str(),
                 std::strerror(written ? errno : writeError));
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(target);
    return true;
}

}  // namespace zv
