/*
 * Replaces the key inside a page file by reading the whole file, editing the text in memory and
 * swapping in a new file. RewriteMapKeyInPage runs the steps in order: ReadPage, locating the two
 * marks, checking and comparing the key, then WriteOver. The page on disk is untouched until the
 * final rename.
 */
#include "player/pages/core/map_key_rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/debug/log.h"

namespace zv::maps {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The file's bytes; nullopt-like false when it cannot be opened as a regular file.
bool ReadPage(const std::string& path, std::string& text) {
    // O_NONBLOCK keeps the open from hanging on a FIFO, which the regular-file test below then
    // rejects.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    text.clear();
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) ok = false;
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ok;
}

bool WriteOver(const std::string& path, const std::string& text) {
    // A temporary file in the same folder is on the same file system, as rename needs to replace
    // the page in one step.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    struct stat st {};
    // mkstemp creates the file for its owner only, so the page's own permission bits are carried
    // over.
    if (::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    bool ok = true;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // The close comes first in the expression so that it runs even after a failed write, and its
    // own failure also prevents the rename.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace

bool IsValidMapKey(std::wstring_view key) {
    if (key.empty()) return false;
    for (const wchar_t c : key) {
        const bool ok = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
                        c == L'_' || c == L'-';
        if (!ok) return false;
    }
    return true;
}

int RewriteMapKeyInPage(const std::string& pagePath, std::wstring_view key) {
    std::string text;
    if (!ReadPage(pagePath, text) || text.empty()) return 0;
    // Cuts the text at its first NUL byte, if it has one.
    text.resize(std::char_traits<char>::length(text.c_str()));

    const size_t prefix = text.find(kMapServiceKeyPrefix);
    const size_t language = text.find(kMapServiceLanguageMark);
    if (prefix == std::string::npos || language == std::string::npos || prefix > language) return 1;
    const size_t keyStart = prefix + kMapServiceKeyPrefix.size();
    if (keyStart > language) return 1;
    if (!IsValidMapKey(key)) {
        zv::log::Warning("player",
                         "map: a web-map key with characters other than letters, digits, '_' and '-' "
                         "is not written into a page");
        return 1;
    }
    const std::string newKey(key.begin(), key.end());  // ASCII only, checked above
    // An equal key leaves the file unwritten, so repeated calls cost only a read.
    if (text.compare(keyStart, language - keyStart, newKey) == 0) return 1;
    text.replace(keyStart, language - keyStart, newKey);

    std::string_view body = text;
    // Drops a mark already present, since one is put in front when writing.
    if (body.starts_with(kUtf8Mark)) body.remove_prefix(kUtf8Mark.size());
    if (!WriteOver(pagePath, std::string(kUtf8Mark) + std::string(body))) {
        zv::log::Error("player", "map: the page %s could not be rewritten with the web-map key",
                       pagePath.c_str());
    }
    return 1;
}

}  // namespace zv::maps
