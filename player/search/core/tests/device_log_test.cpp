/*
 * Writes small log.bin files with LogBin and checks both ways their entries come out again.
 * ReadDeviceLogFile loads a file into two rings in memory, which QueryDeviceLog then filters and
 * answers newest first. SearchDeviceLogOfFolder and SearchDeviceLogOnDisk load the file themselves
 * and file the entries under kDeviceLogKey, in the same year, month, day and channel maps that
 * recordings use.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "player/base/core/code_page_string.h"
#include "player/base/core/language_text.h"
#include "player/base/core/program_paths.h"
#include "player/search/core/search_record_file.h"
#include "player/search/core/tests/log_bin.h"
#include "player/search/core/tests/search_test_support.h"

namespace zv::search::test {
namespace {
namespace fs = std::filesystem;

class DeviceLog : public ::testing::Test {
protected:
    void SetUp() override {
        // The language is a global setting that one test below changes, so it is put back before
        // each test.
        zv::SetLanguageIndex(2);
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = fs::temp_directory_path() / ("zv_device_log_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        path = (folder / "log.bin").string();
        search.SetClock(FixedClock(2024, 6, 1));
    }
    void TearDown() override { fs::remove_all(folder); }

    // The default query has mode 0, which looks at type and time. Its type 0x40 and full time
    // range let through the log types 0, 1 and 3 that the query tests load.
    std::vector<DeviceLogRecord> Query(DeviceLogQuery query = {0, 0x40, 0, 0xFFFFFFFF}) {
        auto result = std::make_unique<DeviceLogQueryResult>();
        const uint16_t count = search.QueryDeviceLog(query, *result);
        EXPECT_EQ(count, result->count);
        return std::vector<DeviceLogRecord>(result->records, result->records + count);
    }
    // The entries filed under "*ZV*", in filing order.
    std::vector<RecFileInfo> Filed() {
        std::vector<RecFileInfo> entries;
        DeviceRecordEntry entry;
        // No entry under the key gives an empty vector, which the tests read as "nothing filed".
        if (!search.GetDeviceRecordEntry(kDeviceLogKey, entry)) return entries;
        EXPECT_EQ(entry.nKind, 2);
        // Entries come by year, month, day and channel first, and in the list's own order only
        // within one day and channel. A test that checks positions must keep its entries together
        // there.
        for (const auto& [year, months] : entry.mapYear)
            for (const auto& [month, days] : months)
                for (const auto& [day, channels] : days.mapDay)
                    for (const auto& [channel, list] : channels)
                        entries.insert(entries.end(), list.lstRecFile.begin(), list.lstRecFile.end());
        return entries;
    }

    fs::path folder;
    std::string path;
    CSearchRecordFile search;
};

TEST_F(DeviceLog, LoadsTwoRingsAndAnswersNewestFirst) {
    const uint32_t t0 = Seconds(2024, 5, 1);
    struct Case {
        const char* name;
        LogBin file;
        std::vector<std::pair<uint8_t, uint32_t>> expected;  // type, time; newest first
    };
    const Case cases[] = {
        {"empty slot in the middle is skipped",
         LogBin().Add(0x10, t0).Add(255, t0 + 5).Add(0x11, t0 + 9),
         {{0x11, t0 + 9}, {0x10, t0}}},
        {"a partial last record is dropped", LogBin().Add(0x10, t0).Tail(20), {{0x10, t0}}},
        {"equal times: alarm ring first", LogBin().Add(0x12, t0).Add(0x01, t0), {{0x01, t0}, {0x12, t0}}},
        {"out of order files are sorted",
         LogBin().Add(0x13, t0 + 50).Add(0x13, t0 + 10).Add(0x13, t0 + 30),
         {{0x13, t0 + 50}, {0x13, t0 + 30}, {0x13, t0 + 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the file and loads it into the same object, so a load has to
        // replace the rings; otherwise records of the case before would be counted too.
        c.file.Write(path);
        ASSERT_EQ(search.ReadDeviceLogFile(path), 0);
        const std::vector<DeviceLogRecord> found = Query();
        ASSERT_EQ(found.size(), c.expected.size());
        for (size_t i = 0; i < found.size(); ++i) {
            // The unary plus turns the byte into an int, so a failure prints a number and not a
            // character.
            EXPECT_EQ(+found[i].type, c.expected[i].first) << i;
            EXPECT_EQ(+found[i].time, c.expected[i].second) << i;
        }
    }
}

TEST_F(DeviceLog, ARingKeepsTheLast512AndQueriesFilterByTypeAndTime) {
    const uint32_t t0 = Seconds(2024, 5, 1);
    LogBin file;
    // These 600 and the 0x30 entry below go into the same ring: 601 entries for 512 places, so
    // those with i from 0 to 88 are lost and t0 + 89 is the oldest left.
    for (uint32_t i = 0; i < 600; ++i) file.Add(0x10, t0 + i);
    file.Add(0x00, t0 + 1000).Add(0x30, t0 + 2000);
    file.Write(path);
    ASSERT_EQ(search.ReadDeviceLogFile(path), 0);
    std::vector<DeviceLogRecord> all = Query();
    ASSERT_EQ(all.size(), 513u);  // 512 of ring 1 (which holds log type 3 too) and 1 of ring 2
    EXPECT_EQ(+all[0].time, t0 + 2000);
    EXPECT_EQ(+all[2].time, t0 + 599);
    EXPECT_EQ(+all.back().time, t0 + 89);  // the oldest 89 were overwritten

    EXPECT_EQ(Query({0, 0x30, 0, 0xFFFFFFFF}).size(), 1u);  // type and time
    // The ten are t0 + 590 to t0 + 599. The entries at t0 + 1000 and t0 + 2000 lie inside the
    // range but have other types.
    EXPECT_EQ(Query({0, 0x10, t0 + 590, t0 + 2000}).size(), 10u);
    // No entry lies between 5 and 6, so the one answer shows that mode 1 ignores the times.
    EXPECT_EQ(Query({1, 0x00, 5, 6}).size(), 1u);                  // type only
    // The type 0x00 alone would match one entry; two answers show that it is ignored here. Both
    // entries lie exactly on a bound, so the range includes its ends.
    EXPECT_EQ(Query({7, 0x00, t0 + 1000, t0 + 2000}).size(), 2u);  // time only

    search.FreeDeviceLog();
    EXPECT_TRUE(Query().empty());
    EXPECT_EQ(search.ReadDeviceLogFile((folder / "missing").string()), -1);
    EXPECT_TRUE(Query().empty());
}

// An unknown subtype of a known type still answers true, while a type from 7 up answers false. The
// text is set to Log_UnknownType in both situations, so a caller can show it without looking at
// the result.
TEST_F(DeviceLog, TypeTexts) {
    const struct {
        int type;
        int subtype;
        const wchar_t* key;
        bool known;
    } cases[] = {
        {0, 2, L"Log_MTDBegin", true},         {1, 10, L"Log_UnknownType", true},
        {1, 11, L"Log_LoginFailed", true},     {1, 13, L"Log_LocalUpdat", true},
        {4, 7, L"Log_UnknownType", true},      {5, 1, L"Log_N0SIMCard", true},
        {6, 7, L"Log_RolloverRecovery", true}, {6, 8, L"Log_UnknownType", true},
        {7, 0, L"Log_UnknownType", false},     {15, 15, L"Log_UnknownType", false},
    };
    for (const auto& c : cases) {
        std::wstring text;
        EXPECT_EQ(CSearchRecordFile::GetDeviceLogTypeText(c.type, c.subtype, text), c.known) << c.type;
        EXPECT_EQ(text, GetLangString(c.key)) << c.type << " " << c.subtype;
    }
}

TEST_F(DeviceLog, FilesEntriesWithTrimmedTextsCutOnCharacterBoundaries) {
    const uint32_t t0 = Seconds(2024, 5, 2, 8);
    // Sixteen characters of two bytes each; the first 31 bytes therefore end with half of the
    // sixteenth, and 30 bytes must remain.
    const std::string chinese = zv::WideToCodePage936(L"一二三四五六七八九十一二三四五六");  // 32 bytes
    LogBin()
        .Add(0x10, t0, " \r\n a")
        .Add(0x47, t0 + 1, std::string(31, 'x'), 'y')  // byte 36 is not part of the text
        .Add(0x1A, t0 + 2, chinese.substr(0, 31))      // ends inside a character
        .Add(0x67, t0 + 3, "\r\nshort\r\n  ")
        .Add(0x20, Seconds(1999, 1, 1), "before the window")
        .Write(path);
    search.SearchDeviceLogOfFolder(StringToWString(folder.string()));
    const std::vector<RecFileInfo> entries = Filed();
    ASSERT_EQ(entries.size(), 4u);  // newest first, the 1999 entry outside the window
    // Reads zero-terminated text at a byte offset inside the record: the type text starts at 0 and
    // the entry's own text at 20.
    const auto text = [](const RecFileInfo& e, size_t at) {
        return std::string(reinterpret_cast<const char*>(&e) + at);
    };
    // 0x67 splits into type 6 and subtype 7, the pair that the table above names
    // Log_RolloverRecovery. In the same way 0x1A below is type 1, subtype 10, which is unknown.
    EXPECT_EQ(text(entries[0], 0), zv::WideToCodePage936(GetLangString(L"Log_RolloverRecovery")));
    EXPECT_EQ(text(entries[0], 20), "short");
    EXPECT_EQ(text(entries[1], 20), chinese.substr(0, 30));
    EXPECT_EQ(text(entries[1], 0), zv::WideToCodePage936(GetLangString(L"Log_UnknownType")));
    EXPECT_EQ(text(entries[2], 20), std::string(31, 'x'));
    // From " \r\n a" only the part up to the line break is removed; the space after it stays.
    EXPECT_EQ(text(entries[3], 20), " a");
    EXPECT_EQ(+entries[3].chnno, 1);
    EXPECT_EQ(+entries[3].source_kind, 0);
    EXPECT_EQ(+entries[3].start_time, t0);
    EXPECT_EQ(DeviceKeyOf(entries[3]), "*ZV*");

    // A type text longer than its field is cut after a whole character.
    zv::SetLanguageIndex(3);
    LogBin().Add(0x67, t0).Write(path);
    search.SearchDeviceLogOfFolder(StringToWString(folder.string()));
    const std::string russian = zv::WideToCodePage936(GetLangString(L"Log_RolloverRecovery"));
    // Makes sure the text really is too long for its field, as otherwise the check of the cut
    // would prove nothing.
    ASSERT_GT(russian.size(), 19u);
    const std::vector<RecFileInfo> cut = Filed();
    ASSERT_EQ(cut.size(), 1u);
    // The field has 20 bytes, one of them for the closing zero. Cyrillic letters take two bytes in
    // code page 936, so a cut at 19 would leave half a letter and the text ends at 18.
    EXPECT_EQ(text(cut[0], 0), russian.substr(0, 18));
}

TEST_F(DeviceLog, APipeNamedLogBinIsRefusedAtOnceAndClearsTheResults) {
    LogBin().Add(0x10, Seconds(2024, 5, 1)).Write(path);
    search.SearchDeviceLogOfFolder(StringToWString(folder.string()));
    ASSERT_EQ(Filed().size(), 1u);
    fs::remove(path);
    // Opening a pipe for reading normally waits until someone writes to it. Nobody does here, so a
    // load that simply opened the path would hang the test.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(search.ReadDeviceLogFile(path), -1);
    search.SearchDeviceLogOfFolder(StringToWString(folder.string()));
    EXPECT_TRUE(Filed().empty());
}

TEST_F(DeviceLog, TheDiskSearchFilesTheLogOfEveryRootInItsFatName) {
    FakeVolumes volumes;
    for (const char* card : {"a", "b"}) {
        fs::create_directories(folder / card);
        // The .RPO file is what makes each folder count as a recorder root; without it the log
        // beside it would not be looked for.
        std::ofstream(folder / card / "FC00001.RPO") << "x";
        volumes.Add((folder / card).string(), 1);
    }
    LogBin().Add(0x10, Seconds(2024, 5, 1)).Write(folder / "a/LOG.BIN");
    LogBin().Add(0x11, Seconds(2024, 5, 2)).Add(0x12, Seconds(2024, 5, 3)).Write(folder / "b/log.bin");
    CSearchRecordFile disk(&volumes);
    disk.SearchDeviceLogOnDisk(0, 0);
    DeviceRecordEntry entry;
    ASSERT_TRUE(disk.GetDeviceRecordEntry(kDeviceLogKey, entry));
    // Day 1 comes from card a and days 2 and 3 from card b, so both roots were read, whether the
    // file is called LOG.BIN or log.bin.
    EXPECT_EQ(entry.mapYear.at(2024).at(5).setDay, (std::set<uint16_t>{1, 2, 3}));

    g_bDriveScanBusy = true;  // a refused scan leaves the results alone
    disk.SearchDeviceLogOnDisk(0, 0);
    // The flag is global; left set, it would refuse the drive scans of later tests.
    g_bDriveScanBusy = false;
    EXPECT_TRUE(disk.GetDeviceRecordEntry(kDeviceLogKey, entry));
}

}  // namespace
}  // namespace zv::search::test
