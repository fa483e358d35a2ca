/*
 * Counts folders beneath a chosen folder by walking it depth first. SearchAnalysisFolder checks
 * that the folder exists and starts the walk, which asks IsRecorderCardFolder about each subfolder
 * and goes into those that are no card. The caller's count is shared by all levels and only added
 * to, so the caller sets its starting value.
 */
#include "player/export/core/card_folder_walk.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/fsname/folder_names.h"
#include "player/base/core/log.h"

namespace zv::analysis {
namespace {

namespace fs = std::filesystem;

constexpr size_t kLongestCardPath = 600;

bool EndsWithBin(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    // tolower is undefined for negative values, which a plain char can hold for bytes outside
    // ASCII, hence the cast.
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".bin";
}

}  // namespace

bool IsRecorderCardFolder(const std::string& folder) {
    fsname::FolderNames names(folder);
    if (names.Find("yom00001.krd")) return true;
    for (const std::string& name : names.Listing())
        if (EndsWithBin(name)) return true;
    return false;
}

bool TraverseFolderToFindDiskBinFile(const std::string& folder, int& count) {
    const char* method = "CAnalysisMedia::TraverseFolderToFindDiskBinFile";
    std::error_code error;
    if (!fs::is_directory(folder, error)) return false;
    fs::directory_iterator entries(folder, error);
    if (error) {
        LogInfoA(ZV_LOG_LOCATION(method), "dirPath %s Not Exist", folder.c_str());
        return false;
    }
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        LogInfoA(ZV_LOG_LOCATION(method), "FileName:%s", name.c_str());
        // is_directory follows links, so a link to a folder passes it and needs the separate
        // is_symlink test.
        if (!entry.is_directory(error) || entry.is_symlink(error)) continue;
        const std::string sub = fsname::JoinPath(folder, name);
        if (IsRecorderCardFolder(sub)) {
            if (sub.size() < kLongestCardPath) {
                ++count;
            } else {
                LogWarnA(ZV_LOG_LOCATION(method), " sdcardDir %s length too long", sub.c_str());
            }
        } else {
            LogInfoA(ZV_LOG_LOCATION(method), "directory %s Not the sd card Directory, search second Layer",
                     sub.c_str());
            // The folder adds one besides what its own walk finds, even if it cannot be listed: a
            // plain folder holding one card gives 2.
            TraverseFolderToFindDiskBinFile(sub, count);
            ++count;
        }
    }
    return true;
}

bool SearchAnalysisFolder(const std::string& folder, int& count) {
    std::error_code error;
    if (!fs::exists(folder, error)) return false;
    // The walk's result is not passed on: an existing path that is no folder gives true with count
    // unchanged.
    TraverseFolderToFindDiskBinFile(folder, count);
    return true;
}

}  // namespace zv::analysis
