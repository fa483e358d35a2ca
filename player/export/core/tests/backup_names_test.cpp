/*
 * Checks where a backup's files go. Names are built from the target folder, the device and its
 * serial, the day, the channel and the time range; the folders above such a name are then made,
 * and a default target is chosen from the machine's volumes. The naming checks compare text alone,
 * while the folder checks work on real folders under the temporary directory and remove them at
 * the end.
 */
#include "player/export/core/backup_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "player/search/core/tests/search_test_support.h"

namespace zv::backup {
namespace {

namespace fs = std::filesystem;
using search::test::Seconds;

BackupFileItem Item(int channel, uint32_t start, uint32_t end) {
    BackupFileItem item;
    item.nChannel = channel;
    item.nStartTime = start;
    item.nEndTime = end;
    return item;
}

TEST(MakeBackupFileName, NamesTheDeviceDayChannelAndRangeAndKeepsEveryNameInsideTheFolder) {
    // The first item crosses midnight, which shows that the day folder follows its start and not
    // its end.
    const BackupFileItem first = Item(3, Seconds(2024, 5, 1, 23, 59, 50), Seconds(2024, 5, 2, 0, 0, 10));
    const BackupFileItem last = Item(3, Seconds(2024, 5, 2, 1), Seconds(2024, 5, 2, 1, 2, 3));
    struct Case {
        std::wstring serial, device;
        bool several;
        std::wstring expected;
    };
    // With several items the name ends at the last one's end, otherwise at the first one's own. A
    // slash becomes "_", so "../x" stays one folder name, ".._x", and ".." becomes "._", which
    // can't climb out of the target. A serial with a colon is left out whole.
    const Case cases[] = {
        {L"S1234", L"B123456", true,
         L"/bk/B123456S1234/2024-05-01/AV3/AV3_20240501235950_20240502010203.mp4"},
        {L"S1234", L"B123456", false,
         L"/bk/B123456S1234/2024-05-01/AV3/AV3_20240501235950_20240502000010.mp4"},
        {L"S1234", L"B654321", true, L"/bk/B654321/2024-05-01/AV3/AV3_20240501235950_20240502010203.mp4"},
        {L"", L"B123456", true, L"/bk/B123456/2024-05-01/AV3/AV3_20240501235950_20240502010203.mp4"},
        {L"S:1234", L"B123456", true, L"/bk/B123456/2024-05-01/AV3/AV3_20240501235950_20240502010203.mp4"},
        {L"S/12", L"B123456", true, L"/bk/B123456S_12/2024-05-01/AV3/AV3_20240501235950_20240502010203.mp4"},
        {L"", L"../x", true, L"/bk/.._x/2024-05-01/AV3/AV3_20240501235950_20240502010203.mp4"},
        {L"", L"..", true, L"/bk/._/2024-05-01/AV3/AV3_20240501235950_20240502010203.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToString(c.device + L" " + c.serial));
        EXPECT_EQ(MakeBackupFileName(L"/bk/", first, last, c.several, c.serial, c.device), c.expected);
    }
    // The target is given without its closing slash here and with one above; both must give a
    // single slash.
    EXPECT_EQ(MakeCombinedFileName(L"/bk", Seconds(2024, 5, 1, 8), Seconds(2024, 5, 1, 9), L"S1", L"B123456"),
              L"/bk/B123456S1/2024-05-01/AVALL/AVALL_20240501080000_20240501090000.mp4");
}

TEST(MakeOutputFolder, MakesMissingParentsAndFailsWhereAFileStandsInTheWay) {
    const fs::path base = fs::temp_directory_path() / "output-folder";
    // Clears what an interrupted run may have left; a folder that doesn't exist is no error.
    fs::remove_all(base);
    // The path names a file, and the folders up to its parent are what must exist afterwards.
    EXPECT_TRUE(MakeOutputFolder(StringToWString((base / "a/b/c/file.mp4").string())));
    EXPECT_TRUE(fs::is_directory(base / "a/b/c"));
    std::ofstream(base / "blocker") << "x";
    EXPECT_FALSE(MakeOutputFolder(StringToWString((base / "blocker/d/file.mp4").string())));
    fs::remove_all(base);
}

TEST(GetSuitableDownloadPath, TakesTheFirstFixedWritableDataVolumeWithRoomElseTheHomeFolder) {
    const fs::path base = fs::temp_directory_path() / "download-path";
    fs::remove_all(base);
    for (const char* name : {"system", "removable", "small", "unreadable", "data", "later", "home"})
        fs::create_directories(base / name);
    search::test::FakeVolumes volumes;
    const auto add = [&](const char* name, bool system, int type, uint64_t free) {
        const std::string point = (base / name).string() + "/";
        volumes.Add(point, 1, "ext4", system, type);
        // A free size of 0 enters no space for the volume, which is how the "unreadable" one is
        // set up.
        if (free) volumes.space[point] = {free * 2, free};
    };
    add("system", true, volume::kDriveFixed, 1u << 30);
    add("removable", false, volume::kDriveRemovable, 1u << 30);
    add("small", false, volume::kDriveFixed, 10240000);
    add("unreadable", false, volume::kDriveFixed, 0);
    // One byte above the "small" volume's 10240000, which is not enough: the free space must
    // exceed that number. The order counts too, since "later" has more room but comes after this
    // one.
    add("data", false, volume::kDriveFixed, 10240001);
    add("later", false, volume::kDriveFixed, 1u << 30);
    const std::wstring home = StringToWString((base / "home").string());
    EXPECT_EQ(GetSuitableDownloadPath(&volumes, home), StringToWString((base / "data/BackUpDir/").string()));

    // Drops "data" and "later", leaving the four volumes that each fail one condition, so the home
    // folder is used.
    volumes.volumes.erase(volumes.volumes.begin() + 4, volumes.volumes.end());
    EXPECT_EQ(GetSuitableDownloadPath(&volumes, home), home + L"/BackUpDir/");
    EXPECT_FALSE(fs::exists(base / "home/BackUpDir"));  // made with the first output
    fs::remove_all(base);
}

}  // namespace
}  // namespace zv::backup
