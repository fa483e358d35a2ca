#include "wide_path.h"

#include <iconv.h>

#include <cerrno>
#include <cwchar>
#include <filesystem>
#include <system_error>

namespace zvgpu {

std::string WidePathToUtf8(const wchar_t* path) {
    std::string out;
    if (!path) return out;
    iconv_t cd = iconv_open("UTF-8", "WCHAR_T");
    if (cd == reinterpret_cast<iconv_t>(-1)) return out;
    char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(path));
    size_t inLeft = wcslen(path) * sizeof(wchar_t);
    char buffer[256];
    while (inLeft > 0) {
        char* dest = buffer;
        size_t destLeft = sizeof buffer;
        const size_t done = iconv(cd, &in, &inLeft, &dest, &destLeft);
        out.append(buffer, dest);
        if (done == static_cast<size_t>(-1) && errno == EILSEQ) {
            out += '?';
            in += sizeof(wchar_t);
            inLeft -= sizeof(wchar_t);
        } else if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            break;
        }
    }
    iconv_close(cd);
    return out;
}

void CreatePathFolders(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
}

}  // namespace zvgpu
