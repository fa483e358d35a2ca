/*
 * Finds a file in a folder when the case of its name may differ. Find asks the file system first
 * and falls back on the listing, which is read when first needed and then kept for the object's
 * life; PathOf turns a miss into the path as given.
 */
#include "platform/fsname/folder_names.h"

#include <strings.h>
#include <sys/stat.h>
#include <algorithm>
#include <filesystem>

namespace zv::fsname {

FolderNames::FolderNames(std::string folder) : folder_(std::move(folder)) {
    if (folder_.empty() || folder_.back() != '/') folder_ += '/';
}

const std::vector<std::string>& FolderNames::Listing() {
    if (!listing_) {
        listing_.emplace();
        std::error_code ec;
        // The error code forms report a failure without throwing; an error ends the loop and keeps
        // the names read so far.
        for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
            listing_->push_back(it->path().filename().string());
        }
        // Directories come in no fixed order; sorting makes the choice between names that differ
        // only in case repeatable.
        std::sort(listing_->begin(), listing_->end());
    }
    return *listing_;
}

std::optional<std::string> FolderNames::Find(const std::string& name) {
    const std::string exact = JoinPath(folder_, name);
    struct stat st {};
    if (::stat(exact.c_str(), &st) == 0) return exact;
    for (const std::string& entry : Listing()) {
        if (::strcasecmp(entry.c_str(), name.c_str()) == 0) return JoinPath(folder_, entry);
    }
    return std::nullopt;
}

std::string FolderNames::PathOf(const std::string& name) {
    return Find(name).value_or(JoinPath(folder_, name));
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    // Adding a "/" here would turn a relative name into one at the root.
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace zv::fsname
