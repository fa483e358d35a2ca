#pragma once
// The computer's volumes and physical disks as the recording search sees them: the mounted volumes with
// their file-system type, the physical disk each lies on and the kind of drive; the size and free space of
// a folder's volume; and one row of text properties per physical disk. SystemVolumes reads them from the
// kernel; tests hand in a fake.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zv::volume {

// Kinds of drive, numbered as the storage pane's table numbers them.
inline constexpr int kDriveUnknown = 0;
inline constexpr int kDriveRemovable = 2;
inline constexpr int kDriveFixed = 3;

struct Volume {
    std::string mountPoint;  // with a trailing "/"
    std::string fsType;      // as the kernel names it: "vfat", "ext4", "fuse.fusefat"
    std::string source;      // the mount's source text ("/dev/sdb1", "fusefat")
    std::string disk;        // the whole disk's name in the block-device list ("sdb"); empty without one
    int diskNumber = 0;      // the whole disk's position among the sorted block-device names; 0 without one
    int driveType = kDriveUnknown;
    bool system = false;  // a pseudo file system, a volume of a disk that holds "/", or a boot volume
};

struct SpaceInfo {
    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0;  // free to any user
};

// One physical disk: its properties as text, in the names the disk list uses.
struct DiskRow {
    std::string mediaType;     // "Removable Media" or "Fixed hard disk media"
    std::string model;         // empty when not known
    std::string serialNumber;  // empty when not known
    std::string index;         // the disk number, decimal
    std::string size;          // bytes, decimal
    std::string pnpDeviceId;   // where the disk sits in the device tree
};

// FAT as a recorder writes it: "vfat", "msdos", and a FAT image mounted through FUSE ("fuse.fusefat").
bool IsFatFileSystem(const std::string& fsType);

class VolumeSource {
public:
    virtual ~VolumeSource() = default;
    // Every mounted volume once (a volume mounted twice is listed at its first mount), in mount order.
    virtual std::vector<Volume> MountedVolumes() = 0;
    // Size and free space of the volume that holds path; nothing when it cannot be read.
    virtual std::optional<SpaceInfo> Space(const std::string& path) = 0;
    // The drive type of the mounted volume that holds path (the longest mount point that is a prefix).
    virtual int DriveType(const std::string& path);
    // One row per physical disk with a size, in disk-number order.
    virtual std::vector<DiskRow> DiskRows() = 0;
};

// The volumes and disks of this machine, read from the mount table, sysfs, the udev database and statvfs.
// Each root can be pointed at a fixture tree.
class SystemVolumes : public VolumeSource {
public:
    struct Roots {
        std::string mountInfo = "/proc/self/mountinfo";
        std::string sys = "/sys";
        std::string udevData = "/run/udev/data";
    };
    SystemVolumes() = default;
    explicit SystemVolumes(Roots roots) : roots_(std::move(roots)) {}

    std::vector<Volume> MountedVolumes() override;
    std::optional<SpaceInfo> Space(const std::string& path) override;
    std::vector<DiskRow> DiskRows() override;

private:
    Roots roots_;
};

}  // namespace zv::volume
