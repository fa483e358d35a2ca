/*
 * Checks how a day's recordings, filed per channel, become play jobs, a filtered day and a window
 * layout. All but the layout test fill a DayRecordMap from Record values and read the result back
 * as start times, file numbers or counts. BuildTimePlayJobs returns one map of jobs per channel,
 * keyed by start time, plus the clock values and the highest channel, which PlayWndLayoutFor turns
 * into a layout.
 */
#include "player/pages/core/day_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "player/pages/core/tests/recording_fixture.h"

namespace {

using pagetest::Record;
using pagetest::Seconds;
using zv::pages::BuildTimePlayJobs;

uint32_t T(int hour, int minute, int second = 0) {
    return Seconds(2024, 3, 5, hour, minute, second);
}

RecordPathContext Roots() {
    return RecordPathContext{{L"/media/card"}, L"DEV", L"/last/opened.krd", {}};
}

DayRecordMap ThreeRecordings() {
    DayRecordMap day;
    // Filed out of time order, 11:00, 8:00, 9:30, so the ascending starts expected below don't
    // come from the input order. File numbers follow the time of day.
    day[1].lstRecFile = {Record(1, T(11, 0), T(11, 30), 3), Record(1, T(8, 0), T(9, 0), 1),
                         Record(1, T(9, 30), T(10, 30), 2)};
    return day;
}

TEST(TimePlayJobs, PickedSecondDecidesJobsAndClock) {
    DayRecordMap withChannel12 = ThreeRecordings();
    // Ends at 6:30, before the 10:00 pick, so channel 12 gets no job yet still counts as the
    // highest channel and moves the layout from 1 to 3.
    withChannel12[12].lstRecFile = {Record(12, T(6, 0), T(6, 30), 9)};
    DayRecordMap alarm = ThreeRecordings();
    alarm[1].bEventList = true;
    const struct {
        const char* name;
        DayRecordMap day;
        uint32_t picked;
        std::vector<uint32_t> starts;  // channel 1's jobs
        // A pick inside a recording starts the clock at the pick, though the job stays keyed by
        // the recording's own start: 10:00 falls in 9:30 to 10:30, giving key 9:30 and start
        // 10:00. A pick before the first recording moves on to it, 7:00 to 8:00. The end is that
        // of the last job, 11:30.
        uint32_t start, curr, end;
        int layout;
        uint32_t jobType;
    } cases[] = {
        {"at 10:00", ThreeRecordings(), T(10, 0), {T(9, 30), T(11, 0)}, T(10, 0), T(10, 0), T(11, 30), 1, 1},
        {"at 07:00",
         ThreeRecordings(),
         T(7, 0),
         {T(8, 0), T(9, 30), T(11, 0)},
         T(8, 0),
         T(8, 0),
         T(11, 30),
         1,
         1},
        {"after the last", ThreeRecordings(), T(12, 0), {}, 0, 0, 0, 1, 0},
        {"channels 1 and 12",
         withChannel12,
         T(10, 0),
         {T(9, 30), T(11, 0)},
         T(10, 0),
         T(10, 0),
         T(11, 30),
         3,
         1},
        {"alarm list", alarm, T(10, 0), {T(9, 30), T(11, 0)}, T(10, 0), T(10, 0), T(11, 30), 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = BuildTimePlayJobs(c.day, c.picked, Roots(), 2024, 3, 5);
        EXPECT_EQ(zv::pages::PlayWndLayoutFor(result.highestChannel), c.layout);
        if (c.starts.empty()) {
            EXPECT_TRUE(result.jobs.empty());
            EXPECT_EQ(result.startTime, 0u);
            continue;
        }
        ASSERT_EQ(result.jobs.size(), 1u);  // channel 12's only recording lies before the pick
        const PlayJobMap& jobs = result.jobs.at(1);
        std::vector<uint32_t> starts;
        for (const auto& [key, job] : jobs) {
            starts.push_back(key);
            EXPECT_EQ(job.nJobType, c.jobType);
            // The fixed zeros fit one-digit file numbers only: number 2 gives yom00002.krd.
            EXPECT_EQ(job.strFilePath,
                      L"/media/card/yom0000" + std::to_wstring(job.recordfileinfo.fileno) + L".krd");
        }
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(result.startTime, c.start);
        EXPECT_EQ(result.currTime, c.curr);
        EXPECT_EQ(result.endTime, c.end);
    }
}

TEST(TimePlayJobs, TheLaterRecordingOfOneStartIsKeptAndAnOpenedFileIsUnknown) {
    DayRecordMap day;
    RecFileInfo single = Record(2, T(9, 0), T(9, 20), 7);
    single.source_kind = static_cast<uint8_t>(RecordSourceKind::kSingleFile);
    // Both contain the 9:05 pick and share the key 9:00, so only one can stay; the one ending at
    // 9:30 wins although it is filed first.
    day[1].lstRecFile = {Record(1, T(9, 0), T(9, 30), 5), Record(1, T(9, 0), T(9, 10), 4)};
    day[2].lstRecFile = {single};
    const auto result = BuildTimePlayJobs(day, T(9, 5), Roots(), 2024, 3, 5);
    ASSERT_EQ(result.jobs.at(1).size(), 1u);
    EXPECT_EQ(uint16_t{result.jobs.at(1).at(T(9, 0)).recordfileinfo.fileno},
              5);  // sorted by end: (9:10) then (9:30)
    const PlayJobInfo& opened = result.jobs.at(2).at(T(9, 0));
    EXPECT_EQ(opened.strFilePath, L"/last/opened.krd");
    EXPECT_EQ(opened.strDeviceName, L"Unknow");
    EXPECT_EQ(result.jobs.at(1).at(T(9, 0)).strDeviceName, L"");
}

// Whatever order a channel's recordings were filed in, the jobs come in time order and of recordings alike in
// start and end the one filed later is kept.
TEST(TimePlayJobs, AnyFilingOrderGivesTheSameJobsAndKeepsTheLaterOfAlikeRecordings) {
    // r2 and r3 share a start but not an end, so the end decides and file 3 wins in every order
    // that holds both. r4 and r5 differ only in file number, so filing order decides: r5 before r4
    // keeps 4, r4 before r5 keeps 5.
    const RecFileInfo r1 = Record(1, T(8, 0), T(8, 30), 1), r2 = Record(1, T(9, 0), T(9, 10), 2),
                      r3 = Record(1, T(9, 0), T(9, 30), 3), r4 = Record(1, T(10, 0), T(10, 30), 4),
                      r5 = Record(1, T(10, 0), T(10, 30), 5);
    const struct {
        const char* name;
        std::vector<RecFileInfo> filed;
        std::vector<std::pair<uint32_t, int>> jobs;  // start, file number
    } cases[] = {
        {"newest first", {r4, r3, r2, r1}, {{T(8, 0), 1}, {T(9, 0), 3}, {T(10, 0), 4}}},
        {"newest first with alike ones", {r5, r4, r3, r2, r1}, {{T(8, 0), 1}, {T(9, 0), 3}, {T(10, 0), 4}}},
        {"oldest first with alike ones", {r1, r2, r3, r4, r5}, {{T(8, 0), 1}, {T(9, 0), 3}, {T(10, 0), 5}}},
        {"mixed", {r3, r1, r5, r2, r4}, {{T(8, 0), 1}, {T(9, 0), 3}, {T(10, 0), 4}}},
        {"one", {r2}, {{T(9, 0), 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DayRecordMap day;
        day[1].lstRecFile = c.filed;
        const auto result = BuildTimePlayJobs(day, T(7, 0), Roots(), 2024, 3, 5);
        std::vector<std::pair<uint32_t, int>> jobs;
        for (const auto& [start, job] : result.jobs.at(1)) {
            jobs.emplace_back(start, int{job.recordfileinfo.fileno});
            EXPECT_EQ(uint32_t{job.recordfileinfo.start_time}, start);
        }
        EXPECT_EQ(jobs, c.jobs);
    }
}

TEST(DayFilter, MaskSelectsTypesAndLeavesEmptiedChannelsOut) {
    DayRecordMap day;
    day[1].lstRecFile = {Record(1, T(8, 0), T(8, 1), 1, 5), Record(1, T(8, 1), T(8, 2), 2, 1)};
    day[2].lstRecFile = {Record(2, T(8, 0), T(8, 1), 3, 20)};  // above 16: counts as type 1
    day[3].lstRecFile = {Record(3, T(8, 0), T(8, 1), 4, 2)};
    day[3].bEventList = true;
    const struct {
        // Bit n selects type n, and 0 lets all through. Mask 1u << 1 keeps file 2 on channel 1 and
        // file 3 on channel 2, whose type 20 counts as 1, and drops channel 3 with its type 2.
        uint32_t mask;
        std::vector<std::pair<int, size_t>> channels;  // channel, records
    } cases[] = {
        {0, {{1, 2}, {2, 1}, {3, 1}}}, {1u << 5, {{1, 1}}}, {1u << 1, {{1, 1}, {2, 1}}},
        {1u << 2, {{3, 1}}},           {1u << 9, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        const DayRecordMap filtered = zv::pages::FilterDayByType(day, c.mask);
        std::vector<std::pair<int, size_t>> channels;
        for (const auto& [channel, list] : filtered) channels.emplace_back(channel, list.lstRecFile.size());
        EXPECT_EQ(channels, c.channels);
        // The mask may have removed channel 3, and at would throw then; where the channel stays,
        // its flag must survive the filtering.
        if (filtered.count(3)) {
            EXPECT_TRUE(filtered.at(3).bEventList);
        }
    }
}

TEST(PlayWndLayout, ThresholdsAndRememberedCounts) {
    const struct {
        // Layouts change at channels 5 and 10. Channel 9 still gets layout 2, which counts 8
        // windows, and 8 leads back to layout 2.
        int channel, layout, count;
    } cases[] = {{1, 1, 4}, {4, 1, 4}, {5, 2, 8}, {7, 2, 8}, {9, 2, 8}, {10, 3, 16}, {16, 3, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        const int layout = zv::pages::PlayWndLayoutFor(c.channel);
        EXPECT_EQ(layout, c.layout);
        EXPECT_EQ(zv::pages::WindowCountOfLayout(layout), c.count);
        EXPECT_EQ(zv::pages::PlayWndLayoutFor(c.count), c.layout);  // the count restores the layout
    }
}

}  // namespace
