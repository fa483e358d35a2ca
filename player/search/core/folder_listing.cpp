/*
 * Lists the folders and regular files directly inside a folder, sorted by name, and gives the size
 * of a regular file.
 */
#include "player/search/core/folder_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace zv::search {

std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    // nullopt means the folder could not be opened; an empty folder gives an empty list.
    if (!dir) return std::nullopt;
    std::vector<FolderEntry> entries;
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool isFolder = entry->d_type == DT_DIR;
        bool isFile = entry->d_type == DT_REG;
        // Some file systems report no type, and a link has to be judged by its target, so stat
        // decides. A dangling link is skipped.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st {};
            if (::stat((prefix + name).c_str(), &st) != 0) continue;
            isFolder = S_ISDIR(st.st_mode);
            isFile = S_ISREG(st.st_mode);
        }
        if (isFolder || isFile) entries.push_back({name, isFolder});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

unsigned long long RegularFileSize(const std::string& path) {
    struct stat st {};
    // Zero stands for an empty file as well as for a missing or non-regular one.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<unsigned long long>(st.st_size);
}

}  // namespace zv::search
