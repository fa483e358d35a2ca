/*
 * Checks the mount table parser on literal text, the volume and disk lists on a fabricated sysfs
 * tree, and the same lists on the running machine. The fixture tests add disks, write a mount
 * table through Volumes and compare the results with fixed values, so disk numbers there follow
 * from the sorted names of the added disks. The last test has no fixed values; it takes its
 * expectations from findmnt and lsblk and is skipped when either is absent.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "platform/volume/mount_table.h"
#include "platform/volume/tests/volume_fixture.h"
#include "platform/volume/volume_source.h"

namespace zv::volume {
namespace {
namespace fs = std::filesystem;
using test::FixtureTree;

// The first line has two optional fields before the "-" and the last has none, so the separator is
// found at index 8 and at index 6. "garbage line" has too few fields, and "8:x" fails as a device
// number. In the last mount point, "\134" is 64 + 24 + 4 = 92, a backslash, and "\011" is 9, a
// tab.
TEST(MountTable, ReadsFieldsUndoesEscapesAndSkipsBrokenLines) {
    const auto entries = ParseMountInfo(
        "36 35 8:1 / /media/u/CARD\\040A rw,nosuid shared:7 master:1 - vfat /dev/sdb1 rw\n"
        "garbage line\n"
        "37 35 8:x / /x rw - vfat /dev/sdb2 rw\n"
        "38 35 0:51 /sub /mnt/back\\134slash\\011tab rw - fuse.fusefat fusefat ro\n");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].major, 8u);
    EXPECT_EQ(entries[0].minor, 1u);
    EXPECT_EQ(entries[0].mountPoint, "/media/u/CARD A");
    EXPECT_EQ(entries[0].fsType, "vfat");
    EXPECT_EQ(entries[0].source, "/dev/sdb1");
    EXPECT_EQ(entries[1].root, "/sub");
    EXPECT_EQ(entries[1].mountPoint, "/mnt/back\\slash\ttab");
    // The text has 4 characters and the backslash is at 1, so the third digit would be at 4, just
    // past the end.
    EXPECT_EQ(UnescapeMountField("a\\04"), "a\\04");  // a cut escape stays as it is
}

TEST(SystemVolumesOnFixture, ListsEachVolumeOnceWithItsDiskAndMarksTheSystemVolumes) {
    FixtureTree tree;
    tree.AddDisk("vda", 254, 0, 1000, false);  // whole-disk root
    tree.AddDisk("nvme0n1", 259, 0, 2000, false, {{"nvme0n1p1", 1}});
    tree.AddDisk("sda", 8, 0, 3000, true, {{"sda1", 1}});
    tree.AddDisk("sdb", 8, 16, 4000, false, {{"sdb1", 17}, {"sdb2", 18}, {"sdb3", 19}});
    // A device of size 0 still counts for the numbering: loop0 is 0, nvme0n1 1, sda 2, sdb 3 and
    // vda 4.
    tree.AddDisk("loop0", 7, 0, 0, false);
    SystemVolumes volumes = tree.Volumes(
        "20 1 254:0 / / rw - ext4 /dev/vda rw\n"
        "21 20 0:20 / /proc rw - proc proc rw\n"
        "22 20 259:1 / /boot/efi rw - vfat /dev/nvme0n1p1 rw\n"
        "23 20 8:1 / /media/u/CARD\\040A rw - vfat /dev/sda1 rw\n"
        "24 20 8:1 / /srv/copy rw - vfat /dev/sda1 rw\n"
        "25 20 8:17 / /media/u/B rw - msdos /dev/sdb1 rw\n"
        "26 20 8:18 / /media/u/X rw - exfat /dev/sdb2 rw\n"
        "27 20 8:19 / /media/u/N rw - ntfs3 /dev/sdb3 rw\n"
        "28 20 0:50 / /run/user/0 rw - tmpfs tmpfs rw\n"
        "29 20 0:51 / /media/u/IMG ro - fuse.fusefat fusefat ro\n");

    // Ten mounts give nine volumes, because 8:1 is mounted twice and only its first mount is kept.
    // The volume on nvme0n1 is a system volume by its mount point alone, since "/" lies on vda.
    // The FUSE image has no disk either, yet unlike proc and tmpfs it is not marked as system.
    struct Expected {
        const char* mountPoint;
        const char* fsType;
        const char* disk;
        int diskNumber;
        int driveType;
        bool system;
    } const expected[] = {
        {"/", "ext4", "vda", 4, kDriveFixed, true},
        {"/proc/", "proc", "", 0, kDriveUnknown, true},
        {"/boot/efi/", "vfat", "nvme0n1", 1, kDriveFixed, true},
        {"/media/u/CARD A/", "vfat", "sda", 2, kDriveRemovable, false},
        {"/media/u/B/", "msdos", "sdb", 3, kDriveFixed, false},
        {"/media/u/X/", "exfat", "sdb", 3, kDriveFixed, false},
        {"/media/u/N/", "ntfs3", "sdb", 3, kDriveFixed, false},
        {"/run/user/0/", "tmpfs", "", 0, kDriveUnknown, true},
        {"/media/u/IMG/", "fuse.fusefat", "", 0, kDriveUnknown, false},
    };
    const std::vector<Volume> listed = volumes.MountedVolumes();
    // Stops the test on a mismatch, since the loop below uses the same index for both lists.
    ASSERT_EQ(listed.size(), std::size(expected));
    for (size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(expected[i].mountPoint);
        EXPECT_EQ(listed[i].mountPoint, expected[i].mountPoint);
        EXPECT_EQ(listed[i].fsType, expected[i].fsType);
        EXPECT_EQ(listed[i].disk, expected[i].disk);
        EXPECT_EQ(listed[i].diskNumber, expected[i].diskNumber);
        EXPECT_EQ(listed[i].driveType, expected[i].driveType);
        EXPECT_EQ(listed[i].system, expected[i].system);
    }
    EXPECT_EQ(volumes.DriveType("/media/u/CARD A/DCIM"), kDriveRemovable);
    // Without its final "/" the path must still match the mount point that has one.
    EXPECT_EQ(volumes.DriveType("/media/u/CARD A"), kDriveRemovable);
    EXPECT_EQ(volumes.DriveType("/home"), kDriveFixed);  // the root volume

    const struct {
        const char* type;
        bool fat;
    } types[] = {{"vfat", true},   {"msdos", true}, {"fuse.fusefat", true}, {"exfat", false},
                 {"ntfs3", false}, {"ntfs", false}, {"fuseblk", false},     {"VFAT", false}};
    for (const auto& t : types) EXPECT_EQ(IsFatFileSystem(t.type), t.fat) << t.type;
}

TEST(SystemVolumesOnFixture, EveryDiskUnderAnEncryptedOrLogicalRootIsTheSystemDisk) {
    FixtureTree tree;
    tree.AddDisk("dm-0", 253, 0, 1000, false);
    tree.AddDisk("sda", 8, 0, 3000, false, {{"sda1", 1}, {"sda2", 2}});
    tree.AddDisk("sdb", 8, 16, 3000, true, {{"sdb1", 17}});
    // Resolving the sda2 link leads to the whole disk sda, so the system disks become dm-0 and
    // sda, and sda1 is marked although it is not part of the root volume.
    tree.AddLower("dm-0", "sda", "sda2");
    SystemVolumes volumes = tree.Volumes(
        "20 1 253:0 / / rw - ext4 /dev/mapper/root rw\n"
        "21 20 8:1 / /media/u/OLD rw - vfat /dev/sda1 rw\n"
        "22 20 8:17 / /media/u/CARD rw - vfat /dev/sdb1 rw\n");
    const std::vector<Volume> listed = volumes.MountedVolumes();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_TRUE(listed[0].system);
    EXPECT_TRUE(listed[1].system);  // a FAT volume on the disk below "/"
    EXPECT_FALSE(listed[2].system);
    // The sorted names are dm-0, sda and sdb, which puts sdb at 2.
    EXPECT_EQ(listed[2].diskNumber, 2);
}

TEST(SystemVolumesOnFixture, DiskRowsGiveTheSixPropertiesAndEmptyTextsForWhatIsMissing) {
    FixtureTree tree;
    tree.AddDisk("loop0", 7, 0, 0, false);  // no size: no row, but it still counts for the numbers
    tree.AddDisk("sda", 8, 0, 15523840, true);
    tree.AddDisk("sdb", 8, 16, 1953525168, false);
    tree.AddDisk("vda", 254, 0, 2048, false);
    // Only sda has a udev file, named after its device number, so its texts come from there; the
    // "S:" line is no property and is ignored. For sdb the model and serial fall back to sysfs,
    // where the surrounding blanks must be trimmed, and vda has neither source.
    tree.Write(tree.Path("udev/b8:0"),
               "S:disk/by-id/usb-Card\nE:ID_MODEL=Card_Reader\nE:ID_SERIAL_SHORT=000000001234\n"
               "E:ID_PATH=pci-0000:00:14.0-usb-0:1:1.0-scsi-0:0:0:0\n");
    tree.Write(tree.Path("sys/block/sdb/device/model"), "WDC WD10EZEX-08W \n");
    tree.Write(tree.Path("sys/block/sdb/device/serial"), "   WD-WCC6Y1234567\n");
    // DiskRows does not read the mount table, so an empty one is enough.
    SystemVolumes volumes = tree.Volumes("");
    const std::vector<DiskRow> rows = volumes.DiskRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].mediaType, "Removable Media");
    EXPECT_EQ(rows[0].model, "Card_Reader");
    EXPECT_EQ(rows[0].serialNumber, "000000001234");
    EXPECT_EQ(rows[0].index, "1");
    EXPECT_EQ(rows[0].size, "7948206080");
    EXPECT_EQ(rows[0].pnpDeviceId, "pci-0000:00:14.0-usb-0:1:1.0-scsi-0:0:0:0");
    EXPECT_EQ(rows[1].mediaType, "Fixed hard disk media");
    EXPECT_EQ(rows[1].model, "WDC WD10EZEX-08W");
    EXPECT_EQ(rows[1].serialNumber, "WD-WCC6Y1234567");
    EXPECT_EQ(rows[1].index, "2");
    // Without ID_PATH the row gives the resolved device folder relative to the sysfs root.
    EXPECT_EQ(rows[1].pnpDeviceId, "devices/pci0000:00/host/sdb");
    EXPECT_EQ(rows[2].model, "");
    EXPECT_EQ(rows[2].serialNumber, "");
    EXPECT_EQ(rows[2].index, "3");
    EXPECT_EQ(rows[2].size, "1048576");
}

// Output of a util-linux program; raw output writes unsafe characters as "\xHH".
std::vector<std::vector<std::string>> RawRows(const std::string& command) {
    std::vector<std::vector<std::string>> rows;
    // The deleter closes the pipe on every return, and it is not called for a null pointer.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return rows;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.append(buffer, n);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream words(line);
        // Splitting comes before unescaping, so a blank written as "\x20" stays inside its column.
        // Two blanks in a row give an empty word, which keeps the later columns in place; an empty
        // last column is dropped, so rows can be shorter than the list of requested columns.
        for (std::string word; std::getline(words, word, ' ');) {
            std::string plain;
            for (size_t i = 0; i < word.size(); ++i) {
                // "CARD\x20A" becomes "CARD A": the two digits after "\x" are read as hexadecimal,
                // and i skips the rest of the escape.
                if (word.compare(i, 2, "\\x") == 0 && i + 3 < word.size()) {
                    plain += static_cast<char>(std::stoi(word.substr(i + 2, 2), nullptr, 16));
                    i += 3;
                } else {
                    plain += word[i];
                }
            }
            fields.push_back(plain);
        }
        rows.push_back(fields);
    }
    return rows;
}

TEST(SystemVolumesOnThisMachine, AgreesWithUtilLinux) {
    if (::system("command -v findmnt >/dev/null && command -v lsblk >/dev/null") != 0) {
        GTEST_SKIP() << "findmnt and lsblk (util-linux) are needed";
    }
    SystemVolumes volumes;
    std::set<std::pair<std::string, std::string>> mounted;
    for (const auto& row : RawRows("findmnt -rn -o TARGET,FSTYPE")) {
        if (row.size() == 2) mounted.emplace(row[0], row[1]);
    }
    // Checks one direction only: each listed volume must be known to findmnt. The reverse need not
    // hold, because mounts of the same device are folded into one volume.
    const std::vector<Volume> listed = volumes.MountedVolumes();
    ASSERT_FALSE(listed.empty());
    for (const Volume& volume : listed) {
        // findmnt prints targets without a final "/", so it is removed here, except for "/"
        // itself.
        std::string target = volume.mountPoint.size() > 1
                                 ? volume.mountPoint.substr(0, volume.mountPoint.size() - 1)
                                 : volume.mountPoint;
        EXPECT_TRUE(mounted.count({target, volume.fsType})) << target << " " << volume.fsType;
    }
    const auto root =
        std::find_if(listed.begin(), listed.end(), [](const Volume& v) { return v.mountPoint == "/"; });
    // Must come before the iterator is used below.
    ASSERT_NE(root, listed.end());
    EXPECT_TRUE(root->system);

    // Sorted in the same way as the list behind DiskRows, so that a row's index can be turned back
    // into a device name.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("/sys/block"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::map<std::string, std::vector<std::string>> disks;  // name -> size, model, serial
    for (const auto& row : RawRows("lsblk -b -d -rn -o NAME,SIZE,MODEL,SERIAL")) {
        if (!row.empty()) disks[row[0]] = std::vector<std::string>(row.begin() + 1, row.end());
    }
    // Counts the devices with a size other than 0, the only ones that get a row.
    size_t sized = 0;
    for (const auto& [name, fields] : disks) sized += !fields.empty() && fields[0] != "0";
    const std::vector<DiskRow> rows = volumes.DiskRows();
    EXPECT_EQ(rows.size(), sized);
    for (const DiskRow& row : rows) {
        const std::string& name = names.at(std::stoul(row.index));
        SCOPED_TRACE(name);
        // Comes before disks[name], which would otherwise insert an empty entry for an unknown
        // name.
        ASSERT_TRUE(disks.count(name));
        const std::vector<std::string>& fields = disks[name];
        EXPECT_EQ(row.size, fields.at(0));
        // Model and serial are compared only where lsblk reports them; the row may then hold a
        // text or be empty.
        if (fields.size() > 1 && !fields[1].empty()) {
            EXPECT_EQ(row.model, fields[1]);
        }
        if (fields.size() > 2 && !fields[2].empty()) {
            EXPECT_EQ(row.serialNumber, fields[2]);
        }
    }
}

}  // namespace
}  // namespace zv::volume
