#include "player/shell/core/config_encoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "player/base/core/code_page_string.h"
#include "player/base/core/ini_file.h"
#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"

namespace {

// Whether any line of the text is a "[section]" line.
bool HasSectionLine(std::string_view text) {
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] == '[' && line.find(']', first) != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

int DetectFileEncoding(const std::wstring& path) {
    // Non-blocking, so that a pipe in the file's place does not hang start-up.
    const int fd = ::open(WStringToString(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat info {};
    unsigned char head[3] = {};
    const bool read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::read(fd, head, 3) == 3;
    ::close(fd);
    if (!read) return 0;
    if (head[0] == 0xFF && head[1] == 0xFE) return 2;
    if (head[0] == 0xFE && head[1] == 0xFF) return 3;
    if (head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) return 4;
    return 1;
}

int ConvertConfigToUnicode(const std::wstring& path) {
    if (DetectFileEncoding(path) != 1) return 1;
    std::ifstream file(WStringToString(path), std::ios::binary);
    if (!file) return 0;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return 0;
    std::wstring text = HasSectionLine(bytes) ? std::wstring() : std::wstring(L"[CONFIG]\n");
    text += zv::CodePage936ToWide(bytes);
    if (!zv::WriteUtf16TextFile(path, text)) {
        LogWarnA(ZV_LOG_LOCATION("ConvertConfigToUnicode"), "%s: not converted\n",
                 WStringToString(path).c_str());
        return 0;
    }
    LogInfoA(ZV_LOG_LOCATION("ConvertConfigToUnicode"), "%s: converted from code page 936",
             WStringToString(path).c_str());
    return 1;
}
