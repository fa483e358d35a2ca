/*
 * Turns arbitrary text into usable file names and does small path jobs on the file system. Paths
 * are wide strings here and become narrow just before each file system call, and the error_code
 * forms keep failures from throwing.
 */
#include "player/base/core/file_names.h"

#include <filesystem>

#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"

namespace {

// Only a to z are raised, so the result does not depend on the locale: "com1" matches, "COM0" and
// "COM10" do not.
bool IsReservedDeviceName(const std::wstring& stem) {
    std::wstring upper;
    for (const wchar_t c : stem)
        upper += (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
    if (upper == L"CON" || upper == L"PRN" || upper == L"AUX" || upper == L"NUL") return true;
    return upper.size() == 4 && (upper.starts_with(L"COM") || upper.starts_with(L"LPT")) &&
           upper[3] >= L'1' && upper[3] <= L'9';
}

}  // namespace

std::wstring SanitizeFileName(std::wstring name) {
    if (name.empty()) return L"_";
    for (wchar_t& c : name) {
        // Control characters by their codes (both blocks), whatever the process's locale says.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) ||
            std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos) {
            c = L'_';
        }
    }
    if (name.front() == L' ') name.front() = L'_';
    if (name.back() == L' ') name.back() = L'_';
    // Comes after the space test: "a. " has become "a._" and keeps its dot, while "a ." becomes "a
    // _".
    if (name.back() == L'.') name.back() = L'_';
    // Without a dot the whole name is the stem. "nul.txt" has the stem "nul" and becomes
    // "_nul.txt".
    if (IsReservedDeviceName(name.substr(0, name.rfind(L'.')))) name.insert(0, 1, L'_');
    return name;
}

int CreateMultiLevelDirectory(std::wstring path) {
    // A path of one part names no folder below a root: it is left alone.
    if (path.find(L'/') == std::wstring::npos) return 0;
    std::error_code ignored;
    std::filesystem::create_directories(WStringToString(path), ignored);
    return 0;
}

bool GetCustomLogoPath(std::wstring& out) {
    const std::wstring path = zv::GetProgramFolder() + L"/custom.png";
    std::error_code error;
    if (!std::filesystem::exists(WStringToString(path), error)) return false;
    out = path;
    return true;
}
