/*
 * Checks how backup conditions select recordings and limit the search. Conditions are filtered by
 * a device's serial or car number, then a record is matched against each one's car, channels and
 * time window and clipped to that window. The union of the conditions gives the range to search,
 * and the date helpers supply its limits. Expected times are mostly built from calendar fields as
 * recording seconds, so that both forms of time can be compared as numbers.
 */
#include "player/export/core/backup_conditions.h"

#include <gtest/gtest.h>

#include "player/export/core/tests/backup_test_support.h"

namespace zv::backup {
namespace {

using search::test::Record;
using search::test::Seconds;
using test::Condition;
using test::Time;

TEST(FilterConditionsByText, MatchesByContainedPatternIgnoringAsciiCase) {
    // The condition holds the pattern and the given text is searched for it, not the other way
    // round. An empty pattern is contained in every text, while an empty text contains only the
    // empty pattern.
    const std::vector<BackupSearchCondition> conditions = {
        Condition(L"", L"", 1, {}, {}),          // 0: matches anything
        Condition(L"ab12", L"hua", 1, {}, {}),   // 1
        Condition(L"XYZ", L"B1234", 1, {}, {}),  // 2
        Condition(L"Ab12", L"粤B", 1, {}, {}),   // 3
    };
    struct Case {
        std::wstring text;
        bool byCar;
        std::vector<size_t> expected;
    };
    // For the car "粤B12345", condition 2 matches by "B1234" and condition 3 by "粤B". In "ä粤B" the
    // digits are missing, so condition 2 drops out. The flag picks the field: false compares the
    // serial, true the car number.
    const Case cases[] = {
        {L"SN-AB1234", false, {0, 1, 3}}, {L"sn-ab1234", false, {0, 1, 3}}, {L"", false, {0}},
        {L"HuA1234", true, {0, 1}},       {L"粤B12345", true, {0, 2, 3}},   {L"粤b12345", true, {0, 2, 3}},
        {L"ä粤B", true, {0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToString(c.text));
        std::vector<BackupSearchCondition> out;
        EXPECT_TRUE(FilterConditionsByText(c.text, c.byCar, conditions, out));
        ASSERT_EQ(out.size(), c.expected.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].strHdSN, conditions[c.expected[i]].strHdSN);
            EXPECT_EQ(out[i].strCarNum, conditions[c.expected[i]].strCarNum);
        }
    }
    std::vector<BackupSearchCondition> out;
    // Only a-z change case.
    EXPECT_FALSE(FilterConditionsByText(L"ä", true, {Condition(L"", L"Ä", 1, {}, {})}, out));
    EXPECT_FALSE(FilterConditionsByText(L"none", false, {conditions[2]}, out));
    EXPECT_TRUE(out.empty());
    // With no conditions at all the filter succeeds and gives an empty list; it fails only where
    // conditions were given and none matched.
    EXPECT_TRUE(FilterConditionsByText(L"none", false, {}, out));
    EXPECT_TRUE(out.empty());
}

TEST(GetFileSearchStartAndEndTime, MeetsTheWindowWithInclusiveBoundsAndClipsToIt) {
    const uint32_t from = Seconds(2024, 5, 1, 10);
    const uint32_t to = Seconds(2024, 5, 1, 11);
    // Channel n is bit n - 1 of the mask, so 0x0003 asks for channels 1 and 2. Channel 3 has its
    // bit clear and channel 0 has no bit, so neither matches even when the times do.
    const auto window = Condition(L"", L"", 0x0003, Time(2024, 5, 1, 10), Time(2024, 5, 1, 11));
    struct Case {
        const char* name;
        RecFileInfo record;
        bool matched;
        uint32_t start, end;
    };
    // Both bounds belong to the window: a record that ends exactly on its start still matches and
    // is clipped to the single second from..from, while one that ends a second earlier does not.
    const Case cases[] = {
        {"inside", Record("A", 1, from + 5, to - 5), true, from + 5, to - 5},
        {"ends on the start", Record("A", 1, from - 100, from), true, from, from},
        {"starts on the end", Record("A", 2, to, to + 100), true, to, to},
        {"spans the window", Record("A", 1, from - 1, to + 1), true, from, to},
        {"before", Record("A", 1, from - 100, from - 1), false, 0, 0},
        {"after", Record("A", 1, to + 1, to + 100), false, 0, 0},
        {"channel not asked", Record("A", 3, from, to), false, 0, 0},
        {"channel 0", Record("A", 0, from, to), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ConditionMatch> out;
        // The result is 0 when at least one condition matched and -1 when none did.
        EXPECT_EQ(GetFileSearchStartAndEndTime(c.record, {window}, out), c.matched ? 0 : -1);
        ASSERT_EQ(out.size(), c.matched ? 1u : 0u);
        if (!c.matched) continue;
        EXPECT_EQ(out[0].nConditionIndex, 0);
        EXPECT_EQ(uint32_t{out[0].record.start_time}, c.start);
        EXPECT_EQ(uint32_t{out[0].record.endtime}, c.end);
        EXPECT_EQ(out[0].record.chnno, c.record.chnno);
    }
}

TEST(GetFileSearchStartAndEndTime, ACarInTwoConditionsMatchesBothEachClippedToItsOwnWindow) {
    const std::vector<BackupSearchCondition> conditions = {
        Condition(L"", L"b12", 1, Time(2024, 5, 1, 10), Time(2024, 5, 1, 10, 30)),
        Condition(L"", L"OTHER", 1, Time(2024, 5, 1, 10), Time(2024, 5, 1, 12)),
        Condition(L"", L"B1", 1, Time(2024, 5, 1, 10, 20), Time(2024, 5, 1, 12)),
    };
    std::vector<ConditionMatch> out;
    ASSERT_EQ(
        GetFileSearchStartAndEndTime(
            Record("B123", 1, Seconds(2024, 5, 1, 10, 10), Seconds(2024, 5, 1, 10, 40)), conditions, out),
        0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].nConditionIndex, 0);
    EXPECT_EQ(uint32_t{out[0].record.endtime}, Seconds(2024, 5, 1, 10, 30));
    // The index is the condition's place in the whole list, not among the matches. The record runs
    // from 10:10 to 10:40: condition 0 cuts its end to 10:30, and condition 2 moves its start to
    // 10:20.
    EXPECT_EQ(out[1].nConditionIndex, 2);
    EXPECT_EQ(uint32_t{out[1].record.start_time}, Seconds(2024, 5, 1, 10, 20));
    EXPECT_EQ(uint32_t{out[1].record.endtime}, Seconds(2024, 5, 1, 10, 40));
}

TEST(GetSearchConditionsRange, IsTheUnionAndFallsBackWhereNoConditionHasAYear) {
    const SYSTEMTIME max = Time(2036, 2, 1);
    SYSTEMTIME start{};
    SYSTEMTIME end{};
    uint16_t mask = 0;
    GetSearchConditionsRange({Condition(L"", L"", 0x1, Time(2024, 5, 2), Time(2024, 5, 3)),
                              Condition(L"", L"", 0x8000, Time(2024, 5, 1, 8), Time(2024, 5, 2, 8)),
                              Condition(L"", L"", 0x4, {}, {})},
                             max, start, end, mask);
    EXPECT_EQ(SecondsOf(start), Seconds(2024, 5, 1, 8));
    EXPECT_EQ(SecondsOf(end), Seconds(2024, 5, 3));
    // A condition without a year leaves the times alone, but its channels still count: 0x1 |
    // 0x8000 | 0x4 = 0x8005.
    EXPECT_EQ(mask, 0x8005);

    // The variables still hold the first call's values, so this also shows that each output is set
    // anew and not merged with what was there.
    GetSearchConditionsRange({Condition(L"", L"", 0, {}, {})}, max, start, end, mask);
    EXPECT_EQ(SecondsOf(start), Seconds(2000, 1, 1));
    EXPECT_EQ(SecondsOf(end), SecondsOf(max));
    EXPECT_EQ(mask, 0);
}

TEST(SearchTimeLimits, KeepAValidDayOnTheTwentyNinthOfFebruary) {
    const SYSTEMTIME leapDay = Time(2028, 2, 29, 13, 14, 15);
    // 2027 has no 29 February, so the day falls back to the 28th and the time of day is cleared.
    // YearsLater keeps the time, and keeps the 29th when the target year is a leap year, as 2032
    // is.
    const SYSTEMTIME yearBefore = YearBeforeAtMidnight(leapDay);
    EXPECT_EQ(SecondsOf(yearBefore), Seconds(2027, 2, 28));
    const SYSTEMTIME later = YearsLater(leapDay, 10);
    EXPECT_EQ(SecondsOf(later), Seconds(2038, 2, 28, 13, 14, 15));
    EXPECT_EQ(SecondsOf(YearsLater(leapDay, 4)), Seconds(2032, 2, 29, 13, 14, 15));
    EXPECT_EQ(SecondsOf(YearBeforeAtMidnight(Time(2024, 7, 31, 9))), Seconds(2023, 7, 31));
}

TEST(OffsetSystemTime, MovesByRecordingSecondsAndHoldsAtTheRangeEnds) {
    EXPECT_EQ(SecondsOf(OffsetSystemTime(Time(2024, 1, 1), -10)), Seconds(2023, 12, 31, 23, 59, 50));
    EXPECT_EQ(SecondsOf(OffsetSystemTime(Time(2024, 1, 1), 3600)), Seconds(2024, 1, 1, 1));
    // Five seconds after the epoch less ten would be negative, which unsigned recording seconds
    // can't hold; the result stays at 0 instead of wrapping to a far future time.
    EXPECT_EQ(SecondsOf(OffsetSystemTime(Time(1970, 1, 1, 0, 0, 5), -10)), 0u);
    EXPECT_EQ(FormatRecordTime(Seconds(2024, 2, 29, 23, 5, 9)), L"2024-02-29 23:05:09");
}

}  // namespace
}  // namespace zv::backup
