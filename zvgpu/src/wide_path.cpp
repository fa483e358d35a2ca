/*
 * Converts wide paths to UTF-8, one code point per wchar_t, and creates the folders above a file.
 */
#include "zvgpu/src/wide_path.h"

#include <filesystem>
#include <system_error>

#include "platform/text/utf8.h"

namespace zvgpu {

std::string WidePathToUtf8(const wchar_t* path) {
    std::string out;
    if (!path) return out;
    for (; *path; ++path) {
        const auto c = static_cast<char32_t>(*path);
        if (zv::IsUnicodeScalar(c)) {
            zv::AppendUtf8(out, c);
        } else {
            out += '?';
        }
    }
    return out;
}

void CreatePathFolders(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) return;
    // With an error code create_directories reports a failure here instead of throwing; the caller
    // is not told.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
}

}  // namespace zvgpu
