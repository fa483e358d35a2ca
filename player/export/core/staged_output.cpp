/*
 * Writes an output under a partial name and gives it the final name only on Commit. The
 * constructor registers the partial path's stem in a set shared by the whole process, then clears
 * the folder of partial files whose stem is not in it. The destructor deletes a partial file that
 * was not committed and gives up the stem. One mutex guards the set.
 */
#include "player/export/core/staged_output.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <string_view>

#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"

namespace zv::cut {

// "/out/clip.mp4" becomes "/out/clip.part.mp4". A dot before the last slash belongs to a folder,
// so "/a.b/clip" becomes "/a.b/clip.part".
std::wstring PartPathOf(const std::wstring& path) {
    const size_t slash = path.rfind(L'/');
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return path + L".part";
    return path.substr(0, dot) + L".part" + path.substr(dot);
}

bool SameFile(const std::wstring& output, const std::wstring& source) {
    std::error_code error;
    return std::filesystem::equivalent(WStringToString(output), WStringToString(source), error) && !error;
}

namespace {

// The beginnings ("<folder>/<name>.part") of the partial files of the outputs being written.
std::mutex g_heldLock;
// A multiset, because two outputs with the same stem may live at once and each needs its own hold.
std::multiset<std::string> g_held;

// One spelling of a path, whoever made it.
std::string Normal(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return (error ? path : absolute).lexically_normal().string();
}

std::string StemOf(const std::wstring& partPath) {
    const std::string path = Normal(WStringToString(partPath));
    const size_t slash = path.rfind('/');
    // Searching after the last slash skips a ".part" in a folder name; + 5 keeps the ".part"
    // itself.
    return path.substr(0, path.find(".part", slash == std::string::npos ? 0 : slash + 1) + 5);
}

// The caller must hold g_heldLock.
bool HeldLocked(const std::string& path) {
    for (const std::string& stem : g_held)
        if (path.starts_with(stem)) return true;
    return false;
}

}  // namespace

// Accepts "clip.part", "clip.part.mp4" and "clip.partnew.mp4"; rejects "clip.partial.mp4" and
// "clip.part.tar.gz".
bool IsPartFileName(const std::string& name) {
    for (size_t at = name.find(".part"); at != std::string::npos; at = name.find(".part", at + 1)) {
        std::string_view rest = std::string_view(name).substr(at + 5);
        if (rest.starts_with("new.")) rest.remove_prefix(3);
        // Nothing, or one extension.
        if (rest.empty() || (rest.starts_with('.') && rest.find('.', 1) == std::string_view::npos))
            return true;
    }
    return false;
}

void RemoveAbandonedPartFiles(const std::string& folder) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (!IsPartFileName(it->path().filename().string()) || !it->is_regular_file(error)) continue;
        const std::string path = Normal(it->path());
        // Held across check and removal, so no output can register this stem in between.
        std::lock_guard lock(g_heldLock);
        if (HeldLocked(path)) continue;
        std::error_code removed;
        if (std::filesystem::remove(path, removed))
            LogInfoA(ZV_LOG_LOCATION("RemoveAbandonedPartFiles"), "removed the abandoned %s", path.c_str());
    }
}

StagedOutput::StagedOutput(std::wstring finalPath)
    : final_(std::move(finalPath)), part_(PartPathOf(final_)), stem_(StemOf(part_)) {
    {
        // The scope must end before the sweep, which locks the same non-recursive mutex.
        std::lock_guard lock(g_heldLock);
        g_held.insert(stem_);
    }
    RemoveAbandonedPartFiles(std::filesystem::path(WStringToString(final_)).parent_path().string());
}

StagedOutput::~StagedOutput() {
    if (!committed_) {
        std::error_code error;
        std::filesystem::remove(WStringToString(part_), error);
    }
    std::lock_guard lock(g_heldLock);
    // Erasing by iterator drops one hold; erasing by value would drop those of other outputs too.
    g_held.erase(g_held.find(stem_));
}

std::string StagedOutput::PartPathUtf8() const {
    return WStringToString(part_);
}

bool StagedOutput::Commit() {
    // Both names share a folder, and rename replaces an existing final file. On failure committed_
    // stays false, so the destructor deletes the partial file.
    if (std::rename(PartPathUtf8().c_str(), WStringToString(final_).c_str()) != 0) {
        LogWarnA(ZV_LOG_LOCATION("StagedOutput::Commit"), "rename to %ls failed\n", final_.c_str());
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace zv::cut
