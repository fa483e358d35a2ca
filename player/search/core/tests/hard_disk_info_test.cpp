/*
 * Turns rows of the system's disk listing into HardDiskInfo entries and checks the result, first
 * row by row, then for the whole map that WmiGetHardDiskInfo fills. The first two tests use
 * handmade rows, given directly or through FakeVolumes. The last builds two fixture disks and a
 * mount table, and checks that the disk number the search finds for the mounted FAT volume is also
 * the key of that disk in the map.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/volume/tests/volume_fixture.h"
#include "player/base/core/language_text.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/search/core/hard_disk_info.h"
#include "player/search/core/search_record_file.h"
#include "player/search/core/tests/search_test_support.h"

namespace zv::search::test {
namespace {

// The arguments are not in the order of the row's fields: index comes first here but is stored
// fourth, and pnp, given before size, is stored after it.
zv::volume::DiskRow Row(const char* index, const char* model, const char* serial, const char* pnp = "",
                        const char* size = "0") {
    return {"Fixed hard disk media", model, serial, index, size, pnp};
}

TEST(HardDiskList, BuildsEachDiskFromItsRow) {
    // Set before a row is built, since strTypeText is compared with what GetLangString gives for
    // the key.
    zv::SetLanguageIndex(2);
    struct Case {
        const char* name;
        zv::volume::DiskRow row;
        const wchar_t* model;
        const wchar_t* serial;
        // The model followed by the serial as kept: "TOSHIBA MQ01" and " 123" give "TOSHIBA MQ01
        // 123". With the three-letter model "ABC" it is the row's pnp text instead.
        const wchar_t* diskId;
        const wchar_t* typeKey;
    } const cases[] = {
        {"ST and digits", Row("0", "ST1000DM003-1CH1", "Z1D5ABCD"), L"ST1000DM003-1CH1", L"Z1D5ABCD",
         L"ST1000DM003-1CH1Z1D5ABCD", L"HardDiskType_ST"},
        {"WD before ST", Row("0", "WDC WD10 ST", "WD-1234"), L"WDC WD10 ST", L"WD-1234",
         L"WDC WD10 STWD-1234", L"HardDiskType_WD"},
        {"leading blanks stay", Row("0", "SAMSUNG SSD", "   S3Z9NB0K"), L"SAMSUNG SSD", L"   S3Z9NB0K",
         L"SAMSUNG SSD   S3Z9NB0K", L"HardDiskType_SAMSUNG"},
        {"two words keep the blank and the second", Row("0", "TOSHIBA MQ01", "ABC 123"), L"TOSHIBA MQ01",
         L" 123", L"TOSHIBA MQ01 123", L"HardDiskType_TOSHIBA"},
        {"three-letter model gives the device id", Row("0", "ABC", "SERIAL1", "USBSTOR\\DISK"), L"ABC",
         L"SERIAL1", L"USBSTOR\\DISK", L"HardDiskType_StandardDiskDrive"},
        {"short texts are left empty", Row("0", "AB", "12", "PC"), L"", L"", L"",
         L"HardDiskType_StandardDiskDrive"},
        {"nothing known", Row("0", "", ""), L"", L"", L"", L"HardDiskType_StandardDiskDrive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HardDiskInfo disk = HardDiskInfoFromRow(c.row, 0);
        EXPECT_EQ(disk.strModel, c.model);
        EXPECT_EQ(disk.strSerial, c.serial);
        EXPECT_EQ(disk.strDiskId, c.diskId);
        EXPECT_EQ(disk.strTypeText, GetLangString(c.typeKey));
        EXPECT_NE(disk.strTypeText, c.typeKey);  // the language file has the text
        EXPECT_EQ(disk.strMediaType, L"Fixed hard disk media");
    }
    // Size is given in bytes and shown in units of 1024^3: 1000000000000 / 1073741824 is about
    // 931.32.
    const HardDiskInfo big = HardDiskInfoFromRow(Row("4", "", "", "", "1000000000000"), 4);
    EXPECT_NEAR(big.dSizeGB, 931.32, 0.01);
    EXPECT_EQ(big.nIndex, 4);
    EXPECT_EQ(big.bCurrent, 1);
    // An empty index text counts as disk 0, whatever current disk is passed.
    EXPECT_EQ(HardDiskInfoFromRow(Row("", "", ""), 3).nIndex, 0);
}

TEST(HardDiskList, FirstRowOfAnIndexWinsAndTheCountGrowsByEveryRow) {
    FakeVolumes disks;
    disks.rows = {Row("1", "FIRST", ""), Row("1", "SECOND", ""), Row("2", "THIRD", "")};
    std::map<int, HardDiskInfo> map;
    // Entry 2 is there before the call, so the row "THIRD" must not replace it.
    map[2].strModel = L"KEPT";
    int count = 5;
    WmiGetHardDiskInfo(map, count, 1, &disks);
    // 5 before the call plus 3 rows is 8, although the map ends with only 2 disks.
    EXPECT_EQ(count, 8);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map[1].strModel, L"FIRST");
    EXPECT_EQ(map[1].bCurrent, 1);
    EXPECT_EQ(map[2].strModel, L"KEPT");

    // 70 rows with different indexes, 0 to 69, show that the count stops at 64.
    disks.rows.assign(70, Row("0", "", ""));
    for (int i = 0; i < 70; ++i) disks.rows[i].index = std::to_string(i);
    count = 0;
    map.clear();
    WmiGetHardDiskInfo(map, count, -1, &disks);
    EXPECT_EQ(count, 64);
}

TEST(HardDiskList, AFatVolumesDiskNumberIsItsDisksIndex) {
    zv::volume::test::FixtureTree tree;
    tree.AddDisk("sda", 8, 0, 4096, false, {{"sda1", 1}});
    tree.AddDisk("sdc", 8, 32, 8192, true, {{"sdc1", 33}});
    std::filesystem::create_directories(tree.Path("mnt"));
    std::ofstream(tree.Path("mnt/FC00001.RPO")) << "x";
    // The second line's 8:33 matches sdc's major 8 and sdc1's minor 33, which ties the vfat mount
    // to the removable disk.
    zv::volume::SystemVolumes layer = tree.Volumes("20 1 8:1 / / rw - ext4 /dev/sda1 rw\n21 20 8:33 / " +
                                                   tree.Path("mnt").string() + " rw - vfat /dev/sdc1 rw\n");
    CSearchRecordFile search(&layer);
    ASSERT_TRUE(search.GetDriveReMovabel());
    std::map<int, HardDiskInfo> disks;
    int count = 0;
    WmiGetHardDiskInfo(disks, count, search.GetCurDiskId(), &layer);
    ASSERT_EQ(count, 2);
    // Looked up with count, because the operator[] used below would insert a missing disk and hide
    // its absence.
    ASSERT_TRUE(disks.count(search.GetCurDiskId()));
    EXPECT_EQ(disks[search.GetCurDiskId()].bCurrent, 1);
    EXPECT_EQ(disks[search.GetCurDiskId()].strMediaType, L"Removable Media");
    VolumeDiskNumber number;
    ASSERT_TRUE(search.GetVolumeDiskNumber(StringToWString(tree.Path("mnt").string()), number));
    EXPECT_EQ(number.nDiskNumber, search.GetCurDiskId());
}

}  // namespace
}  // namespace zv::search::test
