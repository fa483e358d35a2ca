/*
 * Runs the record searches of CSearchRecordFile and looks at both ends: what the index library was
 * asked and what GetDeviceRecordEntry returns afterwards. A search hands the library its roots, a
 * channel mask, a type mask and a time window, gets an array of segments back, corrects their
 * times and files them by device and date. SearchRecordFile finds its roots by a drive scan, while
 * SearchFolderRecordFile takes one given folder. Most tests put FakeLibrary in the library's
 * place; the last two use the real one on index files, one of them with several threads.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "player/search/core/search_record_file.h"
#include "player/search/core/tests/search_test_support.h"
#include "searchlib/tests/index_fixture.h"

namespace zv::search::test {
namespace {
namespace fs = std::filesystem;

// The index search library as a test wants it: the records it returns and what it was asked.
struct FakeLibrary {
    // The library is passed as plain function pointers, which carry no object, so what the fake
    // holds must be static. It outlives a test, and Reset has to run before the next one.
    static inline std::vector<RecFileInfo> records;
    static inline int answer = 1;  // 1: the records; 0 nothing; -1 "array too small"
    static inline RecSearchParam param{};
    static inline std::vector<std::string> roots;
    // Counts the calls of Search only; Count leaves it alone.
    static inline int calls = 0;

    // Copies the roots and the parameters, because the caller's pointers need not be valid after
    // the call.
    static void Remember(char** r, int count, RecSearchParam* p) {
        roots.assign(r, r + count);
        param = *p;
    }
    static int Count(char** r, int count, RecSearchParam* p) {
        Remember(r, count, p);
        return static_cast<int>(records.size());
    }
    static int Search(char** r, int count, RecSearchParam* p, RecFileInfo* out, int capacity) {
        Remember(r, count, p);
        ++calls;
        // On 0 or -1 the array is left untouched and its size is not checked.
        if (answer <= 0) return answer;
        // The search asks Count first and then offers an array with one place more than that
        // number.
        EXPECT_EQ(capacity, static_cast<int>(records.size()) + 1);
        // The library leaves bytes of each record unwritten: the array must come zeroed, also when a
        // search before wrote into it.
        const auto* bytes = reinterpret_cast<const uint8_t*>(out);
        EXPECT_TRUE(
            std::all_of(bytes, bytes + capacity * sizeof(RecFileInfo), [](uint8_t b) { return b == 0; }));
        std::copy(records.begin(), records.end(), out);
        return static_cast<int>(records.size());
    }
    static SearchLibrary Library() { return {&Search, &Count}; }
    static void Reset() {
        records.clear();
        answer = 1;
        param = {};
        roots.clear();
        calls = 0;
    }
};

// The fields not set here stay zero, so the time is midnight.
SYSTEMTIME At(int year, int month, int day) {
    SYSTEMTIME time{};
    time.wYear = static_cast<uint16_t>(year);
    time.wMonth = static_cast<uint16_t>(month);
    time.wDay = static_cast<uint16_t>(day);
    return time;
}

class DiskSearch : public ::testing::Test {
protected:
    void SetUp() override {
        FakeLibrary::Reset();
        SetRecordChannelMask(0xFFFF);
        base = fs::temp_directory_path() / ("zv_disk_search_" + std::to_string(::getpid()));
        fs::create_directories(base / "card");
        // One .RPO file is enough to make the folder a recorder root, which the drive scan of
        // SearchRecordFile needs.
        std::ofstream(base / "card/FC00001.RPO") << "x";
        volumes.Add((base / "card").string(), 1);
        // The end of the search window is worked out from this clock; a fixed day makes it a fixed
        // value, 15 June 2054.
        search.SetClock([] { return At(2024, 6, 15); });
    }
    void TearDown() override { fs::remove_all(base); }

    fs::path base;
    FakeVolumes volumes;
    // Must stay declared after volumes: it is given the address of volumes, and members are
    // destroyed in reverse order, so the search goes first.
    CSearchRecordFile search{&volumes, FakeLibrary::Library()};
};

TEST_F(DiskSearch, FilesTheSegmentsOfTheWholeWindowWithTheirTimesMended) {
    const uint32_t windowStart = Seconds(2000, 1, 1);
    FakeLibrary::records = {
        Record("A", 1, Seconds(1999, 12, 31, 23), Seconds(2000, 1, 1, 1)),  // moved to the window start
        Record("A", 2, Seconds(2024, 6, 1, 10), Seconds(2024, 6, 1, 9)),    // ends before it starts
        Record("B", 1, 0, Seconds(2024, 6, 1, 9)),                          // no start
        Record("B", 1, Seconds(2024, 6, 1, 9), 0),                          // no end
        Record("B", 3, Seconds(2024, 6, 2, 9), Seconds(2024, 6, 2, 10)),
    };
    // Bit 16 lies above the sixteen channels and must not reach the library, which is asked with
    // 3. In the same way 0x11F below arrives as 0x1F.
    SetRecordChannelMask(0x10003);
    std::vector<std::string> keys{"old"};
    // The arguments ask for a single minute, yet the library gets the window from 2000 to thirty
    // years after the clock's date.
    ASSERT_TRUE(search.SearchRecordFile(keys, 0x11F, 0, 60));
    EXPECT_EQ(keys, (std::vector<std::string>{"old", "A", "B"}));  // appended, ascending
    EXPECT_EQ(+FakeLibrary::param.channel_mask, 3);
    EXPECT_EQ(+FakeLibrary::param.type_mask, 0x1F);
    EXPECT_EQ(+FakeLibrary::param.start_time, windowStart);
    EXPECT_EQ(+FakeLibrary::param.end_time, Seconds(2054, 6, 15));
    EXPECT_EQ(FakeLibrary::roots, std::vector<std::string>{(base / "card").string()});

    DeviceRecordEntry a;
    ASSERT_TRUE(search.GetDeviceRecordEntry("A", a));
    // Only the year 2000 exists, because the other segment of A, in 2024, ends before it starts
    // and is left out.
    ASSERT_EQ(a.mapYear.size(), 1u);
    // The segment began on 31 December 1999 but is found under 1 January 2000: the start is
    // corrected before the date is taken from it.
    const auto& list = a.mapYear.at(2000).at(1).mapDay.at(1).at(1).lstRecFile;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(+list.front().start_time, windowStart);
    EXPECT_EQ(+list.front().source_kind, static_cast<uint8_t>(RecordSourceKind::kIndexDisk));
    DeviceRecordEntry b;
    ASSERT_TRUE(search.GetDeviceRecordEntry("B", b));
    // Day 1 is absent because the segment without an end has end time 0, which lies before its
    // start.
    EXPECT_EQ(b.mapYear.at(2024).at(6).setDay, (std::set<uint16_t>{2}));

    // Arguments of one minute and of one year ask the library the same.
    const RecSearchParam minute = FakeLibrary::param;
    std::vector<std::string> again;
    ASSERT_TRUE(search.SearchRecordFile(again, 0x1F, Seconds(2024, 1, 1), Seconds(2025, 1, 1)));
    // Comparing the whole structure also covers the fields that this test does not name.
    EXPECT_EQ(std::memcmp(&minute, &FakeLibrary::param, sizeof minute), 0);
    EXPECT_EQ(again, (std::vector<std::string>{"A", "B"}));
}

// Every filed record of every device, one line each, in map order.
std::vector<std::string> FiledLines(CSearchRecordFile& search, const std::vector<std::string>& keys) {
    // Each month gives one line with its number of days, and each record one line of its own.
    // Comparing two such lists thus shows a difference in the day sets as well as in the records.
    std::vector<std::string> lines;
    for (const std::string& key : keys) {
        DeviceRecordEntry entry;
        EXPECT_TRUE(search.GetDeviceRecordEntry(key, entry)) << key;
        for (const auto& [year, months] : entry.mapYear)
            for (const auto& [month, days] : months)
                lines.push_back(key + " " + std::to_string(year) + "-" + std::to_string(month) + " days " +
                                std::to_string(days.setDay.size()));
        ForEachFiled(entry, [&](int year, int month, int day, int channel, const ChannelRecordList& list,
                                const RecFileInfo& r) {
            lines.push_back(key + " " + std::to_string(year) + "-" + std::to_string(month) + "-" +
                            std::to_string(day) + " ch" + std::to_string(channel) + " alarm" +
                            std::to_string(list.bEventList) + " #" + std::to_string(r.fileno) + " " +
                            std::to_string(r.start_time) + "-" + std::to_string(r.endtime));
        });
    }
    return lines;
}

// The index search returns its segments by start time, mostly of one device; whatever order they come in,
// the search files what one AddRecordToMap per segment would.
TEST_F(DiskSearch, FilesAsOneFilingPerSegmentInAnyOrder) {
    RecFileInfo trailingBytes = Record("A", 1, Seconds(2024, 6, 2, 12), Seconds(2024, 6, 2, 13), 6);
    // The key ends at the zero byte after "A". Code that compared the whole field to see whether
    // the device changed would take this for another device.
    trailingBytes.car_num[2] = 'x';  // after the key's zero byte: still device "A"
    // The last argument numbers the segments and is printed after "#", so a segment that is lost,
    // doubled or out of place can be told from the list. The order jumps between devices, channels
    // and days on purpose of the comparison below.
    FakeLibrary::records = {
        Record("A", 1, Seconds(2024, 6, 1, 10), Seconds(2024, 6, 1, 11), 1),
        Record("B", 1, Seconds(2024, 6, 1, 10), Seconds(2024, 6, 1, 11), 2),
        Record("A", 2, Seconds(2024, 6, 1, 11), Seconds(2024, 6, 1, 12), 3),
        Record("A", 1, Seconds(2024, 6, 1, 23, 59, 59), Seconds(2024, 6, 2, 0, 30),
               4),                                                       // last second of a day
        Record("A", 1, Seconds(2024, 6, 2), Seconds(2024, 6, 2, 1), 5),  // first of the next
        trailingBytes,
        Record("A", 1, Seconds(2024, 6, 1, 12), Seconds(2024, 6, 1, 13), 7),  // back to an earlier day
        Record("B", 3, Seconds(2024, 6, 1, 12), Seconds(2024, 6, 1, 11),
               8),  // left out: ends before it starts
        Record("ABCDEFGHIJKLMNOP", 16, Seconds(2024, 7, 31, 8), Seconds(2024, 7, 31, 9), 9),
        Record("C", 4, Seconds(1999, 12, 31, 23), Seconds(2000, 1, 1, 1), 10),  // moved to the window start
        Record("B", 1, Seconds(2024, 6, 1, 9), Seconds(2024, 6, 1, 10), 11),
    };
    std::vector<std::string> keys;
    ASSERT_TRUE(search.SearchRecordFile(keys, 31, 0, 0));

    // A second object serves as the yardstick: it gets the segments one by one through
    // AddRecordToMap, with the same corrections done here by hand.
    CSearchRecordFile oneByOne{&volumes, FakeLibrary::Library()};
    // A copy, since the times are changed below and the fake's records should stay as they are.
    for (RecFileInfo record : FakeLibrary::records) {
        // Taken from what the library was last asked, so the search above must have run before
        // this loop.
        const uint32_t windowStart = FakeLibrary::param.start_time;
        const uint32_t windowEnd = FakeLibrary::param.end_time;
        if (record.start_time < windowStart) record.start_time = windowStart;
        if (record.endtime > windowEnd) record.endtime = windowEnd;
        if (record.endtime < record.start_time) continue;
        SYSTEMTIME start{};
        TimeToSystemTime(record.start_time, start);
        oneByOne.AddRecordToMap(start, DeviceKeyOf(record), record, false);
    }
    // The keys come in ascending order, and the device of 16 letters is cut to 15.
    EXPECT_EQ(keys, (std::vector<std::string>{"A", "ABCDEFGHIJKLMNO", "B", "C"}));
    const std::vector<std::string> filed = FiledLines(search, keys);
    EXPECT_EQ(filed, FiledLines(oneByOne, keys));
    // Four months: June 2024 for A and for B, July 2024 for the long name and January 2000 for C.
    // Ten segments: the eleven above without number 8.
    EXPECT_EQ(filed.size(), 4u + 10u);  // a line per month and per filed segment
}

TEST_F(DiskSearch, EachSearchHasOnlyItsOwnRecords) {
    const uint32_t start = Seconds(2024, 6, 1, 9);
    RecFileInfo named = Record("A", 1, start, start + 60);
    // Fills the whole name field, so bytes left over from one search would be seen by the zero
    // check in FakeLibrary::Search during the next.
    std::memset(&named, 'n', kRecordNameBytes);
    // 7 records, 5 (the same array again), 1 (a smaller array), 9 (a larger one).
    for (const size_t count : {7u, 5u, 1u, 9u}) {
        FakeLibrary::records.assign(count, named);
        // Each record gets its own channel, from 1 up to at most 9, all within the mask.
        for (size_t i = 0; i < count; ++i) FakeLibrary::records[i].chnno = static_cast<uint8_t>(1 + i);
        std::vector<std::string> keys;
        ASSERT_TRUE(search.SearchRecordFile(keys, 31, 0, 0));
        DeviceRecordEntry entry;
        ASSERT_TRUE(search.GetDeviceRecordEntry("A", entry));
        // The size is the number of channels on that day and so the number of records. After 7
        // records, a search for 5 would still show 7 if old results had stayed.
        EXPECT_EQ(entry.mapYear.at(2024).at(6).mapDay.at(1).size(), count);
    }
}

TEST_F(DiskSearch, NothingOrAnArrayTooSmallIsAFailure) {
    FakeLibrary::records = {Record("A", 1, Seconds(2024, 6, 1, 9), Seconds(2024, 6, 1, 10))};
    std::vector<std::string> keys;
    ASSERT_TRUE(search.SearchRecordFile(keys, 31, 0, 0));
    DeviceRecordEntry entry;

    FakeLibrary::answer = -1;
    // Emptied because the successful search appended "A"; the check after the failure can then
    // show that a failed search adds no key.
    keys.clear();
    EXPECT_FALSE(search.SearchRecordFile(keys, 31, 0, 0));
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(search.GetDeviceRecordEntry("A", entry));  // the disk search cleared the old results

    FakeLibrary::answer = 0;
    EXPECT_FALSE(search.SearchRecordFile(keys, 31, 0, 0));
    EXPECT_FALSE(search.GetDeviceRecordEntry("A", entry));

    // The folder search keeps the old results on 0 and on -1.
    FakeLibrary::answer = 1;
    ASSERT_TRUE(search.SearchFolderRecordFile(keys, L"/copy", 31, 0, 0));
    for (int answer : {0, -1}) {
        FakeLibrary::answer = answer;
        // A different folder from the one that succeeded, so the entry for "A" can only come from
        // the search before.
        EXPECT_FALSE(search.SearchFolderRecordFile(keys, L"/other", 31, 0, 0));
        EXPECT_TRUE(search.GetDeviceRecordEntry("A", entry)) << answer;
    }
}

TEST_F(DiskSearch, AFolderOfAnyLengthIsTheOneRootAndARefusedScanAsksNothing) {
    // More than 300 characters, some of them outside ASCII: the path must reach the library uncut,
    // as UTF-8 and with its closing slash.
    const std::wstring folder = L"/media/拷贝/" + std::wstring(300, L'x') + L"/";
    std::vector<std::string> keys;
    // False because the fake holds no records here. The folder still becomes root 0.
    EXPECT_FALSE(search.SearchFolderRecordFile(keys, folder, 31, 0, 0));
    ASSERT_EQ(FakeLibrary::roots.size(), 1u);
    EXPECT_EQ(FakeLibrary::roots[0], "/media/拷贝/" + std::string(300, 'x') + "/");
    EXPECT_EQ(search.GetRootPathByIndex(0), folder);

    FakeLibrary::calls = 0;
    g_bDriveScanBusy = true;
    EXPECT_FALSE(search.SearchRecordFile(keys, 31, 0, 0));
    g_bDriveScanBusy = false;
    // The busy flag stops the search at the drive scan, so the library's search function is never
    // called.
    EXPECT_EQ(FakeLibrary::calls, 0);
}

TEST_F(DiskSearch, TheWindowEndsThirtyYearsOnWithTheDayHeldToTheMonth) {
    // 2058 is no leap year, so thirty years after 29 February 2028 there is no such day and the
    // end is held to the 28th.
    search.SetClock([] { return At(2028, 2, 29); });
    std::vector<std::string> keys;
    // The result does not matter; without records it is a failure, but the library has been asked
    // and its parameters are kept.
    search.SearchRecordFile(keys, 31, 0, 0);
    EXPECT_EQ(+FakeLibrary::param.end_time, Seconds(2058, 2, 28));
    EXPECT_GT(+FakeLibrary::param.end_time, 0x80000000u);  // past 2038, unsigned
}

TEST_F(DiskSearch, OnlyTheFirstTwentyRootsAreAsked) {
    volumes.volumes.clear();
    for (int i = 0; i < 22; ++i) {
        // Numbering from 100 keeps the names at equal length, so name order and the order of
        // adding agree. The twentieth root is then c119 either way.
        const fs::path card = base / ("c" + std::to_string(100 + i));
        fs::create_directories(card);
        std::ofstream(card / "FC00001.RPO") << "x";
        volumes.Add(card.string(), 1);
    }
    std::vector<std::string> keys;
    search.SearchRecordFile(keys, 31, 0, 0);
    ASSERT_EQ(FakeLibrary::roots.size(), 20u);
    EXPECT_EQ(FakeLibrary::roots[19], (base / "c119").string());
}

// The real library on index files written from the format's tables.
TEST(DiskSearchWithTheLibrary, FilesWhatTheIndexHolds) {
    zvtest::TempDir card;
    zvtest::IndexImage image;
    // The first argument comes back as the channel: day 1 is on channel 1 and day 2 on channel 2.
    // The set of days therefore shows which channels were searched.
    image.AddFile(1, {{Seconds(2024, 3, 1, 8), Seconds(2024, 3, 1, 9), 0x01, 0, 0, 1000, 0, 0, "TRUCK7"}});
    image.AddFile(2, {{Seconds(2024, 3, 2, 8), Seconds(2024, 3, 2, 9), 0x01, 0, 0, 1000, 0, 0, "TRUCK7"}});
    zvtest::WriteBytes(card / "INDEX00.BIN", image.Bytes());
    // Both INDEX files and the ZIVAZAD folder are needed for the card to be taken as a root.
    zvtest::WriteBytes(card / "INDEX01.BIN", image.Bytes());
    fs::create_directories(card / "ZIVAZAD");
    FakeVolumes volumes;
    volumes.Add(card.path(), 1);
    // With no library given, the search uses the real one.
    CSearchRecordFile search(&volumes);
    SetRecordChannelMask(0xFFFF);
    std::vector<std::string> keys;
    ASSERT_TRUE(search.SearchRecordFile(keys, 31, 0, 0));
    EXPECT_EQ(keys, std::vector<std::string>{"TRUCK7"});
    DeviceRecordEntry entry;
    ASSERT_TRUE(search.GetDeviceRecordEntry("TRUCK7", entry));
    EXPECT_EQ(entry.mapYear.at(2024).at(3).setDay, (std::set<uint16_t>{1, 2}));
    const RecFileInfo& second = entry.mapYear.at(2024).at(3).mapDay.at(2).at(2).lstRecFile.front();
    EXPECT_EQ(+second.ptn_no, 0);
    // ptn_no is the index of the segment's root in the root list, which is how a record leads back
    // to its card.
    EXPECT_EQ(search.GetRootPathByIndex(second.ptn_no), StringToWString(card.path()));

    SetRecordChannelMask(0x0001);
    keys.clear();
    ASSERT_TRUE(search.SearchRecordFile(keys, 31, 0, 0));
    ASSERT_TRUE(search.GetDeviceRecordEntry("TRUCK7", entry));
    EXPECT_EQ(entry.mapYear.at(2024).at(3).setDay, (std::set<uint16_t>{1}));
    // The mask outlives this search object and the next test does not set it, so all sixteen
    // channels are put back.
    SetRecordChannelMask(0xFFFF);
}

// Searches on other threads while the results are read, and two objects on one root at once.
TEST(DiskSearchWithTheLibrary, SearchesRunBesideReadersAndEachOther) {
    zvtest::TempDir card;
    zvtest::IndexImage image;
    std::vector<zvtest::SegmentRow> rows;
    // 200 minutes from midnight end at 03:20, so all segments fall on one day and into one list.
    for (uint32_t i = 0; i < 200; ++i) {
        rows.push_back(
            {Seconds(2024, 3, 1) + i * 60, Seconds(2024, 3, 1) + i * 60 + 59, 0x01, 0, 0, 1000, 0, 0, "BUS"});
    }
    image.AddFile(1, rows);
    zvtest::WriteBytes(card / "INDEX00.bin", image.Bytes());
    zvtest::WriteBytes(card / "INDEX01.bin", image.Bytes());
    fs::create_directories(card / "ZIVAZAD");
    const std::wstring root = StringToWString(card.path());

    CSearchRecordFile first;
    CSearchRecordFile second;
    std::atomic<bool> done{false};
    // The result is not checked, because the first search may not have filed anything yet. The
    // loop is there to read while the other thread replaces the results.
    std::thread reader([&] {
        DeviceRecordEntry entry;
        while (!done) first.GetDeviceRecordEntry("BUS", entry);
    });
    std::thread other([&] {
        for (int i = 0; i < 20; ++i) {
            std::vector<std::string> keys;
            EXPECT_TRUE(second.SearchFolderRecordFile(keys, root, 31, 0, 0));
        }
    });
    for (int i = 0; i < 20; ++i) {
        std::vector<std::string> keys;
        EXPECT_TRUE(first.SearchFolderRecordFile(keys, root, 31, 0, 0));
    }
    other.join();
    // Must come before the join of the reader, whose loop ends only on this flag.
    done = true;
    reader.join();
    DeviceRecordEntry entry;
    ASSERT_TRUE(first.GetDeviceRecordEntry("BUS", entry));
    // Exactly 200 after twenty searches: each one replaced the results of the one before instead
    // of adding to them.
    EXPECT_EQ(entry.mapYear.at(2024).at(3).mapDay.at(1).at(1).lstRecFile.size(), 200u);
}

}  // namespace
}  // namespace zv::search::test
