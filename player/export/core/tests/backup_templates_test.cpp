/*
 * Checks the two CSV templates an operator fills in, from writing them to reading them back as
 * search conditions. The fixture supplies a small language file, from which the header words come,
 * and an empty folder for the templates. Written files are compared through the iconv program
 * rather than the code's own converter, so an error shared by its reading and writing cannot hide.
 * The later tests pass text straight to the parser and need neither the language file nor a
 * template on disk.
 */
#include "player/export/core/backup_templates.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "player/base/core/code_page_string.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/search/core/tests/search_test_support.h"

namespace zv::backup {
namespace {

namespace fs = std::filesystem;
using search::test::Seconds;

// Binary mode and no conversion, so a comparison sees the exact bytes of the file.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The file as an independent converter reads it.
std::string IconvFromCp936(const fs::path& path) {
    // The quotes keep blanks in the path from splitting the shell command.
    const std::string command = "iconv -f CP936 -t UTF-8 '" + path.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    // A status other than 0 means iconv met bytes that are not valid in code page 936, or could
    // not run, and fails the test even if some text came out.
    EXPECT_EQ(::pclose(pipe), 0);
    return out;
}

std::string IconvToCp936(const std::string& utf8) {
    const fs::path in = fs::temp_directory_path() / "utf8-in.txt";
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before iconv opens it.
    std::ofstream(in, std::ios::binary) << utf8;
    FILE* pipe = ::popen(("iconv -f UTF-8 -t CP936 '" + in.string() + "'").c_str(), "r");
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0);
    return out;
}

class BackupTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / "templates";
        fs::remove_all(folder);
        fs::create_directories(folder);
        // UTF-16 text, led by its byte order mark. The header words expected in the tests are the
        // values of these keys.
        const std::wstring language =
            L"\uFEFF[Lang0]\r\nBackup_HdSN_Label=硬盘序列号\r\nBackup_Car_Label=车牌号\r\nBackup_Label_Chn="
            L"通道\r\n"
            L"Backup_Label_StartTime=开始时间\r\nBackup_Label_EndTime=结束时间\r\nBackup_Label_TimePointTo="
            L"时间点\r\n"
            L"Backup_Label_TimePointAfter=之后\r\nBackup_TimePointVal_Label=之前\r\n";
        std::ofstream(folder / "language.ini", std::ios::binary) << WideToUtf16Le(language);
        SetLanguageIndex(0);
        // The language file is a setting of the whole program, not of the fixture, so TearDown has
        // to take it back before the folder goes.
        SetLanguageFile(StringToWString((folder / "language.ini").string()));
    }
    void TearDown() override {
        SetLanguageFile(L"");
        fs::remove_all(folder);
    }
    // Ends with a slash because the template's file name is appended to it directly.
    std::wstring Dir() const { return StringToWString(folder.string()) + L"/"; }

    fs::path folder;
};

TEST_F(BackupTemplatesTest, BothTemplatesAreCodePage936WithCrLfAndAreNeverRewritten) {
    // False asks for the time range template, true for the time point one.
    const auto range = CreateTemplateFile(Dir(), false);
    ASSERT_TRUE(range);
    EXPECT_EQ(*range, Dir() + kTimeRangeTemplateFile);
    EXPECT_EQ(IconvFromCp936(folder / "TimeRangeTemplateFile.csv"),
              "硬盘序列号',车牌号',通道',开始时间',结束时间'\r\n"
              "1000000000123',HuA1234',1-2-3-4-5',2020-01-01 00:00:00',2020-01-01 23:59:59'\r\n");
    ASSERT_TRUE(CreateTemplateFile(Dir(), true));
    EXPECT_EQ(IconvFromCp936(folder / "TimePointTemplateFile.csv"),
              "硬盘序列号',车牌号',通道',时间点',之后',之前'\r\n"
              "1000000000123',HuA1234',1-2-3-4-5',2020-01-01 00:00:00',10,10\r\n");

    // Stands for an operator's changes. A second request returns the same path and leaves these
    // bytes alone.
    std::ofstream(folder / "TimeRangeTemplateFile.csv", std::ios::binary) << "edited";
    EXPECT_EQ(CreateTemplateFile(Dir(), false), Dir() + kTimeRangeTemplateFile);
    EXPECT_EQ(ReadAll(folder / "TimeRangeTemplateFile.csv"), "edited");
    // A missing folder is not created; the call returns no path.
    EXPECT_FALSE(CreateTemplateFile(Dir() + L"missing/", false));
}

TEST_F(BackupTemplatesTest, TheProgramsOwnTemplatesImportAsTheirSamples) {
    ASSERT_TRUE(CreateTemplateFile(Dir(), false));
    // Reads back the file just written, so a change to the sample line, the apostrophes or the
    // code page on one side only shows up here.
    const auto range = ImportTemplateFile((folder / "TimeRangeTemplateFile.csv").string());
    ASSERT_TRUE(range);
    EXPECT_FALSE(range->timePoint);
    ASSERT_EQ(range->rows.size(), 1u);
    const BackupSearchCondition& row = range->rows[0];
    // The apostrophe that ends the cell in the file is dropped.
    EXPECT_EQ(row.strHdSN, L"1000000000123");
    EXPECT_EQ(row.strCarNum, L"HuA1234");
    // Channel n sets bit n - 1, so 1-2-3-4-5 gives 1 + 2 + 4 + 8 + 16 = 31.
    EXPECT_EQ(row.wChannelMask, 31);
    EXPECT_EQ(row.nTimeType, 0);
    EXPECT_EQ(SecondsOf(row.stStart), Seconds(2020, 1, 1));
    EXPECT_EQ(SecondsOf(row.stEnd), Seconds(2020, 1, 1, 23, 59, 59));

    ASSERT_TRUE(CreateTemplateFile(Dir(), true));
    const auto point = ImportTemplateFile((folder / "TimePointTemplateFile.csv").string());
    ASSERT_TRUE(point);
    EXPECT_TRUE(point->timePoint);
    ASSERT_EQ(point->rows.size(), 1u);
    EXPECT_EQ(point->rows[0].nTimeType, 1);
    EXPECT_EQ(SecondsOf(point->rows[0].stStart), Seconds(2020, 1, 1));
    EXPECT_EQ(point->rows[0].wBeforeSec, 10);  // no apostrophe to drop
    EXPECT_EQ(point->rows[0].wAfterSec, 10);

    EXPECT_FALSE(ImportTemplateFile((folder / "missing.csv").string()));
    // The added letter names a file that does not exist.
    EXPECT_TRUE(ImportTemplateFile((folder / "language.ini").string() + "x") == std::nullopt);
}

TEST_F(BackupTemplatesTest, ChineseCellsComeBackFromAnOutsideConvertersCodePage936) {
    // The header words differ from those of the program's own template, so the import cannot
    // depend on them.
    const std::string text = IconvToCp936(
        "序列号',车牌',通道',开始',结束'\r\n"
        "SN粤',粤B12345',1-16',2024-05-01 08:00:00',2024-05-01 09:00:00'\r\n");
    const ImportedTemplate imported = ParseTemplateText(text);
    ASSERT_EQ(imported.rows.size(), 1u);
    EXPECT_EQ(imported.rows[0].strHdSN, L"SN粤");
    EXPECT_EQ(imported.rows[0].strCarNum, L"粤B12345");
    // The dash separates single channels and does not mean a range: 1-16 sets the bits of channels
    // 1 and 16, 0x0001 + 0x8000.
    EXPECT_EQ(imported.rows[0].wChannelMask, 0x8001);
}

// Runs one header and at most one line through the parser per case. A line's own cell count sets
// its time type, five for a range and six for a point, while the header's count decides which test
// the line must pass to be kept. That is why a line of one kind can survive under a header of the
// other.
TEST(BackupTemplateLines, EachLineByItsCellCountAndKeptByTheHeadersTest) {
    struct Case {
        const char* name;
        std::string text;
        size_t rows;
        int timeType;
        uint32_t start;
        uint16_t mask, before, after;
    };
    // Only the number of cells matters in these headers: five here, six in the next.
    const std::string range = "a',b',c',d',e'\r\n";
    const std::string point = "a',b',c',d',e',f'\r\n";
    // In the trailing comma case the empty text after the last comma is a sixth cell. The end time
    // is then read as a number of seconds, which stops at the first dash and gives 2024. In the
    // channels case 0, 17 and x set nothing, and the repeated 2 sets its bit once, giving 0x2.
    const Case cases[] = {
        {"range line", range + "S',C',16',2024-01-02 03:04:05',2024-01-02 04:00:00'\r\n", 1, 0,
         Seconds(2024, 1, 2, 3, 4, 5), 0x8000, 0, 0},
        {"channels 0, 17, x and 2-2", range + "S',C',0-17-x-2-2',2024-01-02 03:04:05',2024-01-02 04:00:00'",
         1, 0, Seconds(2024, 1, 2, 3, 4, 5), 0x2, 0, 0},
        {"trailing comma makes a point line",
         range + "S',C',1',2024-01-02 03:04:05',2024-01-02 04:00:00',\r\n", 1, 1,
         Seconds(2024, 1, 2, 3, 4, 5), 1, 2024, 0},
        {"two blanks leave the time zero", range + "S',C',1',2024-01-02  03:04:05',2024-01-02  04:00:00'", 0,
         0, 0, 1, 0, 0},
        {"point header keeps range lines with a year",
         point + "S',C',1',2024-01-02 03:04:05',2024-01-02 04:00:00'", 1, 0, Seconds(2024, 1, 2, 3, 4, 5), 1,
         0, 0},
        {"point line", point + "',',3',2024-01-02 03:04:05',7',9'", 1, 1, Seconds(2024, 1, 2, 3, 4, 5), 4, 7,
         9},
        {"point line kept by its seconds", point + "',C',',',5,", 1, 1, 0, 0, 5, 0},
        {"nothing named", point + "',',',2024-01-02 03:04:05',7',9'", 0, 0, 0, 0, 0, 0},
        {"empty file", "", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportedTemplate imported = ParseTemplateText(c.text);
        // Ends the whole test when it fails, so the cases after a wrong row count are not run.
        ASSERT_EQ(imported.rows.size(), c.rows);
        // Without a row there is nothing to compare, so the other expected values of such a case
        // are not used.
        if (c.rows == 0) continue;
        const BackupSearchCondition& row = imported.rows[0];
        EXPECT_EQ(row.nTimeType, c.timeType);
        EXPECT_EQ(SecondsOf(row.stStart), c.start);
        EXPECT_EQ(row.wChannelMask, c.mask);
        EXPECT_EQ(row.wBeforeSec, c.before);
        EXPECT_EQ(row.wAfterSec, c.after);
    }
}

// The date is stored before the check that rejects it, so a caller cannot take a false result to
// mean an unchanged time. Only a text that does not split into a full date and a time leaves the
// fields alone.
TEST(GetFormatTime, KeepsWhatItWroteBeforeAFailure) {
    SYSTEMTIME t{};
    EXPECT_TRUE(GetFormatTime(L"2024-2-9 3:4:5", t));
    EXPECT_EQ(SecondsOf(t), Seconds(2024, 2, 9, 3, 4, 5));
    SYSTEMTIME month13{};
    EXPECT_FALSE(GetFormatTime(L"2024-13-09 03:04:05", month13));
    EXPECT_EQ(month13.wYear, 2024);
    EXPECT_EQ(month13.wMonth, 13);
    EXPECT_EQ(month13.wDay, 9);
    // The time of day is not stored once the date has failed, so 03 never arrives here.
    EXPECT_EQ(month13.wHour, 0);
    SYSTEMTIME untouched{};
    // The first text has no time and the second no day, so neither gets as far as storing a field.
    EXPECT_FALSE(GetFormatTime(L"2024-01-01", untouched));
    EXPECT_FALSE(GetFormatTime(L"2024-01 03:04:05", untouched));
    EXPECT_EQ(untouched.wYear, 0);
}

TEST(ParseTemplateText, CutsLongSerialsAndCarsTo99Characters) {
    // Plain letters, so one byte is one character and the cut from 150 to 99 is the same in both.
    const std::string longCell(150, 'A');
    const ImportedTemplate imported = ParseTemplateText("a',b',c',d',e'\r\n" + longCell + "'," + longCell +
                                                        "',1',2024-01-02 03:04:05',2024-01-02 04:00:00'");
    ASSERT_EQ(imported.rows.size(), 1u);
    EXPECT_EQ(imported.rows[0].strHdSN.size(), 99u);
    EXPECT_EQ(imported.rows[0].strCarNum.size(), 99u);
}

}  // namespace
}  // namespace zv::backup
