/*
 * Opens single recordings through CSearchRecordFile and checks what is filed for them, then checks
 * how recorder volumes are grouped by disk. The fixture writes a file into a temporary folder,
 * opens it by name and reads the result back from keys, entry and start. An opened file is filed
 * under the key "Unknow" in place of earlier results, while a file that fails to open leaves them
 * alone. The volume test needs no recording, as it lays out folders and describes them to the
 * search through FakeVolumes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/pxn/tests/grec_fixture.h"
#include "player/base/core/program_paths.h"
#include "player/search/core/search_record_file.h"
#include "player/search/core/tests/folder_tree.h"
#include "player/search/core/tests/krd_container.h"
#include "player/search/core/tests/search_test_support.h"
#include "searchlib/tests/index_fixture.h"

namespace zv::search::test {
namespace {

const uint32_t kStart = Seconds(2024, 4, 2, 8, 30);

// Falls back to the current directory when ZV_BUILD_DIR is not set, which gives "./bin".
std::string ProgramFolder() {
    const char* build = std::getenv("ZV_BUILD_DIR");
    return std::string(build ? build : ".") + "/bin";
}

// Writes a recording of 5.5 seconds with one 32-byte payload at its start; the times are in
// microseconds.
void WriteGrec(const std::string& path, uint64_t startUs) {
    grecfix::FileHeader header;
    header.startUs = startUs;
    header.endUs = startUs + 5'500'000;
    const std::vector<uint8_t> bytes = grecfix::Build(header, {{startUs, 0, std::vector<uint8_t>(32, 1)}});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class SingleFile : public ::testing::Test {
protected:
    // Has to run before a ".grec" file is opened, because the library that reads it is looked for
    // in the program folder.
    static void SetUpTestSuite() { zv::SetProgramFolder(StringToWString(ProgramFolder())); }

    // Clears keys but not entry or start, so after a failed call those two may still hold values
    // from an earlier one.
    bool Open(const std::string& name) {
        keys.clear();
        return search.SearchSingleRecordFile(keys, entry, start, StringToWString(dir / name),
                                             StringToWString(dir.path()), StringToWString(name));
    }
    // Expects one day with one channel and returns the first record there. Call it after a
    // successful Open, since an empty entry has no first year to follow.
    RecFileInfo Only() const {
        const auto& days = entry.mapYear.begin()->second.begin()->second.mapDay;
        EXPECT_EQ(days.size(), 1u);
        EXPECT_EQ(days.begin()->second.size(), 1u);
        return days.begin()->second.begin()->second.lstRecFile.front();
    }

    zvtest::TempDir dir;
    CSearchRecordFile search;
    std::vector<std::string> keys;
    DeviceRecordEntry entry;
    int start = 0;
};

TEST_F(SingleFile, AContainerOfAnyCaseIsTheOnlyResult) {
    PutFile(dir / "CLIP.KRD", Container(5, kStart));
    // An unrelated device is filed first, so that keys holding just "Unknow" shows that opening a
    // file drops earlier results. The third field of SYSTEMTIME is the day of the week, so this
    // date is 2024-01-01.
    search.AddRecordToMap(SYSTEMTIME{2024, 1, 0, 1}, "OTHER", Record("OTHER", 1, 1, 2), false);
    ASSERT_TRUE(Open("CLIP.KRD"));
    EXPECT_EQ(keys, std::vector<std::string>{"Unknow"});
    EXPECT_EQ(start, static_cast<int>(kStart));
    const RecFileInfo record = Only();
    EXPECT_EQ(record.chnno, 1);
    EXPECT_EQ(record.source_kind, 3);
    // The unary plus makes a temporary value, so EXPECT_EQ's reference parameters do not bind to
    // the record's field itself.
    EXPECT_EQ(+record.start_time, kStart);
    EXPECT_EQ(+record.endtime, kStart + 1);
    EXPECT_EQ(entry.mapYear.count(2024), 1u);
    EXPECT_EQ(search.GetRootPathByIndex(0), StringToWString(dir.path()));
    EXPECT_EQ(search.GetFirstRootKind(), 0);

    // A second file replaces the first.
    PutFile(dir / "next.krd", Container(2, kStart + 86400));
    // This start is one day later, so the single-day check in Only would fail if the first file's
    // record were still there.
    ASSERT_TRUE(Open("next.krd"));
    EXPECT_EQ(keys, std::vector<std::string>{"Unknow"});
    EXPECT_EQ(+Only().start_time, kStart + 86400);
}

// Covers a start time of 0, content that is no container, an extension that is not accepted and a
// missing file. Each must leave the device filed beforehand in place.
TEST_F(SingleFile, FilesThatGiveNoStartLeaveTheResults) {
    PutFile(dir / "zero.krd", Container(1, 0));
    PutFile(dir / "broken.krd", "no container");
    PutFile(dir / "clip.mp4", "x");
    search.AddRecordToMap(SYSTEMTIME{2024, 1, 0, 1}, "OTHER", Record("OTHER", 1, 1, 2), false);
    for (const char* name : {"zero.krd", "broken.krd", "clip.mp4", "missing.grec"}) {
        EXPECT_FALSE(Open(name)) << name;
        DeviceRecordEntry other;
        EXPECT_TRUE(search.GetDeviceRecordEntry("OTHER", other)) << name;
    }
}

// The start of 12.7 s after kStart is cut to 12, and the end of 12.7 + 5.5 = 18.2 s is cut to 18.
TEST_F(SingleFile, ARecordFileStartsAtItsWholeSecond) {
    WriteGrec(dir / "drive.GREC", static_cast<uint64_t>(kStart + 12) * 1'000'000 + 700'000);
    ASSERT_TRUE(Open("drive.GREC"));
    EXPECT_EQ(start, static_cast<int>(kStart + 12));
    EXPECT_EQ(+Only().endtime, kStart + 18);
}

TEST_F(SingleFile, ReplacingTheSingleRecordKeepsOtherDevices) {
    search.AddRecordToMap(SYSTEMTIME{2024, 1, 0, 1}, "OTHER", Record("OTHER", 1, 1, 2), false);
    search.AddRecordToMap(SYSTEMTIME{2024, 1, 0, 1}, "Unknow", Record("Unknow", 1, 1, 2), false);
    // The date passed in decides where the record is filed, not its start time of 50: it lands
    // under 2024-03-04, channel 2.
    search.SetSingleFileRecord(SYSTEMTIME{2024, 3, 0, 4}, Record("Unknow", 2, 50, 60));
    DeviceRecordEntry single, other;
    ASSERT_TRUE(search.GetDeviceRecordEntry("Unknow", single));
    EXPECT_TRUE(search.GetDeviceRecordEntry("OTHER", other));
    ASSERT_EQ(single.mapYear.size(), 1u);
    EXPECT_EQ(+single.mapYear.at(2024).at(3).mapDay.at(4).at(2).lstRecFile.front().start_time, 50u);
    // The January record had the same key, so its month must be gone.
    EXPECT_EQ(single.mapYear.at(2024).count(1), 0u);
}

TEST(RecorderDiskVolumes, ListsTheFatRecorderVolumesOfEachDisk) {
    zvtest::TempDir dir;
    // Creates the layout that marks a recorder volume, two index files and the ZIVAZAD folder, and
    // returns its path.
    const auto recorder = [&](const std::string& name) {
        PutFile(dir / (name + "/INDEX00.bin"));
        PutFile(dir / (name + "/INDEX01.bin"));
        std::filesystem::create_directories(dir / (name + "/ZIVAZAD"));
        return dir / name;
    };
    FakeVolumes volumes;
    volumes.Add(recorder("b1"), 1);
    volumes.Add(dir / "plain", 1);  // FAT without the layout
    volumes.Add(recorder("b2"), 1);
    volumes.Add(recorder("ext"), 2, "ext4");  // not FAT
    volumes.Add(recorder("sys"), 3, "vfat", true);
    volumes.Add(recorder("c1"), 4);
    volumes.Add(recorder("fuse"), 0, "fuse.fusefat");
    volumes.volumes.back().disk.clear();  // a card reader's FUSE mount: no block device
    CSearchRecordFile search(&volumes);
    // The entry for disk 9 is there beforehand to show that the call adds to the map and does not
    // clear it.
    DiskVolumeMap map{{9, {L"/kept/"}}};
    EXPECT_EQ(search.GetRecorderDiskVolumes(map), 1);
    // "plain" lacks the layout, "ext" is not FAT and "sys" is a system volume, so disks 2 and 3
    // get no entry. The FUSE mount is listed under disk 0 although its device name is empty.
    EXPECT_EQ(map, (DiskVolumeMap{{0, {StringToWString(dir / "fuse/")}},
                                  {1, {StringToWString(dir / "b1/"), StringToWString(dir / "b2/")}},
                                  {4, {StringToWString(dir / "c1/")}},
                                  {9, {L"/kept/"}}}));
    CSearchRecordFile empty;
    EXPECT_EQ(empty.GetFirstRootKind(), 0);
    EXPECT_EQ(empty.InitCurDiskId(-1), 0);
    EXPECT_EQ(empty.GetCurDiskId(), -1);
}

}  // namespace
}  // namespace zv::search::test
