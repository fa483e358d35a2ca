/*
 * Checks the parsers of upload and client-download names, and the folder searches that file
 * recordings by device. The name tests call static functions of CLocalFileSearch on plain strings.
 * The FolderSearch tests write real files into a temporary folder, run a CSearchRecordFile over it
 * and read the results back through Filed as "key:name" lines. The channel mask is shared state
 * outside the search object, so the fixture sets it before and after each test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "player/base/core/code_page_string.h"
#include "player/search/core/local_file_search.h"
#include "player/search/core/search_record_file.h"
#include "player/search/core/tests/folder_tree.h"
#include "player/search/core/tests/search_test_support.h"
#include "searchlib/tests/index_fixture.h"

namespace zv::search::test {
namespace {

TEST(LocalFileNames, UploadedNamesGiveChannelTimesAndAlarm) {
    struct Case {
        // Gives the date of the recording, since an upload's file name holds times of day only. An
        // impossible date such as 2023-02-30 makes the whole name fail.
        const char* folder;
        // Fields are split at underscores: channel, start, end, alarm code and a rest.
        // "ch03_101500_102000_A1C.krd" has four and is refused.
        const wchar_t* name;
        bool ok;
        int channel;
        // An end earlier than the start falls on the next day: 235800 to 000200 in folder
        // 2023-05-12 ends on 13 May at 00:02. A start of "1" is read as 01:00:00.
        uint32_t start, end;
        // Set by A1C and A1C3, but neither by A0C nor by A1 without the C.
        bool alarm;
    };
    // Refused rows stop at ok; their other fields are zero and are never compared.
    const Case cases[] = {
        {"2023-05-12", L"01_101500_102000_A1C3_x.krd", true, 1, Seconds(2023, 5, 12, 10, 15),
         Seconds(2023, 5, 12, 10, 20), true},
        {"2023-5-12", L"ch03_101500_102000_A0C_x.krd", true, 3, Seconds(2023, 5, 12, 10, 15),
         Seconds(2023, 5, 12, 10, 20), false},
        {"2023-05-12", L"ch03_101500_102000_A1_x.krd", true, 3, Seconds(2023, 5, 12, 10, 15),
         Seconds(2023, 5, 12, 10, 20), false},
        {"2023-05-12", L"ch03_235800_000200_A1C_x.krd", true, 3, Seconds(2023, 5, 12, 23, 58),
         Seconds(2023, 5, 13, 0, 2), true},
        {"2023-05-12", L"ch03_101500_102000_A1C.krd", false},  // four fields
        {"2023-05-12", L"ch03_256199_102000_A1C_x.krd", false},
        {"2023-02-30", L"ch03_101500_102000_A1C_x.krd", false},
        {"2023-05-12", L"ch03_1_102000_A1C_x.krd", true, 3, Seconds(2023, 5, 12, 1),
         Seconds(2023, 5, 12, 10, 20), true},
    };
    for (const Case& c : cases) {
        RecFileInfo record{};
        bool alarm = false;
        ASSERT_EQ(CLocalFileSearch::GetFileInfoByFileName(StringToWString(c.folder), c.name, record, alarm),
                  c.ok)
            << WStringToString(c.name);
        if (!c.ok) continue;
        EXPECT_EQ(record.chnno, c.channel);
        // The unary plus hands EXPECT_EQ a copy of the number, not a reference into the record.
        EXPECT_EQ(+record.start_time, c.start) << WStringToString(c.name);
        EXPECT_EQ(+record.endtime, c.end) << WStringToString(c.name);
        EXPECT_EQ(alarm, c.alarm) << WStringToString(c.name);
        EXPECT_EQ(RecordNameOf(record), WStringToString(c.name));
        // Uploads are marked 2; the client downloads tested below are marked 6.
        EXPECT_EQ(record.source_kind, 2);
    }
}

TEST(LocalFileNames, ClientNamesGiveChannelAndTimes) {
    struct Case {
        const wchar_t* name;
        // Six fields are needed, so the names with five and with seven are refused, as is the one
        // with month 13.
        bool ok;
        // Taken from the last field: "chn02" gives 2 and "1" gives 1, while "ab.cde" has no number
        // and gives 0 without being refused.
        int channel;
        uint32_t start, end;
        // The name as stored in the record, without the leading "X_" and the end date:
        // X_20230512_101500_20230513_000200_chn02.krd becomes 20230512_101500_000200_chn02.krd.
        const char* text;
    };
    const Case cases[] = {
        {L"X_20230512_101500_20230513_000200_chn02.krd", true, 2, Seconds(2023, 5, 12, 10, 15),
         Seconds(2023, 5, 13, 0, 2), "20230512_101500_000200_chn02.krd"},
        {L"X_20230512_101500_20230512_102000_ab.cde", true, 0, Seconds(2023, 5, 12, 10, 15),
         Seconds(2023, 5, 12, 10, 20), "20230512_101500_102000_ab.cde"},
        {L"X_20230512_101500_20230512_102000_1.krd", true, 1, Seconds(2023, 5, 12, 10, 15),
         Seconds(2023, 5, 12, 10, 20), "20230512_101500_102000_1.krd"},
        {L"X_20231301_101500_20230512_102000_1.krd", false},
        {L"X_20230512_101500_20230512_102000.krd", false},
        {L"X_20230512_101500_20230512_102000_1_2.krd", false},
    };
    for (const Case& c : cases) {
        RecFileInfo record{};
        // Starts as true, so that the false expected below shows the parser clearing it.
        bool alarm = true;
        ASSERT_EQ(CLocalFileSearch::GetZVClientFileInfoByFileName(c.name, record, alarm), c.ok)
            << WStringToString(c.name);
        if (!c.ok) continue;
        EXPECT_EQ(record.chnno, c.channel);
        EXPECT_EQ(+record.start_time, c.start);
        EXPECT_EQ(+record.endtime, c.end);
        EXPECT_FALSE(alarm);
        EXPECT_EQ(RecordNameOf(record), c.text);
        EXPECT_EQ(record.source_kind, 6);
    }
}

TEST(LocalFileNames, DateFoldersAndSorting) {
    // A date folder has exactly three parts with month and day in range; leading zeros may be
    // missing, as in 2023-5-1.
    for (const auto& [name, date] : std::vector<std::pair<std::wstring, bool>>{{L"2023-05-12", true},
                                                                               {L"2023-5-1", true},
                                                                               {L"2023-13-01", false},
                                                                               {L"2023-00-01", false},
                                                                               {L"2023-05-32", false},
                                                                               {L"2023-05", false},
                                                                               {L"2023-05-12-1", false},
                                                                               {L"video-backup", false}}) {
        EXPECT_EQ(CLocalFileSearch::IsDateFolderName(name), date) << WStringToString(name);
    }
    RecFileInfo records[4] = {Record("a", 1, 10, 11), Record("b", 1, 30, 31), Record("c", 1, 10, 12),
                              Record("d", 1, 20, 21)};
    CLocalFileSearch::SortByStartLatestFirst(records, 4);
    std::string order;
    for (const RecFileInfo& r : records) order += r.car_num[0];
    // Starts are b 30, d 20, then a and c both 10. The tie keeps the order given: c ends later
    // than a, yet does not move ahead of it.
    EXPECT_EQ(order, "bdac");
}

// Gives each test an empty folder and a fresh search. Tests may narrow the channel mask, because
// TearDown opens it again even when an assertion has ended the test early.
class FolderSearch : public ::testing::Test {
protected:
    void SetUp() override { SetRecordChannelMask(0xFFFF); }
    void TearDown() override { SetRecordChannelMask(0xFFFF); }
    std::string Root() const { return dir.path(); }
    // The device keys and, for each, the names of its records in filing order.
    std::vector<std::string> Filed(const std::vector<std::string>& keys) {
        std::vector<std::string> lines;
        for (const std::string& key : keys) {
            DeviceRecordEntry entry;
            // Not an ASSERT, which would need a function returning void.
            EXPECT_TRUE(search.GetDeviceRecordEntry(key, entry));
            ForEachFiled(entry, [&](int, int, int, int, const ChannelRecordList&, const RecFileInfo& r) {
                // Keys and names are held in code page 936, so both are converted before they are
                // compared with the literals of this source.
                lines.push_back(WStringToString(zv::CodePage936ToWide(key)) + ":" +
                                WStringToString(zv::CodePage936ToWide(RecordNameOf(r))));
            });
        }
        return lines;
    }

    // Declared before the search, so the folder object is destroyed after it.
    zvtest::TempDir dir;
    CSearchRecordFile search;
};

TEST_F(FolderSearch, UploadsAreFoundFromEachLevelOfTheTree) {
    const std::string day = Root() + "/video-backup/CAR01/2023-05-12";
    PutFile(day + "/01_101500_102000_A1C_x.krd");
    PutFile(day + "/ch02_235800_000200_A0C_x.krd");
    PutFile(day + "/03_101500_102000_A1C_x.krd", "");  // empty
    PutFile(day + "/03_101500_102000_A1C_x.txt");
    // Has a fitting name but lies one level below the date folder, where uploads are not looked
    // for.
    PutFile(day + "/sub/04_101500_102000_A1C_x.krd");
    // A pipe whose name would be accepted, so only its file type keeps it out. Opening it for
    // reading would block, as nothing writes to it.
    ASSERT_EQ(::mkfifo((day + "/05_101500_102000_A1C_x.krd").c_str(), 0600), 0);
    // 21 + 60 + 4 = 85 bytes, while the record's name field has 64.
    PutFile(day + "/06_101500_102000_A1C_" + std::string(60, 'y') + ".krd");  // too long for the record
    PutFile(Root() + "/video-backup/CAR01/notadate/07_101500_102000_A1C_x.krd");

    // Choosing the date folder, the device folder or the folder above must lead to the same key,
    // root and records.
    for (const std::string& chosen : {day, Root() + "/video-backup/CAR01", Root() + "/video-backup"}) {
        std::vector<std::string> keys;
        ASSERT_TRUE(search.SearchFtpRecordFile(keys, StringToWString(chosen), 31)) << chosen;
        EXPECT_EQ(keys, std::vector<std::string>{"CAR01"});
        // The root is the folder above the device, even when a deeper one was chosen.
        EXPECT_EQ(search.GetRootPathByIndex(0), StringToWString(Root() + "/video-backup")) << chosen;
        EXPECT_EQ(Filed(keys), (std::vector<std::string>{"CAR01:01_101500_102000_A1C_x.krd",
                                                         "CAR01:ch02_235800_000200_A0C_x.krd"}));
    }
    DeviceRecordEntry entry;
    ASSERT_TRUE(search.GetDeviceRecordEntry("CAR01", entry));
    // Filed under the day it starts, 12 May, and under channel 2, although it ends on the 13th. A
    // missing level makes at() throw and the test fail.
    const RecFileInfo& crossing = entry.mapYear.at(2023).at(5).mapDay.at(12).at(2).lstRecFile.front();
    EXPECT_EQ(+crossing.endtime, Seconds(2023, 5, 13, 0, 2));
}

TEST_F(FolderSearch, TypesChannelsAndDeviceNamesFilterUploads) {
    const std::string up = Root() + "/up";
    PutFile(up + "/CAR01/2023-05-12/01_101500_102000_A1C_x.krd");
    PutFile(up + "/CAR01/2023-05-12/ch02_101500_102000_A0C_x.krd");
    // Each of these characters takes two bytes in code page 936, so 7 give 14 and 8 give 16; a
    // device key has room for 15.
    PutFile(up + "/车辆一二三四五/2023-05-12/01_101500_102000_A0C_x.krd");    // 14 bytes: kept
    PutFile(up + "/车辆一二三四五六/2023-05-12/01_101500_102000_A0C_x.krd");  // 16 bytes: dropped
    PutFile(up + "/车🚌/2023-05-12/01_101500_102000_A0C_x.krd");               // not in the code page
    std::vector<std::string> keys;

    ASSERT_TRUE(search.SearchFtpRecordFile(keys, StringToWString(up), 31));
    EXPECT_EQ(Filed(keys), (std::vector<std::string>{"CAR01:01_101500_102000_A1C_x.krd",
                                                     "CAR01:ch02_101500_102000_A0C_x.krd",
                                                     "车辆一二三四五:01_101500_102000_A0C_x.krd"}));
    keys.clear();
    // 31 listed recordings with and without alarm; 4 leaves only the one with the alarm code A1C.
    ASSERT_TRUE(search.SearchFtpRecordFile(keys, StringToWString(up), 4));
    EXPECT_EQ(Filed(keys), std::vector<std::string>{"CAR01:01_101500_102000_A1C_x.krd"});
    // Bit 1 stands for channel 2, so the recordings of channel 1 drop out, and with them the
    // second device.
    SetRecordChannelMask(0x2);
    keys.clear();
    ASSERT_TRUE(search.SearchFtpRecordFile(keys, StringToWString(up), 31));
    EXPECT_EQ(Filed(keys), std::vector<std::string>{"CAR01:ch02_101500_102000_A0C_x.krd"});

    // With no channel or no type selected the search fails, and afterwards no root of the earlier
    // searches may remain.
    SetRecordChannelMask(0);
    EXPECT_FALSE(search.SearchFtpRecordFile(keys, StringToWString(up), 31));
    SetRecordChannelMask(0xFFFF);
    EXPECT_FALSE(search.SearchFtpRecordFile(keys, StringToWString(up), 0));
    EXPECT_EQ(search.GetFirstRootKind(), 0);
    EXPECT_TRUE(search.GetRootPathByIndex(0).empty());
}

TEST_F(FolderSearch, ClientDownloadsOfOneDeviceFolder) {
    const std::string device = Root() + "/TRUCK9";
    PutFile(device + "/X_20230512_101500_20230512_102000_chn02.krd");
    PutFile(device + "/X_20230512_111500_20230512_112000_chn01.krd");
    PutFile(device + "/X_20230512_121500_20230512_122000_ab.cde.krd");  // channel 0: never listed
    PutFile(device + "/sub/X_20230512_131500_20230512_132000_chn01.krd");
    std::vector<std::string> keys;
    // Here the chosen folder is itself the device: its name becomes the key, and it is also the
    // root, unlike with uploads.
    ASSERT_TRUE(search.SearchZVClientRecordFile(keys, StringToWString(device), 31));
    // Channel order comes before time: channel 1 from 11:15 precedes channel 2 from 10:15.
    EXPECT_EQ(Filed(keys), (std::vector<std::string>{"TRUCK9:20230512_111500_112000_chn01.krd",
                                                     "TRUCK9:20230512_101500_102000_chn02.krd"}));
    EXPECT_EQ(search.GetRootPathByIndex(0), StringToWString(device));
    // Type 4 asks for alarm recordings, and a client name never sets the alarm, so nothing is
    // found.
    EXPECT_FALSE(search.SearchZVClientRecordFile(keys, StringToWString(device), 4));
}

TEST(RecorderDiskFolder, NeedsAllThreeNamesInAnyCase) {
    zvtest::TempDir dir;
    PutFile(dir / "index00.BIN");
    PutFile(dir / "INDEX01.bin");
    // Two of the three names are not enough, though their case already differs; adding the folder
    // makes the difference.
    EXPECT_FALSE(CLocalFileSearch::IsRecorderDiskFolder(StringToWString(dir.path())));
    std::filesystem::create_directories(dir / "zivazad");
    EXPECT_TRUE(CLocalFileSearch::IsRecorderDiskFolder(StringToWString(dir.path())));
}

}  // namespace
}  // namespace zv::search::test
