/*
 * Keeps process-wide paths behind one mutex and hands out copies, so callers on different threads
 * hold no reference into shared state. A language, settings or info path that was not set is
 * derived from the program folder at each call, and that folder is looked up once and then kept. A
 * generation counter tells readers of the language file that what they loaded may be stale.
 */
#include "player/base/core/program_paths.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>

#include "player/base/core/text_convert.h"

namespace zv {
namespace {

struct Paths {
    // Guards the fields below; it is not recursive, so no holder may call GetProgramFolder.
    std::mutex lock;
    std::optional<std::wstring> programFolder;
    // No value means not set; an empty string that was set is returned as it is, without the
    // default.
    std::optional<std::wstring> languageFile;
    std::optional<std::wstring> configFile;
    std::optional<std::wstring> infoDir;
    std::wstring cmdLineFile;
};

Paths& GetPaths() {
    static Paths paths;
    return paths;
}

std::atomic<uint32_t> g_languageFileGeneration{0};
std::atomic<unsigned> g_languageIndex{0};

std::wstring ExecutableFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return StringToWString(exe.parent_path().string());
}

// The path set, or the default under the program folder.
std::wstring PathOrDefault(std::optional<std::wstring> Paths::*member, const wchar_t* relative) {
    {
        // The lock must end before GetProgramFolder below takes the same mutex, or the thread
        // would block itself.
        Paths& paths = GetPaths();
        std::lock_guard<std::mutex> lock(paths.lock);
        if (paths.*member) return *(paths.*member);
    }
    const std::wstring folder = GetProgramFolder();
    return folder.empty() ? std::wstring() : folder + relative;
}

void SetPath(std::optional<std::wstring> Paths::*member, std::wstring path) {
    Paths& paths = GetPaths();
    std::lock_guard<std::mutex> lock(paths.lock);
    paths.*member = std::move(path);
}

}  // namespace

std::wstring GetProgramFolder() {
    Paths& paths = GetPaths();
    std::lock_guard<std::mutex> lock(paths.lock);
    // A failed lookup is kept as an empty folder and not tried again.
    if (!paths.programFolder) paths.programFolder = ExecutableFolder();
    return *paths.programFolder;
}

void SetProgramFolder(std::wstring folder) {
    Paths& paths = GetPaths();
    std::lock_guard<std::mutex> lock(paths.lock);
    while (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
    paths.programFolder = std::move(folder);
    // The default language file lies under this folder, so its readers must reload as well.
    g_languageFileGeneration.fetch_add(1, std::memory_order_release);
}

std::wstring GetLanguageFile() {
    return PathOrDefault(&Paths::languageFile, L"/Language/SvrLanguage.ini");
}

void SetLanguageFile(std::wstring path) {
    Paths& paths = GetPaths();
    std::lock_guard<std::mutex> lock(paths.lock);
    paths.languageFile = std::move(path);
    // Raised after the path is stored, so a reader that sees the new number also gets the new
    // path.
    g_languageFileGeneration.fetch_add(1, std::memory_order_release);
}

std::wstring GetConfigFile() {
    return PathOrDefault(&Paths::configFile, L"/Congfig/SysTemConfig.ini");
}

void SetConfigFile(std::wstring path) {
    SetPath(&Paths::configFile, std::move(path));
}

std::wstring GetInfoDir() {
    return PathOrDefault(&Paths::infoDir, L"/Info/");
}

void SetInfoDir(std::wstring folder) {
    // An empty folder stays empty rather than becoming the root "/".
    if (!folder.empty() && folder.back() != L'/') folder += L'/';
    SetPath(&Paths::infoDir, std::move(folder));
}

std::wstring GetCmdLineFile() {
    Paths& paths = GetPaths();
    std::lock_guard<std::mutex> lock(paths.lock);
    return paths.cmdLineFile;
}

void SetCmdLineFile(std::wstring path) {
    Paths& paths = GetPaths();
    std::lock_guard<std::mutex> lock(paths.lock);
    paths.cmdLineFile = std::move(path);
}

uint32_t LanguageFileGeneration() {
    return g_languageFileGeneration.load(std::memory_order_acquire);
}

unsigned GetLanguageIndex() {
    return g_languageIndex.load(std::memory_order_relaxed);
}

void SetLanguageIndex(unsigned index) {
    g_languageIndex.store(index, std::memory_order_relaxed);
}

}  // namespace zv
