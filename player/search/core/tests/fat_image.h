#pragma once
// A FAT card as a recorder leaves it: an image made by mkfs.vfat, filled by mcopy and mounted read-only
// through FUSE, whose listing then names every file in upper case. Unmounted when it goes.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zv::search::test {

class FatImage {
public:
    // Why this host cannot make or mount an image; empty when it can.
    static std::string Unavailable() {
        struct stat st {};
        if (::stat("/dev/fuse", &st) != 0) return "no /dev/fuse: a FAT image cannot be mounted here";
        if (!Shell("command -v mkfs.vfat && command -v mcopy && command -v mmd && command -v fusefat"))
            return "dosfstools, mtools and fusefat are needed";
        return {};
    }

    // The image and its mount point in the folder.
    explicit FatImage(const std::string& folder)
        : image_(folder + "/card.img"), mountPoint_(folder + "/mnt") {}
    ~FatImage() {
        if (mounted_) Shell("fusermount -u '" + mountPoint_ + "'");
    }
    FatImage(const FatImage&) = delete;
    FatImage& operator=(const FatImage&) = delete;

    // A formatted image of 16 MiB.
    bool Create() { return Shell("truncate -s 16M '" + image_ + "' && mkfs.vfat '" + image_ + "'"); }
    bool Copy(const std::string& file, const std::string& name) {
        return Shell(kMtools + "mcopy -i '" + image_ + "' '" + file + "' ::" + name);
    }
    bool MakeFolder(const std::string& name) { return Shell(kMtools + "mmd -i '" + image_ + "' ::" + name); }
    // Read-only; false when fusefat could not mount it here.
    bool Mount() {
        std::filesystem::create_directories(mountPoint_);
        mounted_ = Shell("fusefat -o ro '" + image_ + "' '" + mountPoint_ + "'");
        return mounted_;
    }
    const std::string& MountPoint() const { return mountPoint_; }

private:
    static inline const std::string kMtools = "MTOOLS_SKIP_CHECK=1 ";
    static bool Shell(const std::string& command) {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }

    std::string image_;
    std::string mountPoint_;
    bool mounted_ = false;
};

}  // namespace zv::search::test
