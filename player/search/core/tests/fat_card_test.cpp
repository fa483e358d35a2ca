// A real FAT card: an image made by mkfs.vfat, filled by mcopy and mounted read-only through FUSE, found by
// the volume layer and searched end to end by its upper-case listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "player/search/core/search_record_file.h"
#include "player/search/core/tests/event_file_writer.h"
#include "player/search/core/tests/fat_image.h"
#include "player/search/core/tests/krd_container.h"
#include "player/search/core/tests/search_test_support.h"
#include "searchlib/tests/index_fixture.h"

namespace zv::search::test {
namespace {
namespace fs = std::filesystem;

// Puts one small recorder disk on an image for each test. Missing tools or a mount that is refused
// skip the test, while a failure to build the image fails it.
class FatCard : public ::testing::Test {
protected:
    // Everything is copied in before the mount, because the mounted card is read-only.
    void SetUp() override {
        if (const std::string why = FatImage::Unavailable(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(image.Create());

        // One hour on each of two days for the same device, which lets the search test check the
        // day set of the month.
        zvtest::IndexImage index;
        index.AddFile(1,
                      {{Seconds(2024, 3, 1, 8), Seconds(2024, 3, 1, 9), 0x01, 0, 0, 1000, 0, 0, "TRUCK7"}});
        index.AddFile(2,
                      {{Seconds(2024, 3, 2, 8), Seconds(2024, 3, 2, 9), 0x01, 0, 0, 1000, 0, 0, "TRUCK7"}});
        zvtest::WriteBytes(dir / "index00.bin", index.Bytes());
        zvtest::WriteBytes(dir / "index01.bin", index.Bytes());
        // One log record of 37 bytes: a leading byte, the time in bytes 1 to 4 with the low byte
        // first, then the text from byte 5. The text is copied without a terminator and relies on
        // the zeros the string was filled with.
        std::string log(37, '\0');
        log[0] = 0x11;
        const uint32_t time = Seconds(2024, 3, 1, 7);
        for (int i = 0; i < 4; ++i) log[1 + i] = static_cast<char>((time >> (8 * i)) & 0xFF);
        std::memcpy(&log[5], "power on", 8);
        std::ofstream(dir / "log.bin", std::ios::binary) << log;
        // The recorder's event file and the recording file its events name.
        EventFile events;
        // The entry gives input 2 while the container below says channel 4, so the channel found
        // later shows which of the two was used.
        events.blocks = {{0, {{0, {{3, 2, 0, Seconds(2024, 3, 1, 8, 10), Seconds(2024, 3, 1, 8, 10, 30)}}}}}};
        events.Write(dir / "RecordEvent.bin");
        std::ofstream(dir / "yom00000.krd", std::ios::binary) << Container(4, Seconds(2024, 3, 1, 8));
        for (const char* name : {"index00.bin", "index01.bin", "log.bin", "RecordEvent.bin", "yom00000.krd"})
            ASSERT_TRUE(image.Copy(dir / name, name));
        ASSERT_TRUE(image.MakeFolder("ZIVAZAD"));
        if (!image.Mount()) GTEST_SKIP() << "fusefat could not mount the image here";
        mountPoint = image.MountPoint();
    }

    zvtest::TempDir dir;
    // Takes its folder from dir, which must therefore stay declared before it; members are built
    // in that order and destroyed in reverse, so the folder also outlives the image.
    FatImage image{dir.path()};
    std::string mountPoint;
};

// Goes the whole way from the mount table through the volume layer to the index and the log.
TEST_F(FatCard, IsFoundAndSearchedByItsUpperCaseNames) {
    std::vector<std::string> listing;
    for (const auto& entry : fs::directory_iterator(mountPoint)) listing.push_back(entry.path().filename());
    // A directory is listed in no fixed order. "RecordEvent.bin" keeps its mixed case because it
    // is too long for an 8.3 name, while the others come back in upper case.
    std::sort(listing.begin(), listing.end());
    EXPECT_EQ(listing, (std::vector<std::string>{"INDEX00.BIN", "INDEX01.BIN", "LOG.BIN", "RecordEvent.bin",
                                                 "YOM00000.KRD", "ZIVAZAD"}));

    // A mount table of the test's own, so the machine's other disks cannot appear as disk 0. The
    // proc line is one the layer has to pass over.
    std::ofstream(dir / "mountinfo") << "1 0 0:20 / /proc rw - proc proc rw\n"
                                        "2 0 0:61 / "
                                     << mountPoint << " ro,nosuid - fuse.fusefat fusefat ro,user_id=0\n";
    zv::volume::SystemVolumes layer({dir / "mountinfo", "/sys", "/run/udev/data"});
    CSearchRecordFile search(&layer);
    SetRecordChannelMask(0xFFFF);
    std::vector<std::string> keys;
    ASSERT_TRUE(search.SearchRecordFile(keys, 31, 0, 0));
    EXPECT_EQ(keys, std::vector<std::string>{"TRUCK7"});
    EXPECT_EQ(search.GetCurDiskId(), 0);  // a FUSE volume has no block device
    EXPECT_EQ(search.GetRootPathByIndex(0), StringToWString(mountPoint));
    DeviceRecordEntry entry;
    ASSERT_TRUE(search.GetDeviceRecordEntry("TRUCK7", entry));
    EXPECT_EQ(entry.mapYear.at(2024).at(3).setDay, (std::set<uint16_t>{1, 2}));
    int total = 0, free = 0, type = -1;
    search.GetDiskSpaceInfo(total, free, type);
    EXPECT_GT(free, 0);
    EXPECT_EQ(type, zv::volume::kDriveUnknown);

    // Clears the disk chosen by the record search, so the log search has to work without it.
    search.SetCurDiskId(-1);
    search.SearchDeviceLogOnDisk(0, 0);
    ASSERT_TRUE(search.GetDeviceRecordEntry(kDeviceLogKey, entry));
    // The log record is filed like a recording, under its day and channel 1, and its text sits at
    // byte 20 of the record instead of byte 5 as in the file.
    const RecFileInfo& first = entry.mapYear.at(2024).at(3).mapDay.at(1).at(1).lstRecFile.front();
    EXPECT_STREQ(reinterpret_cast<const char*>(&first) + 20, "power on");
}

// The event search needs the list that SearchDiskKrdEventFile leaves in the same object, so the
// order of the two calls matters.
TEST_F(FatCard, EventsAreReadAndCutOutOfTheIndexsRecordings) {
    std::ofstream(dir / "mountinfo") << "2 0 0:61 / " << mountPoint
                                     << " ro,nosuid - fuse.fusefat fusefat ro\n";
    zv::volume::SystemVolumes layer({dir / "mountinfo", "/sys", "/run/udev/data"});
    CSearchRecordFile search(&layer);
    SetRecordChannelMask(0xFFFF);
    SetEventWindowSeconds(10, 10);
    search.SearchDiskKrdEventFile(0, 0);
    ASSERT_EQ(search.GetKrdEventList().size(), 1u);
    const KrdEventRecord& event = search.GetKrdEventList().front();
    EXPECT_EQ(event.nChannel, 4);  // from the container, found by its upper-case name
    // The path is built with the lower-case name, although the listing shows YOM00000.KRD.
    EXPECT_EQ(event.strRecordingPath, StringToWString(mountPoint + "/yom00000.krd"));

    std::vector<std::string> keys;
    // Passes false after a disk search, where the tests on a plain folder pass true.
    ASSERT_TRUE(search.SearchEventRecordFile(keys, false, 0, 0));
    EXPECT_EQ(keys, std::vector<std::string>{"TRUCK7"});
    DeviceRecordEntry entry;
    ASSERT_TRUE(search.GetDeviceRecordEntry("TRUCK7", entry));
    const ChannelRecordList& clips = entry.mapYear.at(2024).at(3).mapDay.at(1).begin()->second;
    EXPECT_TRUE(clips.bEventList);
    ASSERT_EQ(clips.lstRecFile.size(), 1u);
    EXPECT_EQ(clips.lstRecFile.front().type, 3);
    // 08:10:00 less 10 seconds and 08:10:30 plus 10. The recording runs from 08:00 to 09:00, so
    // neither side is cut.
    EXPECT_EQ(+clips.lstRecFile.front().start_time, Seconds(2024, 3, 1, 8, 9, 50));
    EXPECT_EQ(+clips.lstRecFile.front().endtime, Seconds(2024, 3, 1, 8, 10, 40));
}

}  // namespace
}  // namespace zv::search::test
