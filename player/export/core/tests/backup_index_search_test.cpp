// The backup's search through the real index library: copies of recorder cards one and two folders below a
// local folder, and a real FAT card mounted through FUSE whose listing names every file in upper case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "player/export/core/backup_search.h"
#include "player/export/core/tests/analysis_card_fixture.h"
#include "player/export/core/tests/backup_test_support.h"
#include "player/search/core/tests/fat_image.h"

namespace zv::backup {
namespace {

namespace fs = std::filesystem;
using analysis::test::WriteCard;
using search::test::Seconds;
using test::Condition;
using test::Time;

struct Row {
    HardDiskInfo disk;
    BackupListRow row;
};

BackupSearch MakeSearch(std::vector<BackupSearchCondition> conditions, std::vector<Row>& rows,
                        volume::VolumeSource* volumes = nullptr) {
    SearchRange range;
    GetSearchConditionsRange(conditions, Time(2036, 1, 1), range.start, range.end, range.mask);
    return BackupSearch(
        std::move(conditions), range,
        [&rows](const HardDiskInfo& disk, const BackupListRow& row, int, int) {
            rows.push_back({disk, row});
        },
        volumes);
}

TEST(BackupIndexSearch, CardCopiesOneAndTwoFoldersDownAreFoundThroughTheirIndexes) {
    zvtest::TempDir dir;
    const fs::path base = dir.path();
    WriteCard(base / "copy", {{1, Seconds(2024, 3, 1, 8), Seconds(2024, 3, 1, 8, 10)},
                              {2, Seconds(2024, 3, 1, 8, 5), Seconds(2024, 3, 1, 9)}});
    WriteCard(base / "group" / "copy", {{3, Seconds(2024, 3, 2, 8), Seconds(2024, 3, 2, 8, 1)}}, true);
    std::vector<Row> rows;
    BackupSearch search =
        MakeSearch({Condition(L"", L"car", 0x7, Time(2024, 3, 1, 8, 6), Time(2024, 3, 2, 12))}, rows);
    search.SearchLocalDiskFolder(base.string());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].row.strCarNum, L"CAR");
    EXPECT_EQ(rows[0].row.strChannels, L"1,2");
    EXPECT_EQ(rows[0].row.strStartTime, L"2024-03-01 08:06:00");  // clipped to the window
    EXPECT_EQ(rows[0].row.strEndTime, L"2024-03-01 09:00:00");
    EXPECT_EQ(rows[1].row.strChannels, L"3");
    const FileItemMap& second = search.Results().at(0).at(L"CAR").at(3);
    ASSERT_EQ(second.size(), 1u);
    // The upper-case listing's recording, found ignoring case.
    EXPECT_EQ(second.begin()->second.strRecordPath,
              StringToWString((base / "group/copy/YOM00000.KRD").string()));
    EXPECT_TRUE(fs::exists(WStringToString(second.begin()->second.strRecordPath)));
}

// The machine's volumes as a mount table lists them, on a disk list that holds the card's disk: a FUSE
// volume has no block device, and so disk number 0.
class CardVolumes : public volume::SystemVolumes {
public:
    using SystemVolumes::SystemVolumes;
    std::vector<volume::DiskRow> DiskRows() override {
        return {{"Removable Media", "Card", "SERIAL77", "0", "16777216", ""}};
    }
};

TEST(BackupIndexSearch, AFatCardMountedThroughFuseIsSearchedOnItsDisk) {
    if (const std::string why = search::test::FatImage::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    zvtest::TempDir dir;
    search::test::FatImage image{dir.path()};
    ASSERT_TRUE(image.Create());
    const fs::path files = fs::path(dir.path()) / "files";
    WriteCard(files, {{1, Seconds(2024, 3, 1, 8), Seconds(2024, 3, 1, 8, 0, 59)},
                      {2, Seconds(2024, 3, 1, 9), Seconds(2024, 3, 1, 10, 2, 5)}});
    for (const char* name : {"index00.bin", "index01.bin", "yom00000.krd", "yom00001.krd"})
        ASSERT_TRUE(image.Copy((files / name).string(), name));
    ASSERT_TRUE(image.MakeFolder("ZIVAZAD"));
    if (!image.Mount()) GTEST_SKIP() << "fusefat could not mount the image here";
    const std::string mountPoint = image.MountPoint();
    std::ofstream(fs::path(dir.path()) / "mountinfo")
        << "1 0 0:20 / /proc rw - proc proc rw\n"
           "2 0 0:61 / "
        << mountPoint << " ro,nosuid - fuse.fusefat fusefat ro,user_id=0\n";
    CardVolumes volumes({dir / "mountinfo", "/sys", "/run/udev/data"});
    std::vector<Row> rows;
    BackupSearch search =
        MakeSearch({Condition(L"serial", L"", 0xFFFF, Time(2024, 3, 1), Time(2024, 3, 2))}, rows, &volumes);
    ASSERT_TRUE(search.SearchAllHarewareRecord());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].disk.strSerial, L"SERIAL77");
    EXPECT_EQ(rows[0].disk.strVolumeText, StringToWString(mountPoint + "/"));
    EXPECT_EQ(rows[0].row.strChannels, L"1,2");
    const std::wstring path = search.Results().at(0).at(L"CAR").at(2).begin()->second.strRecordPath;
    // FAT lookups ignore case: the name is found as asked.
    EXPECT_TRUE(EqualsNoCase(path, StringToWString(mountPoint + "/YOM00001.KRD")));
    EXPECT_TRUE(fs::exists(WStringToString(path)));
}

}  // namespace
}  // namespace zv::backup
