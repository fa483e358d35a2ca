/*
 * Gives CSearchRecordFile a made-up list of mounted volumes, backed by real temporary folders, and
 * checks which of them become recorder roots. GetDriveReMovabel does the scan: it groups the
 * usable volumes by disk number, chooses a disk if none is current, keeps that disk's volumes with
 * a recorder layout as roots and sums their space. While a disk is current, later calls work from
 * the map already held; SetCurDiskId(-1) brings a new look at the volumes. The global
 * g_bDriveScanBusy lets one scan run at a time.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "player/search/core/search_record_file.h"
#include "player/search/core/tests/search_test_support.h"

namespace zv::search::test {
namespace {
namespace fs = std::filesystem;

class DiskDiscovery : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::temp_directory_path() / ("zv_discovery_" + std::to_string(::getpid()));
        // Also cleared before the test, in case a run that broke off left a folder under the same
        // process id.
        fs::remove_all(base);
    }
    void TearDown() override { fs::remove_all(base); }

    // A mount point holding the entries; a name ending in "/" is a folder.
    std::string Card(const std::string& name, std::initializer_list<const char*> entries) {
        const fs::path folder = base / name;
        fs::create_directories(folder);
        for (std::string entry : entries) {
            if (entry.back() == '/') {
                fs::create_directories(folder / entry);
            } else {
                std::ofstream(folder / entry) << "x";
            }
        }
        return folder.string() + "/";
    }
    // Widens byte by byte, which is right only for ASCII paths such as the ones made here.
    static std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }
    // Total GiB, free MiB and drive type.
    static std::array<int, 3> SpaceOf(const CSearchRecordFile& search) {
        int total = 0, free = 0, type = 0;
        search.GetDiskSpaceInfo(total, free, type);
        return {total, free, type};
    }
    // Card returns its path with a closing slash, as a mount point, but the search reports roots
    // without one.
    static std::wstring WithoutSlash(const std::string& text) {
        return Wide(text.substr(0, text.size() - 1));
    }

    fs::path base;
    FakeVolumes volumes;
};

TEST_F(DiskDiscovery, RootsOfTheSmallestFatDiskByTheirLayout) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> entries;
        // 0 stands for the index layout, which needs both INDEX files and ZIVAZAD, the latter as
        // file or folder. 1 stands for a file with the ending .rpo in either case of letters.
        int kind;  // -1: no root
    } const cases[] = {
        {"index layout", {"INDEX00.bin", "INDEX01.bin", "ZIVAZAD/"}, 0},
        {"index layout upper case on FAT", {"INDEX00.BIN", "INDEX01.BIN", "ZIVAZAD"}, 0},
        {"no ZIVAZAD and no rpo", {"INDEX00.bin", "INDEX01.bin"}, -1},
        {"rpo file in capitals", {"FC00001.RPO"}, 1},
        {"only a folder named rpo", {"x.rpo/"}, -1},
        {"rpo only inside the name", {"x.rpo.txt"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one mount point, so the files of the case before must go or they would
        // add to its layout.
        fs::remove_all(base);
        volumes.volumes.clear();
        const std::string card = Card("card", c.entries);
        volumes.Add(card, 1);
        CSearchRecordFile search(&volumes);
        // True even for the cases without a root: the answer says that a disk was found, not that
        // it holds recordings.
        EXPECT_TRUE(search.GetDriveReMovabel());
        EXPECT_EQ(search.GetCurDiskId(), 1);
        EXPECT_EQ(search.IsRecorderRootDisk(Wide(card)), c.kind >= 0);
        if (c.kind < 0) {
            EXPECT_EQ(search.GetRootPathByIndex(0), L"");
            continue;
        }
        EXPECT_EQ(search.GetRootPathByIndex(0), WithoutSlash(card));
        EXPECT_EQ(search.GetRootPathByIndex(1), L"");
        // An index outside the list, negative or too large, gives an empty string.
        EXPECT_EQ(search.GetRootPathByIndex(-1), L"");
        EXPECT_EQ(search.bExistsRpoFile(Wide(card)), c.kind == 1);
    }
}

TEST_F(DiskDiscovery, OnlyNonSystemFatVolumesOfTheSmallestDiskAreExamined) {
    const std::string system = Card("efi", {"INDEX00.bin", "INDEX01.bin", "ZIVAZAD"});
    const std::string exfat = Card("exfat", {"FC00001.RPO"});
    const std::string ntfs = Card("ntfs", {"FC00001.RPO"});
    const std::string disk2a = Card("d2a", {"FC00001.RPO"});
    const std::string disk2b = Card("d2b", {"FC00001.RPO"});
    const std::string disk1 = Card("d1", {"FC00002.rpo"});
    // Disk 0 has the smallest number, but its three volumes are refused: one as system volume, two
    // for their file system. So disk 1 is chosen, although it was added last.
    volumes.Add(system, 0, "vfat", true);
    volumes.Add(exfat, 0, "exfat");
    volumes.Add(ntfs, 0, "ntfs3");
    volumes.Add(disk2a, 2, "msdos");
    volumes.Add(disk2b, 2);
    volumes.Add(disk1, 1, "fuse.fusefat");
    CSearchRecordFile search(&volumes);
    DiskVolumeMap map;
    // Before the first scan there is no map, and the null result says so; afterwards the function
    // returns the address of the map it was given.
    EXPECT_EQ(search.GetDiskVolumeMap(map), nullptr);
    ASSERT_TRUE(search.GetDriveReMovabel());
    ASSERT_EQ(search.GetDiskVolumeMap(map), &map);
    EXPECT_EQ(map, (DiskVolumeMap{{1, {Wide(disk1)}}, {2, {Wide(disk2a), Wide(disk2b)}}}));
    EXPECT_EQ(search.GetCurDiskId(), 1);
    EXPECT_EQ(search.GetRootPathByIndex(0), WithoutSlash(disk1));
    EXPECT_EQ(search.GetRootPathByIndex(1), L"");

    // The page picks disk 2: both its volumes become roots, without a new look at the volumes.
    volumes.volumes.clear();
    // The list of volumes was emptied just before, so roots found now can only come from the map
    // kept since the first scan.
    search.SetCurDiskId(2);
    ASSERT_TRUE(search.GetDriveReMovabel());
    EXPECT_EQ(search.GetRootPathByIndex(0), WithoutSlash(disk2a));
    EXPECT_EQ(search.GetRootPathByIndex(1), WithoutSlash(disk2b));
    // A folder that is no root still answers true while the list holds roots.
    EXPECT_TRUE(search.AddRecorderRoot(Wide(Card("empty", {}))));
    EXPECT_EQ(search.GetRootPathByIndex(2), L"");
}

TEST_F(DiskDiscovery, ChosenDiskGoneKeepsTheStateAndNewDisksNeedAFullScan) {
    const std::string card = Card("card", {"FC00001.RPO"});
    volumes.Add(card, 3);
    // Total and free space in bytes: 7 << 30 is reported as 7 GiB and 2048 << 20 as 2048 MiB.
    volumes.space[card] = {7ull << 30, 2048ull << 20};
    CSearchRecordFile search(&volumes);
    ASSERT_TRUE(search.GetDriveReMovabel());
    EXPECT_EQ(SpaceOf(search), (std::array<int, 3>{7, 2048, zv::volume::kDriveRemovable}));

    // A disk plugged in later is not seen while a disk is current.
    const std::string later = Card("later", {"FC00009.RPO"});
    // Disk 1 would win a full scan over disk 3, so the unchanged current disk below shows that no
    // such scan took place.
    volumes.Add(later, 1);
    ASSERT_TRUE(search.GetDriveReMovabel());
    EXPECT_EQ(search.GetCurDiskId(), 3);
    // -1 means no disk is current, which makes the next call read the volumes again and choose the
    // smallest number.
    search.SetCurDiskId(-1);
    ASSERT_TRUE(search.GetDriveReMovabel());
    EXPECT_EQ(search.GetCurDiskId(), 1);
    EXPECT_EQ(search.GetRootPathByIndex(0), WithoutSlash(later));
    EXPECT_EQ(SpaceOf(search), (std::array<int, 3>{0, 0, zv::volume::kDriveRemovable}));  // no space known

    volumes.space[later] = {2ull << 30, 10ull << 20};
    // Sums the space of the present roots again without a scan, so the state checked after the
    // failure below differs from zero.
    search.SumDiskSpace();
    // Disk 9 is not in the map. The call fails, but roots and sums stay as they were and the busy
    // flag is free again.
    search.SetCurDiskId(9);
    EXPECT_FALSE(search.GetDriveReMovabel());
    EXPECT_EQ(search.GetRootPathByIndex(0), WithoutSlash(later));
    EXPECT_EQ(SpaceOf(search), (std::array<int, 3>{2, 10, zv::volume::kDriveRemovable}));
    EXPECT_FALSE(g_bDriveScanBusy.load());
}

TEST_F(DiskDiscovery, SpaceSumsTheRootsOnlyInWholeGibAndMib) {
    const std::string a = Card("a", {"FC00001.RPO"});
    const std::string b = Card("b", {"INDEX00.bin", "INDEX01.bin", "ZIVAZAD"});
    const std::string notRoot = Card("c", {});
    for (const std::string& card : {a, b, notRoot}) volumes.Add(card, 1);
    // Index 1 is card b, the last of the two roots, so its type is the one reported, not the type
    // of card a.
    volumes.volumes[1].driveType = zv::volume::kDriveFixed;
    volumes.space[a] = {(3ull << 30) + (1ull << 29), (100ull << 20) + 1000};
    volumes.space[b] = {5ull << 30, 50ull << 20};
    volumes.space[notRoot] = {100ull << 30, 100ull << 20};
    CSearchRecordFile search(&volumes);
    ASSERT_TRUE(search.GetDriveReMovabel());
    // Total 3.5 + 5 GiB gives 8 and free 100 MiB + 1000 bytes + 50 MiB gives 150; the fractions
    // are dropped. The 100 GiB of card c do not count, as it is no root.
    EXPECT_EQ(SpaceOf(search),
              (std::array<int, 3>{8, 150, zv::volume::kDriveFixed}));  // type of the last root
}

TEST_F(DiskDiscovery, ASecondScanIsRefusedAtOnceAndEveryWayOutFreesTheFlag) {
    CSearchRecordFile search(&volumes);
    g_bDriveScanBusy = true;
    EXPECT_FALSE(search.GetDriveReMovabel());
    EXPECT_TRUE(g_bDriveScanBusy.load());  // the refused scan leaves the running one's flag alone
    // Must be cleared before the next part, or the scan there would be refused and never reach the
    // call that throws.
    g_bDriveScanBusy = false;

    struct Throwing : FakeVolumes {
        std::vector<zv::volume::Volume> MountedVolumes() override { throw std::runtime_error("gone"); }
    } throwing;
    CSearchRecordFile failing(&throwing);
    // The flag has to be given back while the exception passes through the scan; otherwise one
    // failing volume list would block later scans in the whole process.
    EXPECT_THROW(failing.GetDriveReMovabel(), std::runtime_error);
    EXPECT_FALSE(g_bDriveScanBusy.load());
}

}  // namespace
}  // namespace zv::search::test
