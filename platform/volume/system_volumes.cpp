/*
 * Builds the list of mounted volumes and the list of physical disks from kernel text files. Mount
 * entries are reduced to one per device number, each number is resolved through sysfs links to a
 * whole disk, and the disks beneath "/" are gathered before any volume is marked as system. Both
 * lists number disks by the same sorted block-device names, so a volume's disk number matches a
 * disk row's index while the set of devices stays the same. Nothing is cached between calls, and a
 * file that cannot be opened counts as empty text.
 */
#include <sys/statvfs.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/volume/mount_table.h"
#include "platform/volume/volume_source.h"

namespace zv::volume {
namespace fs = std::filesystem;
namespace {

// Mount points whose volumes hold the machine's start-up files.
constexpr const char* kBootMountPoints[] = {"/boot", "/boot/efi", "/efi"};

// Reads to the end of the stream rather than asking for a file size, which procfs and sysfs do not
// report usefully. A file that cannot be opened gives empty text, so callers need no separate
// error path.
std::string ReadSmallFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Trimmed(std::string text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Errors go to ec instead of being thrown, so a missing folder simply yields an empty list.
std::vector<std::string> SortedNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The block-device tree of one sysfs root.
class BlockTree {
public:
    explicit BlockTree(fs::path sys) : sys_(std::move(sys)), names_(SortedNames(sys_ / "block")) {}

    // The whole disk of a device folder: its own name, or its parent's for a partition.
    static std::string WholeDiskOf(const fs::path& deviceFolder) {
        std::error_code ec;
        // Following the links leads to the real device folder, where a partition lies inside its
        // disk. If dev/block/8:1 leads to .../sda/sda1, the "partition" file there makes the
        // parent's name, "sda", the answer.
        const fs::path resolved = fs::canonical(deviceFolder, ec);
        if (ec) return {};
        if (fs::exists(resolved / "partition", ec)) return resolved.parent_path().filename().string();
        return resolved.filename().string();
    }

    // The whole disk of a device number; empty when it is no block device of this tree.
    std::string WholeDisk(unsigned major, unsigned minor) const {
        // Linux gives major 0 to file systems without a block device of their own, such as proc
        // and tmpfs.
        if (major == 0) return {};
        const std::string disk =
            WholeDiskOf(sys_ / "dev" / "block" / (std::to_string(major) + ":" + std::to_string(minor)));
        return Number(disk) >= 0 ? disk : std::string();
    }

    // The position of a whole disk among the sorted names, -1 when absent.
    int Number(const std::string& disk) const {
        const auto it = std::find(names_.begin(), names_.end(), disk);
        return disk.empty() || it == names_.end() ? -1 : static_cast<int>(it - names_.begin());
    }

    // The disk and, through the devices it is built on (LVM, encryption), every disk below it.
    void AddWithLowerDisks(const std::string& disk, std::set<std::string>& out, int depth = 0) const {
        // A failed insert means the disk was already visited, which ends loops and repeated
        // branches; the depth limit bounds long chains.
        if (disk.empty() || depth > 8 || !out.insert(disk).second) return;
        for (const std::string& slave : SortedNames(sys_ / "block" / disk / "slaves")) {
            AddWithLowerDisks(WholeDiskOf(sys_ / "block" / disk / "slaves" / slave), out, depth + 1);
        }
    }

    bool Removable(const std::string& disk) const {
        return Trimmed(ReadSmallFile(sys_ / "block" / disk / "removable")) == "1";
    }

    const std::vector<std::string>& Names() const { return names_; }
    const fs::path& Sys() const { return sys_; }

private:
    // Must stay declared before names_, whose initializer reads it.
    fs::path sys_;
    std::vector<std::string> names_;
};

std::map<std::string, std::string> UdevProperties(const fs::path& udevData, const std::string& device) {
    std::map<std::string, std::string> properties;
    std::istringstream lines(ReadSmallFile(udevData / ("b" + device)));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("E:", 0) != 0) continue;
        const size_t equals = line.find('=');
        // In "E:ID_MODEL=Card_Reader" the "=" is at position 10, so the 8 characters from position
        // 2 give the key "ID_MODEL".
        if (equals != std::string::npos)
            properties[line.substr(2, equals - 2)] = Trimmed(line.substr(equals + 1));
    }
    return properties;
}

// The first text that is not empty.
std::string FirstOf(std::initializer_list<std::string> texts) {
    for (const std::string& text : texts) {
        if (!text.empty()) return text;
    }
    return {};
}

}  // namespace

// The comparison is exact and case-sensitive; "exfat" and "fuseblk" do not count as FAT.
bool IsFatFileSystem(const std::string& fsType) {
    return fsType == "vfat" || fsType == "msdos" || fsType == "fuse.fusefat";
}

int VolumeSource::DriveType(const std::string& path) {
    std::string folder = path;
    // Mount points end in "/", so the path needs one too. This lets a mount point match itself and
    // keeps "/media/a/" from matching "/media/ab". The comparison is on text only; links in the
    // path are not followed.
    if (folder.empty() || folder.back() != '/') folder += '/';
    const Volume* best = nullptr;
    const std::vector<Volume> volumes = MountedVolumes();
    for (const Volume& volume : volumes) {
        if (folder.rfind(volume.mountPoint, 0) == 0 &&
            (!best || volume.mountPoint.size() > best->mountPoint.size())) {
            best = &volume;
        }
    }
    return best ? best->driveType : kDriveUnknown;
}

std::vector<Volume> SystemVolumes::MountedVolumes() {
    const BlockTree tree(roots_.sys);
    const std::vector<MountEntry> entries = ParseMountInfo(ReadSmallFile(roots_.mountInfo));

    // One entry per device: the first mount of the whole volume, else the first mount of any of its folders.
    std::vector<const MountEntry*> kept;
    std::map<std::pair<unsigned, unsigned>, size_t> byDevice;
    for (const MountEntry& entry : entries) {
        // The map holds positions in kept. A later mount of the whole volume replaces a folder
        // mount in place, so the volume keeps the position of its device's first mount.
        const auto [it, inserted] = byDevice.emplace(std::make_pair(entry.major, entry.minor), kept.size());
        if (inserted) {
            kept.push_back(&entry);
        } else if (kept[it->second]->root != "/" && entry.root == "/") {
            kept[it->second] = &entry;
        }
    }

    // A separate pass, because a volume listed before "/" may lie on a system disk as well.
    std::set<std::string> systemDisks;
    for (const MountEntry* entry : kept) {
        if (entry->mountPoint == "/")
            tree.AddWithLowerDisks(tree.WholeDisk(entry->major, entry->minor), systemDisks);
    }

    std::vector<Volume> volumes;
    for (const MountEntry* entry : kept) {
        Volume volume;
        // The mount point is not empty here: the parser splits on blanks and yields no empty
        // fields, so back() is valid.
        volume.mountPoint = entry->mountPoint.back() == '/' ? entry->mountPoint : entry->mountPoint + "/";
        volume.fsType = entry->fsType;
        volume.source = entry->source;
        volume.disk = tree.WholeDisk(entry->major, entry->minor);
        if (!volume.disk.empty()) {
            volume.diskNumber = tree.Number(volume.disk);
            volume.driveType = tree.Removable(volume.disk) ? kDriveRemovable : kDriveFixed;
        }
        // A FUSE mount without a disk is not treated as pseudo, so a card image mounted through
        // fusefat can still be listed as an ordinary volume.
        const bool fuse = entry->fsType.rfind("fuse", 0) == 0;
        const bool pseudo = volume.disk.empty() && !fuse;
        const bool boot = std::any_of(std::begin(kBootMountPoints), std::end(kBootMountPoints),
                                      [&](const char* point) { return entry->mountPoint == point; });
        volume.system = pseudo || boot || systemDisks.count(volume.disk) > 0;
        volumes.push_back(std::move(volume));
    }
    return volumes;
}

std::optional<SpaceInfo> SystemVolumes::Space(const std::string& path) {
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0) return std::nullopt;
    // Both block counts are in units of f_frsize, and widening them first keeps the product in 64
    // bits.
    return SpaceInfo{static_cast<uint64_t>(st.f_blocks) * st.f_frsize,
                     static_cast<uint64_t>(st.f_bfree) * st.f_frsize};
}

std::vector<DiskRow> SystemVolumes::DiskRows() {
    const BlockTree tree(roots_.sys);
    std::vector<DiskRow> rows;
    for (size_t index = 0; index < tree.Names().size(); ++index) {
        const std::string& name = tree.Names()[index];
        const fs::path folder = tree.Sys() / "block" / name;
        uint64_t sectors = 0;
        std::istringstream(ReadSmallFile(folder / "size")) >> sectors;
        // Devices without a size get no row but still use up their index, which keeps the
        // numbering equal to BlockTree::Number. An unreadable size also leaves 0 here.
        if (sectors == 0) continue;
        const auto udev = UdevProperties(roots_.udevData, Trimmed(ReadSmallFile(folder / "dev")));
        const auto property = [&](const char* key) {
            const auto it = udev.find(key);
            return it == udev.end() ? std::string() : it->second;
        };
        std::error_code ec;
        // Both paths are resolved so that the fallback for pnpDeviceId is relative to the real
        // sysfs root, as in "devices/pci0000:00/host/sdb".
        const fs::path device = fs::canonical(folder, ec);
        const fs::path sysReal = fs::canonical(tree.Sys(), ec);
        DiskRow row;
        row.mediaType = tree.Removable(name) ? "Removable Media" : "Fixed hard disk media";
        row.model = FirstOf({property("ID_MODEL"), Trimmed(ReadSmallFile(folder / "device" / "model"))});
        row.serialNumber =
            FirstOf({property("ID_SERIAL_SHORT"), Trimmed(ReadSmallFile(folder / "device" / "serial")),
                     Trimmed(ReadSmallFile(folder / "serial"))});
        row.index = std::to_string(index);
        // The sysfs size counts 512-byte units whatever the disk's own sector size: 15523840 gives
        // 7948206080 bytes.
        row.size = std::to_string(sectors * 512);
        row.pnpDeviceId = FirstOf({property("ID_PATH"), device.lexically_relative(sysReal).string()});
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace zv::volume
