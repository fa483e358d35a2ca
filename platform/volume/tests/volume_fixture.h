/*
 * Lays out just the files and links that SystemVolumes reads, in the shape sysfs gives them: real
 * device folders under sys/devices, with links to them from sys/block and sys/dev/block. A test
 * adds its disks first, then calls Volumes to write the mount table and get a reader whose roots
 * point into the tree. The tree must outlive that reader's use, because the destructor deletes the
 * folder.
 */
#pragma once
// A sysfs tree, udev database and mount table written into a temporary folder, for the volume layer's
// tests and for those of the code above it.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/volume/volume_source.h"

namespace zv::volume::test {
namespace fs = std::filesystem;

class FixtureTree {
public:
    // The minor is that of the device number, not the partition's position: sdb1 of disk 8:16 has
    // 17.
    struct Part {
        std::string name;
        unsigned minor;
    };

    // The process id keeps parallel test programs apart. Within one process two trees would share
    // the folder, and the second constructor would wipe the first, so only one may exist at a
    // time.
    FixtureTree() : root_(fs::temp_directory_path() / ("zv_volume_" + std::to_string(::getpid()))) {
        fs::remove_all(root_);
        fs::create_directories(root_ / "sys/block");
        fs::create_directories(root_ / "sys/dev/block");
        fs::create_directories(root_ / "udev");
    }
    ~FixtureTree() { fs::remove_all(root_); }

    void AddDisk(const std::string& name, unsigned major, unsigned minor, uint64_t sectors, bool removable,
                 const std::vector<Part>& parts = {}) {
        const fs::path folder = root_ / "sys/devices/pci0000:00/host" / name;
        fs::create_directories(folder / "device");
        fs::create_directories(folder / "slaves");
        Write(folder / "size", std::to_string(sectors) + "\n");
        Write(folder / "removable", removable ? "1\n" : "0\n");
        Write(folder / "dev", Dev(major, minor) + "\n");
        // Link targets are relative to the folder that holds the link, hence one "../" more from
        // sys/dev/block than from sys/block.
        fs::create_directory_symlink("../devices/pci0000:00/host/" + name, root_ / "sys/block" / name);
        fs::create_directory_symlink("../../devices/pci0000:00/host/" + name,
                                     root_ / "sys/dev/block" / Dev(major, minor));
        for (const Part& part : parts) {
            fs::create_directories(folder / part.name);
            // The presence of this file, not its content, marks the folder as a partition when the
            // whole disk is looked up.
            Write(folder / part.name / "partition", "1\n");
            fs::create_directory_symlink("../../devices/pci0000:00/host/" + name + "/" + part.name,
                                         root_ / "sys/dev/block" / Dev(major, part.minor));
        }
    }
    // The disk is built on the partition (a device-mapper volume over it).
    void AddLower(const std::string& disk, const std::string& lowerDisk, const std::string& lowerPart) {
        // AddDisk must already have run for the upper disk, since it creates the "slaves" folder.
        fs::create_directory_symlink("../../" + lowerDisk + "/" + lowerPart,
                                     root_ / "sys/devices/pci0000:00/host" / disk / "slaves" / lowerPart);
    }
    // The temporary stream is closed at the end of the statement, so the text can be read back at
    // once. The folder must exist, and earlier content is replaced.
    void Write(const fs::path& path, const std::string& text) const { std::ofstream(path) << text; }
    fs::path Path(const std::string& relative) const { return root_ / relative; }
    SystemVolumes Volumes(const std::string& mountInfo) const {
        // The table is always written to the same path, so a second call also changes what an
        // earlier reader sees.
        Write(root_ / "mountinfo", mountInfo);
        return SystemVolumes(
            {(root_ / "mountinfo").string(), (root_ / "sys").string(), (root_ / "udev").string()});
    }

private:
    static std::string Dev(unsigned major, unsigned minor) {
        return std::to_string(major) + ":" + std::to_string(minor);
    }
    fs::path root_;
};

}  // namespace zv::volume::test
