/*
 * Checks which disks and folders a backup search hands to the index library, and how it files the
 * records that come back. Two free functions working on the global g_index stand in for the
 * library and a fake list for the volumes, while the card folders are real ones under a temporary
 * folder. A test sets up disks, volumes and answers, builds the search with MakeSearch and runs
 * it. It then compares the roots the library was given, the rows the callback collected and the
 * map from Results. The fake must be asked for the count before the records, because counting
 * moves it on to the next answer.
 */
#include "player/export/core/backup_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "player/export/core/tests/backup_test_support.h"

namespace zv::backup {
namespace {

namespace fs = std::filesystem;
using search::test::Record;
using search::test::Seconds;
using test::Condition;
using test::Time;

// The index search library as the tests set it: what it saw, and the records it answers per call.
struct FakeIndex {
    // One entry per count call. Its size also picks the answer: after the first call it is 1, so
    // answers[0] is read.
    std::vector<std::vector<std::string>> rootsSeen;
    std::vector<RecSearchParam> paramsSeen;
    std::vector<std::vector<RecFileInfo>> answers;  // per call; a call past them finds nothing
    int searchResult = -2;                          // what the search answers when not -2 (else the count)
};
// Global because the library is passed as plain function pointers, which cannot carry state of
// their own. SetUp resets it for each test.
FakeIndex g_index;

const std::vector<RecFileInfo>& Answer() {
    static const std::vector<RecFileInfo> none;
    // The count has already added its entry when this runs, hence the minus one. Without a count
    // the subtraction wraps to the largest size_t, which fails the range test below and gives the
    // empty answer.
    const size_t call = g_index.rootsSeen.size() - 1;
    return call < g_index.answers.size() ? g_index.answers[call] : none;
}

int FakeCount(char** roots, int rootCount, RecSearchParam* param) {
    // The strings are copied, so the tests can compare them after the caller's pointer array is
    // gone.
    g_index.rootsSeen.emplace_back(roots, roots + rootCount);
    g_index.paramsSeen.push_back(*param);
    return static_cast<int>(Answer().size());
}

int FakeSearch(char**, int, RecSearchParam*, RecFileInfo* records, int capacity) {
    const std::vector<RecFileInfo>& answer = Answer();
    // Bounded by the caller's buffer: with two records set and a capacity of 1, one is written and
    // 1 is returned.
    const int written = std::min(capacity, static_cast<int>(answer.size()));
    std::copy_n(answer.begin(), written, records);
    // The records are written even when a failure is to be answered, so a test can tell that the
    // caller goes by the returned number and not by what is in the buffer.
    return g_index.searchResult == -2 ? written : g_index.searchResult;
}

// The root is a position, counted from 0, in the list of roots given to the library. The search
// turns it back into the folder of the recording.
RecFileInfo OnRoot(RecFileInfo record, uint8_t root, uint32_t offset = 0) {
    record.ptn_no = root;
    record.offset = offset;
    return record;
}

struct ShownRow {
    HardDiskInfo disk;
    BackupListRow row;
    int indexNumber;
    int rowIndex;
};

class BackupSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_index = FakeIndex{};
        // Named after the running test, so tests do not share a folder. It is emptied first
        // because an aborted run never reaches TearDown.
        base = fs::temp_directory_path() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(base);
        fs::create_directories(base);
    }
    void TearDown() override { fs::remove_all(base); }

    // A copy of a recorder card: its index files and the recordings folder.
    std::string AddCardFolder(const fs::path& folder) {
        fs::create_directories(folder / "ZIVAZAD");
        std::ofstream(folder / "INDEX00.bin") << "0";
        std::ofstream(folder / "INDEX01.bin") << "1";
        return folder.string();
    }
    void AddDisk(int disk, const std::string& serial) {
        volumes.rows.push_back({"Removable Media", "Card", serial, std::to_string(disk), "1073741824", ""});
    }

    BackupSearch MakeSearch(std::vector<BackupSearchCondition> conditions) {
        SearchRange range;
        // Must run before the return statement, which moves the conditions away.
        GetSearchConditionsRange(conditions, Time(2036, 1, 1), range.start, range.end, range.mask);
        // The callback holds this and the search holds the address of volumes, so a search must
        // not outlive the fixture.
        return BackupSearch(std::move(conditions), range,
                            [this](const HardDiskInfo& disk, const BackupListRow& row, int index, int at) {
                                rows.push_back({disk, row, index, at});
                            },
                            &volumes, {&FakeSearch, &FakeCount});
    }

    fs::path base;
    search::test::FakeVolumes volumes;
    std::vector<ShownRow> rows;
};

TEST_F(BackupSearchTest, DisksOfTwoSerialsAreSearchedOnlyWhereASerialPasses) {
    AddDisk(1, "SERIAL-ONE");
    AddDisk(2, "SERIAL-TWO");
    const std::string one = AddCardFolder(base / "one");
    const std::string two = AddCardFolder(base / "two");
    // Volumes are tied to disks by number, not by order: "two" is added first but belongs to disk
    // 2, whose serial is SERIAL-TWO.
    volumes.Add(two, 2);
    volumes.Add(one, 1);
    const uint32_t t = Seconds(2024, 5, 1, 10);
    // One answer with two channels of the same car, channel 2 first. They become a single row,
    // with the channels in rising order.
    g_index.answers = {
        {OnRoot(Record("B123", 2, t, t + 60, 7), 0, 4096), OnRoot(Record("B123", 1, t, t + 60, 8), 0)}};

    // The first condition's serial is on no disk: the second keeps its own key.
    BackupSearch search = MakeSearch({Condition(L"three", L"", 0xFFFF, Time(2024, 5, 1), Time(2024, 5, 2)),
                                      Condition(L"two", L"", 0xFFFF, Time(2024, 5, 1), Time(2024, 5, 2))});
    EXPECT_TRUE(search.SearchAllHarewareRecord());
    ASSERT_EQ(g_index.rootsSeen.size(), 1u);
    // Only the disk whose serial passes is asked, and "two" passes for SERIAL-TWO, so a part of
    // the serial in either case is enough.
    EXPECT_EQ(g_index.rootsSeen[0], std::vector<std::string>{two + "/"});
    EXPECT_EQ(g_index.paramsSeen[0].type_mask, 31);
    EXPECT_EQ(uint16_t{g_index.paramsSeen[0].channel_mask}, 0xFFFF);
    EXPECT_EQ(uint32_t{g_index.paramsSeen[0].start_time}, Seconds(2024, 5, 1));

    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].disk.strSerial, L"SERIAL-TWO");
    EXPECT_EQ(rows[0].disk.strVolumeText, StringToWString(two + "/"));
    EXPECT_EQ(rows[0].row.strCarNum, L"B123");
    EXPECT_EQ(rows[0].row.strChannels, L"1,2");
    EXPECT_EQ(rows[0].row.strStartTime, L"2024-05-01 10:00:00");
    EXPECT_EQ(rows[0].row.strEndTime, L"2024-05-01 10:01:00");
    // The key is the position of the condition that matched, so it stays 1 although condition 0
    // found nothing.
    EXPECT_EQ(rows[0].indexNumber, 1);
    EXPECT_EQ(rows[0].rowIndex, 0);

    const FileItemMap& items = search.Results().at(1).at(L"B123").at(2);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.at(t).nFileOffset, 4096u);
    EXPECT_EQ(items.at(t).strRecordPath, StringToWString(two + "/yom00007.krd"));
}

TEST_F(BackupSearchTest, OneCarInTwoConditionsIsFiledUnderKeysZeroAndOneAndTheFirstItemOfAStartStays) {
    AddDisk(1, "S1");
    const std::string card = AddCardFolder(base / "card");
    volumes.Add(card, 1);
    const uint32_t t = Seconds(2024, 5, 1, 10);
    g_index.answers = {{OnRoot(Record("B123", 1, t, t + 600, 1), 0, 100),
                        OnRoot(Record("B123", 1, t, t + 60, 2), 0, 200),
                        OnRoot(Record("C777", 1, t, t + 60, 3), 0, 300)}};
    // Both car texts fit B123, since "b12" matches inside it whatever the case, and neither fits
    // C777. The windows meet at 10:00, exactly where the records start.
    BackupSearch search = MakeSearch({Condition(L"", L"b12", 1, Time(2024, 5, 1, 10), Time(2024, 5, 1, 11)),
                                      Condition(L"", L"B", 1, Time(2024, 5, 1, 9), Time(2024, 5, 1, 10))});
    ASSERT_TRUE(search.SearchAllHarewareRecord());
    const BackupResultMap& results = search.Results();
    ASSERT_EQ(results.size(), 2u);
    const BackupFileItem& first = results.at(0).at(L"B123").at(1).at(t);
    EXPECT_EQ(first.nFileOffset, 100u);  // the second record of that start was not filed
    EXPECT_EQ(first.nEndTime, t + 600);
    const BackupFileItem& second = results.at(1).at(L"B123").at(1).at(t);
    // The record runs from 10:00 to 10:10 and this window ends at 10:00, so the item is kept with
    // a length of zero: a record that only touches the window still counts.
    EXPECT_EQ(second.nEndTime, t);  // clipped to the second window
    EXPECT_FALSE(results.at(0).contains(L"C777"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].indexNumber, 0);
    EXPECT_EQ(rows[1].indexNumber, 1);
    EXPECT_EQ(rows[1].rowIndex, 1);
}

TEST_F(BackupSearchTest, RecordsNamingAMissingRootAndAFailedSearchFileNothing) {
    AddDisk(1, "S1");
    const std::string card = AddCardFolder(base / "card");
    volumes.Add(card, 1);
    const uint32_t t = Seconds(2024, 5, 1, 10);
    // The library is given one root, so only position 0 exists. The channel 1 record names root 1
    // and is dropped, while channel 2 is still filed.
    g_index.answers = {{OnRoot(Record("B1", 1, t, t + 60, 1), 1), OnRoot(Record("B1", 2, t, t + 60, 2), 0)}};
    BackupSearch search = MakeSearch({Condition(L"", L"", 3, Time(2024, 5, 1), Time(2024, 5, 2))});
    ASSERT_TRUE(search.SearchAllHarewareRecord());
    EXPECT_EQ(search.Results().at(0).at(L"B1").size(), 1u);
    EXPECT_TRUE(search.Results().at(0).at(L"B1").contains(2));

    // Resetting the fake also restarts its call number, so the second search reads answers[0]
    // again.
    g_index = FakeIndex{};
    g_index.answers = {{OnRoot(Record("B1", 1, t, t + 60, 1), 0)}};
    g_index.searchResult = -1;
    BackupSearch failed = MakeSearch({Condition(L"", L"", 3, Time(2024, 5, 1), Time(2024, 5, 2))});
    // The run itself still succeeds when the library answers -1; it just files nothing.
    ASSERT_TRUE(failed.SearchAllHarewareRecord());
    EXPECT_TRUE(failed.Results().empty());
}

TEST_F(BackupSearchTest, TwentyRootsOfADiskAreSearchedAndACardWithoutBlockDeviceCountsAsDiskZero) {
    AddDisk(1, "S1");
    std::vector<std::string> expected;
    // Two folders more than the 20 that are searched. They exist on the disk as the others do, so
    // only the limit keeps them out.
    for (int i = 0; i < 22; ++i) {
        const std::string root = AddCardFolder(base / ("r" + std::string(1, static_cast<char>('a' + i))));
        volumes.Add(root, 1);
        if (i < 20) expected.push_back(root + "/");
    }
    volumes.Add(AddCardFolder(base / "fuse"), 0, "fuse.fusefat");
    // Without a block device the volume belongs to disk 0, for which no disk row was added.
    volumes.volumes.back().disk.clear();
    BackupSearch search = MakeSearch({Condition(L"", L"", 1, Time(2024, 5, 1), Time(2024, 5, 2))});
    ASSERT_TRUE(search.SearchAllHarewareRecord());
    ASSERT_EQ(g_index.rootsSeen.size(), 2u);
    // Added last but asked first, since disk 0 comes before disk 1. Each disk gets a call of its
    // own.
    EXPECT_EQ(g_index.rootsSeen[0], std::vector<std::string>{(base / "fuse").string() + "/"});
    EXPECT_EQ(g_index.rootsSeen[1], expected);
}

TEST_F(BackupSearchTest, TheFolderWalkFindsCopiesOneAndTwoLevelsDownButNotTheFolderItselfOrDeeper) {
    AddCardFolder(base);  // the chosen folder is itself a copy: not searched
    const std::string level1 = AddCardFolder(base / "a-copy");
    const std::string level2 = AddCardFolder(base / "b-group" / "copy");
    // Three levels below the chosen folder, one more than the walk goes down.
    AddCardFolder(base / "c-group" / "deeper" / "copy");
    // Were the link followed, the copy behind it would be searched a second time and the count of
    // two calls below would fail.
    fs::create_directory_symlink(base / "a-copy", base / "d-link");
    const uint32_t t = Seconds(2024, 5, 1, 10);
    g_index.answers = {{OnRoot(Record("CAR1", 1, t, t + 60, 5), 0)},
                       {OnRoot(Record("CAR2", 3, t, t + 60, 6), 0)}};

    // No disk was added, so this serial can match nothing. The records are filed all the same,
    // which shows that a folder search does not test the serial.
    BackupSearch search =
        MakeSearch({Condition(L"ignored", L"", 0xFFFF, Time(2024, 5, 1), Time(2024, 5, 2))});
    search.SearchLocalDiskFolder(base.string());
    ASSERT_EQ(g_index.rootsSeen.size(), 2u);
    EXPECT_EQ(g_index.rootsSeen[0], std::vector<std::string>{level1});
    EXPECT_EQ(g_index.rootsSeen[1], std::vector<std::string>{level2});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].row.strCarNum, L"CAR1");
    // Every folder of the first level counts in the walk, "ZIVAZAD" (walked, nothing found) included.
    EXPECT_EQ(rows[0].disk.nIndex, 1);
    EXPECT_EQ(rows[1].row.strCarNum, L"CAR2");
    // The number is that of the first-level folder "b-group", not of the copy inside it: "ZIVAZAD"
    // is 0, "a-copy" 1 and "b-group" 2.
    EXPECT_EQ(rows[1].disk.nIndex, 2);
    EXPECT_EQ(rows[1].rowIndex, 1);  // numbered on from the first folder's rows
    EXPECT_EQ(search.Results().at(0).at(L"CAR2").at(3).at(t).strRecordPath,
              StringToWString(level2 + "/yom00006.krd"));

    // A folder that does not exist leads to no library call, so the count stays at two.
    search.SearchLocalDiskFolder((base / "missing").string());
    EXPECT_EQ(g_index.rootsSeen.size(), 2u);
}

}  // namespace
}  // namespace zv::backup
