/*
 * Files records into the result map of CSearchRecordFile and reads them back by device key.
 * AddRecordToMap places a record by the year, month and day of the time passed to it, then by
 * channel, and GetDeviceRecordEntry hands out everything filed under one key. The first test runs
 * a table of filings and looks at one device's list; the second covers an absent key, a key of
 * full length and a late year.
 */
#include <gtest/gtest.h>

#include "player/search/core/search_record_file.h"
#include "player/search/core/tests/search_test_support.h"

namespace zv::search::test {
namespace {

// Built from noon of the day by TimeToSystemTime, so the date fields come from the same conversion
// that the second test uses on a record's start.
SYSTEMTIME Day(int year, int month, int day) {
    SYSTEMTIME time{};
    TimeToSystemTime(Seconds(year, month, day, 12), time);
    return time;
}

TEST(SearchResultsMap, FilesByDeviceYearMonthDayAndChannel) {
    struct Filing {
        const char* key;
        int day;
        uint8_t channel;
        bool alarm;
    };
    struct Case {
        const char* name;
        std::vector<Filing> filings;
        // The device that is looked up; filings under other keys must not show in its entry.
        const char* key;
        int kind;
        // The device's days in ascending order. The first one also selects the list whose length
        // and flag are checked.
        std::vector<uint16_t> days;
        uint8_t channel;
        // Records of that channel on the first day only: in the last case A has four filings, but
        // one is on day 4, so 3 are listed.
        size_t listed;
        // The flag of the first record filed for the channel and day; later ones change it neither
        // to true nor to false.
        bool alarm;
    } const cases[] = {
        {"device log key makes kind 2", {{"*ZV*", 3, 1, false}}, "*ZV*", 2, {3}, 1, 1, false},
        {"single-file key is kind 1", {{"Unknow", 3, 1, false}}, "Unknow", 1, {3}, 1, 1, false},
        {"empty key is kind 1", {{"", 3, 1, false}}, "", 1, {3}, 1, 1, false},
        {"two of one channel and day, filing order, flag of the first",
         {{"CAR", 3, 2, false}, {"CAR", 3, 2, true}},
         "CAR",
         1,
         {3},
         2,
         2,
         false},
        {"an alarm list keeps its flag",
         {{"CAR", 3, 2, true}, {"CAR", 3, 2, false}},
         "CAR",
         1,
         {3},
         2,
         2,
         true},
        {"each day once however many channels",
         {{"CAR", 3, 1, false}, {"CAR", 3, 2, false}, {"CAR", 3, 2, false}, {"CAR", 9, 1, false}},
         "CAR",
         1,
         {3, 9},
         2,
         2,
         false},
        {"devices and days in turn",
         {{"A", 3, 1, false}, {"B", 3, 1, false}, {"A", 3, 1, false}, {"A", 4, 1, false}, {"A", 3, 1, false}},
         "A",
         1,
         {3, 4},
         1,
         3,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new search for each case, so that no filings carry over.
        CSearchRecordFile search;
        uint32_t serial = 1;
        for (const Filing& f : c.filings) {
            RecFileInfo record =
                Record(f.key, f.channel, Seconds(2024, 5, f.day, 12), Seconds(2024, 5, f.day, 13));
            // Numbered from 1 in filing order, so the check below, which starts from 0, can tell a
            // reordered list.
            record.fileno = static_cast<uint16_t>(serial++);
            search.AddRecordToMap(Day(2024, 5, f.day), f.key, record, f.alarm);
        }
        DeviceRecordEntry entry;
        ASSERT_TRUE(search.GetDeviceRecordEntry(c.key, entry));
        EXPECT_EQ(entry.nKind, c.kind);
        const MonthRecordEntry& month = entry.mapYear.at(2024).at(5);
        EXPECT_EQ(std::vector<uint16_t>(month.setDay.begin(), month.setDay.end()), c.days);
        const ChannelRecordList& list = month.mapDay.at(static_cast<uint16_t>(c.days[0])).at(c.channel);
        EXPECT_EQ(list.lstRecFile.size(), c.listed);
        EXPECT_EQ(list.bEventList, c.alarm);
        uint16_t previous = 0;
        for (const RecFileInfo& record : list.lstRecFile) {
            EXPECT_GT(+record.fileno, previous);  // filing order
            previous = record.fileno;
        }
    }
}

TEST(SearchResultsMap, AbsentKeyLeavesTheCallersEntryAndKeysKeepFifteenBytes) {
    CSearchRecordFile search;
    DeviceRecordEntry entry;
    // A value that no filing in these tests gives, so a lookup that wrote to the entry would be
    // noticed.
    entry.nKind = 7;
    EXPECT_FALSE(search.GetDeviceRecordEntry("none", entry));
    EXPECT_EQ(entry.nKind, 7);

    // A car_num of 15 bytes without a terminator, and a record of 2040 (past the signed 32-bit range).
    const RecFileInfo record = Record("ABCDEFGHIJKLMNO", 1, Seconds(2040, 7, 1, 8), Seconds(2040, 7, 1, 9));
    EXPECT_EQ(DeviceKeyOf(record), "ABCDEFGHIJKLMNO");
    SYSTEMTIME start{};
    TimeToSystemTime(record.start_time, start);
    search.AddRecordToMap(start, DeviceKeyOf(record), record, false);
    ASSERT_TRUE(search.GetDeviceRecordEntry("ABCDEFGHIJKLMNO", entry));
    // The successful lookup replaces the 7 that the failed one left alone.
    EXPECT_EQ(entry.nKind, 1);
    // Taken as a signed 32-bit number the start would be negative and lead to another year.
    EXPECT_EQ(entry.mapYear.begin()->first, 2040);
    EXPECT_EQ(entry.mapYear.at(2040).at(7).setDay, (std::set<uint16_t>{1}));
}

}  // namespace
}  // namespace zv::search::test
