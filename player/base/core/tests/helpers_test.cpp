/*
 * Checks the small helpers for recording time, text splitting, file names, folders and the GPS
 * correction against known values. The GPS grid is state shared by the whole process: the fixture
 * loads a made-up table once for its tests, while the separate table tests replace it and leave it
 * empty. A test that expects a correction therefore has to run under the fixture.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "player/base/core/file_names.h"
#include "player/base/core/gps_correction.h"
#include "player/base/core/record_time.h"
#include "player/base/core/string_split.h"
#include "player/base/core/tests/temp_path.h"
#include "player/base/core/text_convert.h"
#include "testing/pipe_without_writer.h"

namespace {

using zv::shell::test::TempPath;

// The fields follow the order of SYSTEMTIME, so the third number is the day of the week (0
// Sunday), not the day.
struct TimeCase {
    uint32_t seconds;
    SYSTEMTIME time;
};

TEST(RecordTime, ConvertsTheWholeUnsignedRangeBothWays) {
    // The cases straddle the signed 32-bit limit (2147483647 and 2147483648) and cover the leap
    // day of 2000, the missing one of 2100 and the last unsigned second.
    const TimeCase cases[] = {
        {0u, {1970, 1, 4, 1, 0, 0, 0, 0}},
        {2147483647u, {2038, 1, 2, 19, 3, 14, 7, 0}},
        {2147483648u, {2038, 1, 2, 19, 3, 14, 8, 0}},
        {951868799u, {2000, 2, 2, 29, 23, 59, 59, 0}},
        {4102444800u, {2100, 1, 5, 1, 0, 0, 0, 0}},
        {4107542400u, {2100, 3, 1, 1, 0, 0, 0, 0}},
        {4294967295u, {2106, 2, 0, 7, 6, 28, 15, 0}},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.seconds);
        SYSTEMTIME t{};
        TimeToSystemTime(c.seconds, t);
        EXPECT_EQ(t.wYear, c.time.wYear);
        EXPECT_EQ(t.wMonth, c.time.wMonth);
        EXPECT_EQ(t.wDayOfWeek, c.time.wDayOfWeek);
        EXPECT_EQ(t.wDay, c.time.wDay);
        EXPECT_EQ(t.wHour, c.time.wHour);
        EXPECT_EQ(t.wMinute, c.time.wMinute);
        EXPECT_EQ(t.wSecond, c.time.wSecond);
        // Preset to 1 so that the 0 of the first case proves a write.
        uint64_t back = 1;
        SystemTimeToTime(c.time, back);
        EXPECT_EQ(back, c.seconds);
    }
}

TEST(RecordTime, InvalidOrOutOfRangeFieldsGiveZero) {
    const SYSTEMTIME cases[] = {
        {2100, 2, 0, 29, 0, 0, 0, 0},                                     // 2100 is no leap year
        {2020, 13, 0, 1, 0, 0, 0, 0},                                     // month
        {2020, 1, 0, 1, 24, 0, 0, 0},                                     // hour
        {1969, 12, 0, 31, 23, 59, 59, 0}, {2106, 2, 0, 7, 6, 28, 16, 0},  // one second past the range
    };
    for (const SYSTEMTIME& t : cases) {
        uint64_t out = 1;
        SystemTimeToTime(t, out);
        EXPECT_EQ(out, 0u) << t.wYear << "-" << t.wMonth << "-" << t.wDay;
    }
}

TEST(RecordTime, DaysInMonthFollowsTheGregorianLeapRule) {
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 4), 30);
    EXPECT_EQ(DaysInMonth(2023, 12), 31);
    EXPECT_EQ(DaysInMonth(2023, 0), 0);
}

TEST(RecordTime, DayOfWeekAgreesWithTheCivilCalendarFrom1990To2100) {
    using namespace std::chrono;
    // Walks every day, leap years and the century year 2100 included, and takes the expected
    // weekday from the standard library.
    for (sys_days d = sys_days{year{1990} / January / 1}; d <= sys_days{year{2100} / December / 31};
         d += days{1}) {
        const year_month_day ymd{d};
        const int expected = static_cast<int>(weekday{d}.c_encoding());
        ASSERT_EQ(
            DayOfWeek(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                      static_cast<int>(static_cast<unsigned>(ymd.day()))),
            expected)
            << static_cast<int>(ymd.year()) << "-" << static_cast<unsigned>(ymd.month()) << "-"
            << static_cast<unsigned>(ymd.day());
    }
    EXPECT_EQ(DayOfWeek(2024, 3, 1), 5);  // a Friday
    // Each tuple breaks one bound; the 0 returned for it cannot be told from a Sunday.
    for (auto [y, m, d] : {std::tuple{0, 1, 1}, {2024, 0, 1}, {2024, 13, 1}, {2024, 1, 0}, {2024, 1, 32}})
        EXPECT_EQ(DayOfWeek(y, m, d), 0);
}

TEST(SplitWString, KeepsEmptyFields) {
    // "a::b:c" shows that a single colon does not match the separator "::".
    const struct {
        std::wstring text, separator;
        std::vector<std::wstring> fields;
    } cases[] = {
        {L"1,2,3", L",", {L"1", L"2", L"3"}},
        {L"a;;b", L";", {L"a", L"", L"b"}},
        {L"", L",", {L""}},
        {L"a,", L",", {L"a", L""}},
        {L",a", L",", {L"", L"a"}},
        {L"a::b:c", L"::", {L"a", L"b:c"}},
        {L"abc", L"", {L"abc"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitWString(c.text, c.separator), c.fields) << WStringToString(c.text);
}

TEST(SplitWString, ToIntReadsNonNumbersAsZeroAndHoldsTheRange) {
    EXPECT_EQ(SplitWStringToInt(L"1,x,3", L","), (std::vector<int>{1, 0, 3}));
    // The number reader skips the leading space of " 7", gives 0 for the empty field and stops at
    // the "a" of "12abc".
    EXPECT_EQ(SplitWStringToInt(L"-5, 7,,12abc", L","), (std::vector<int>{-5, 7, 0, 12}));
    EXPECT_EQ(SplitWStringToInt(L"99999999999;-99999999999", L";"), (std::vector<int>{INT_MAX, INT_MIN}));
}

TEST(SanitizeFileName, GivesNamesEveryFileSystemTakes) {
    // con.txt, Com1 and nul get an underscore in front, while "lpt9.a.b" and "com10.txt" stay.
    // Forbidden characters, spaces at the ends and a final dot are replaced one for one, and an
    // empty name becomes "_".
    const struct {
        std::wstring in, out;
    } cases[] = {
        {L"con.txt", L"_con.txt"},
        {L"a:b?", L"a_b_"},
        {L"name.", L"name_"},
        {L" x ", L"_x_"},
        {L"", L"_"},
        {L"Com1", L"_Com1"},
        {L"nul", L"_nul"},
        {L"lpt9.a.b", L"lpt9.a.b"},
        {L"com10.txt", L"com10.txt"},
        {L"a\tb\x7f<>\"/\\|*", L"a_b________"},
        {L"a\x85"
         L"b\x9f",
         L"a_b_"},  // the second block of control characters too
        {L"中文 录像.krd", L"中文 录像.krd"},
    };
    for (const auto& c : cases) EXPECT_EQ(SanitizeFileName(c.in), c.out) << WStringToString(c.in);
}

TEST(CreateMultiLevelDirectory, CreatesEveryMissingLevel) {
    const std::filesystem::path root = TempPath("dirs");
    EXPECT_EQ(CreateMultiLevelDirectory(StringToWString((root / "a" / "录像" / "c").string())), 0);
    EXPECT_TRUE(std::filesystem::is_directory(root / "a" / "录像" / "c"));
    // One part alone names no folder below a root.
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder moves into the temporary one so that a folder created by mistake would
    // land there and be removed with it.
    std::filesystem::current_path(root);
    // 0 is returned although nothing is created, so 0 does not prove that the folder exists.
    EXPECT_EQ(CreateMultiLevelDirectory(L"single"), 0);
    EXPECT_FALSE(std::filesystem::exists(root / "single"));
    // Left before the removal, so that the process does not stay in a deleted folder.
    std::filesystem::current_path(before);
    std::filesystem::remove_all(root);
}

// A grid whose values are the grid points' own position moved by a fixed offset: the correction then
// moves every inside position by that offset (to within the halving of the ten iterations).
class GpsCorrection : public testing::Test {
protected:
    static constexpr double kLonOffset = -0.00512;
    static constexpr double kLatOffset = -0.00256;

    static void SetUpTestSuite() {
        const std::string path = TablePath();
        FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        for (int r = 0; r < kGpsGridRows; ++r) {
            for (int c = 0; c < kGpsGridColumns; ++c) {
                // Hundred-thousandths of a degree, longitude first, row by row from the south: the
                // first point is 7200000 - 512 = 7199488 and 1000000 - 256 = 999744.
                std::fprintf(file, "%d %d\n", 7200000 + 10000 * c + static_cast<int>(kLonOffset * 100000),
                             1000000 + 10000 * r + static_cast<int>(kLatOffset * 100000));
            }
        }
        std::fclose(file);
        ASSERT_TRUE(zv::LoadGpsOffsetTableFrom(StringToWString(path), kGpsGridPoints));
    }
    static void TearDownTestSuite() { std::filesystem::remove(TablePath()); }
    static std::string TablePath() { return TempPath("gps.txt").string(); }
    static double Expected(double value, double offset) {
        // Each iteration halves the remaining distance, so after ten of them 1/1024 of the offset
        // is missing: -0.00512 becomes -0.005115, and 116.3 ends at 116.294885.
        return value + offset * (1 - std::ldexp(1.0, -10));
    }
};

TEST_F(GpsCorrection, MovesInsidePositionsAndEdgePositionsByTheGrid) {
    // 137.9 is the last column and 54.9 the last row, where a cell has no neighbour to the east or
    // north.
    const struct {
        double lon, lat;
    } cases[] = {{116.3, 39.9}, {72.05, 10.05}, {137.9, 54.9}, {137.9, 30.05}, {100.05, 54.9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lon << "," << c.lat);
        double lon = 0, lat = 0;
        ASSERT_EQ(CorrectGpsByTable(c.lon, c.lat, lon, lat), 0);
        EXPECT_NEAR(lon, Expected(c.lon, kLonOffset), 1e-9);
        EXPECT_NEAR(lat, Expected(c.lat, kLatOffset), 1e-9);
    }
}

TEST_F(GpsCorrection, PositionsOutsideTheGridStayAsTheyAre) {
    // For the last case 72.001 - 0.00512 = 71.99588, which is west of the grid's edge at 72.
    const struct {
        double lon, lat;
    } cases[] = {{71.99, 30.0},
                 {138.0, 30.0},
                 {100.0, 9.99},
                 {100.0, 55.0},
                 {NAN, 30.0},
                 {100.0, NAN},
                 // inside, but the correction's first estimate leaves the grid to the west
                 {72.001, 30.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lon << "," << c.lat);
        double lon = 1, lat = 1;
        EXPECT_EQ(CorrectGpsByTable(c.lon, c.lat, lon, lat), -2);
        // NaN is unequal to itself, so an unchanged NaN needs the isnan test.
        EXPECT_TRUE(lon == c.lon || (std::isnan(lon) && std::isnan(c.lon)));
        EXPECT_TRUE(lat == c.lat || (std::isnan(lat) && std::isnan(c.lat)));
    }
}

TEST_F(GpsCorrection, WithFourCornersOnlyTheLastColumnAndRowStayAsTheyAre) {
    // 137.85 still has a column to its east at 137.9 and is corrected; 137.9 has none, and 54.9
    // has no row to its north.
    const struct {
        double lon, lat;
        int result;
    } cases[] = {
        {116.3, 39.9, 0}, {137.85, 30.05, 0}, {137.9, 30.05, -2}, {100.05, 54.9, -2}, {71.99, 30.0, -2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lon << "," << c.lat);
        double lon = 1, lat = 1;
        ASSERT_EQ(zv::CorrectGpsIteration(c.lon, c.lat, lon, lat, zv::GridEdge::kFourCornersOnly), c.result);
        EXPECT_NEAR(lon, c.result == 0 ? Expected(c.lon, kLonOffset) : c.lon, 1e-9);
        EXPECT_NEAR(lat, c.result == 0 ? Expected(c.lat, kLatOffset) : c.lat, 1e-9);
    }
}

TEST(GpsTable, AShortOrMissingTableIsRefused) {
    const std::string path = TempPath("gpsshort.txt").string();
    std::ofstream(path) << "7200000 1000000\n7210000 1000000\n";
    EXPECT_TRUE(zv::LoadGpsOffsetTableFrom(StringToWString(path), 2));
    // The same file passes for 2 points and fails for 3, so the count asked for decides, not the
    // file alone.
    EXPECT_FALSE(zv::LoadGpsOffsetTableFrom(StringToWString(path), 3));
    EXPECT_FALSE(zv::LoadGpsOffsetTableFrom(StringToWString(path), kGpsGridPoints + 1));
    EXPECT_FALSE(zv::LoadGpsOffsetTableFrom(L"/nonexistent/table.txt", 2));
    std::filesystem::remove(path);
    double lon = 0, lat = 0;
    EXPECT_EQ(CorrectGpsByTable(116.3, 39.9, lon, lat), -2);  // an empty grid corrects nothing
}

TEST(GpsTable, APipeOrAFolderAsTheTableIsRefusedWithoutWaiting) {
    const std::filesystem::path pipe = TempPath("gpspipe.txt");
    // mkfifo fails on an existing name, such as one left by an aborted run.
    std::filesystem::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Starts as true, so that false can come from the load alone.
    bool loaded = true;
    EXPECT_TRUE(zv::test::ReturnsWithoutWriter(
        pipe, [&] { loaded = zv::LoadGpsOffsetTableFrom(StringToWString(pipe.string()), 2); }));
    EXPECT_FALSE(loaded);
    // The folder that holds the pipe serves as the table here: it can be opened for reading but is
    // no regular file.
    EXPECT_FALSE(zv::LoadGpsOffsetTableFrom(StringToWString(pipe.parent_path().string()), 2));
    std::filesystem::remove(pipe);
}

}  // namespace
