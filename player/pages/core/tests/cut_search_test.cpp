/*
 * Tests how a cut request, a time range with a channel mask, becomes play jobs for the recordings
 * of one device. Each test files recordings into a DeviceRecordEntry, calls SearchCutRecordInfo
 * and compares the jobs, which Jobs flattens into simple rows. The cases cover clipping at both
 * ends of the range, the choice of channels and window layout, day walks over month and year ends,
 * and refused requests.
 */
#include "player/pages/core/cut_search.h"

#include <gtest/gtest.h>

#include <vector>

#include "player/pages/core/day_view.h"
#include "player/pages/core/tests/recording_fixture.h"

namespace {

using pagetest::File;
using pagetest::Record;
using pagetest::Seconds;
using zv::pages::CutSearchError;

// All times made here fall on one day, so the clipping cases do not depend on the walk from day to
// day.
uint32_t T(int hour, int minute, int second = 0) {
    return Seconds(2024, 3, 5, hour, minute, second);
}

// Bit 0 of the mask is channel 1, so channel 12 is 1u << 11.
CutRequest Request(uint32_t start, uint32_t end, uint16_t mask, uint8_t format = 1) {
    CutRequest request{};
    request.start = start;
    request.end = end;
    request.channelMask = mask;
    request.formatIndex = format;
    return request;
}

// The input keeps a pointer to the device, which must live until the search returns. Zero rows
// sets no limit on the channels, as the channel 12 case shows.
zv::pages::CutSearchInput Input(const DeviceRecordEntry& device, int rows = 0) {
    return {&device, rows, RecordPathContext{{L"/card"}, L"DEV", L"", {}}, L"/out", L"DEV"};
}

// The defaulted comparison lets EXPECT_EQ compare whole vectors of jobs.
struct Job {
    int channel;
    uint32_t start, end;
    int frameCopy;
    bool operator==(const Job&) const = default;
};

std::vector<Job> Jobs(const zv::pages::CutSearchResult& result) {
    std::vector<Job> jobs;
    for (const auto& [channel, map] : result.jobs) {
        for (const auto& [key, job] : map) {
            // The key is the start after clipping: a recording from 9:58 cut at 10:00 is filed
            // under 10:00.
            EXPECT_EQ(key, uint32_t{job.recordfileinfo.start_time});
            jobs.push_back(
                {channel, job.recordfileinfo.start_time, job.recordfileinfo.endtime, job.bFrameCopy});
        }
    }
    return jobs;
}

TEST(CutSearch, RecordingsOverlappingTheRangeBecomeClippedJobs) {
    DeviceRecordEntry device;
    // Three recordings that touch at 10:01 and 10:04 cover the whole cut from 10:00 to 10:05. The
    // first and last are clipped and expect frameCopy 1, the middle one lies inside and expects 0.
    for (int channel : {1, 5, 6, 12}) {
        File(device, Record(channel, T(9, 58), T(10, 1), 1));
        File(device, Record(channel, T(10, 1), T(10, 4), 2));
        File(device, Record(channel, T(10, 4), T(10, 7), 3));
    }
    // Touching the range at its start is enough for a job, one that runs from 10:00 to 10:00.
    File(device, Record(2, T(9, 50), T(10, 0), 4));  // ends at the cut start
    File(device, Record(3, T(10, 2), T(10, 3), 5), true);
    // Channel 7 gets no job but still counts as the highest channel: together with channel 1 the
    // expected layout is 2, not 1.
    File(device, Record(7, T(10, 5), T(10, 9), 6));  // begins at the cut end: nothing of the range
    const uint32_t s = T(10, 0), e = T(10, 5);
    const struct {
        const char* name;
        uint16_t mask;
        int rows;
        std::vector<Job> jobs;
        int layout;
    } cases[] = {
        {"three recordings", 1, 0, {{1, s, T(10, 1), 1}, {1, T(10, 1), T(10, 4), 0}, {1, T(10, 4), e, 1}}, 1},
        {"ends at the start", 1u << 1, 0, {{2, s, s, 1}}, 1},
        {"four rows leave channel 5 out",
         (1u << 0) | (1u << 4),
         4,
         {{1, s, T(10, 1), 1}, {1, T(10, 1), T(10, 4), 0}, {1, T(10, 4), e, 1}},
         1},
        {"channels 2 and 6",
         (1u << 1) | (1u << 5),
         0,
         {{2, s, s, 1}, {6, s, T(10, 1), 1}, {6, T(10, 1), T(10, 4), 0}, {6, T(10, 4), e, 1}},
         2},
        {"begins at the end",
         (1u << 0) | (1u << 6),
         0,
         {{1, s, T(10, 1), 1}, {1, T(10, 1), T(10, 4), 0}, {1, T(10, 4), e, 1}},
         2},
        {"channel 12",
         1u << 11,
         0,
         {{12, s, T(10, 1), 1}, {12, T(10, 1), T(10, 4), 0}, {12, T(10, 4), e, 1}},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = zv::pages::SearchCutRecordInfo(Request(s, e, c.mask), Input(device, c.rows));
        ASSERT_EQ(result.error, CutSearchError::kNone);
        EXPECT_EQ(Jobs(result), c.jobs);
        // The highest channels 1, 6 and 12 give layouts 1, 2 and 3. With four rows channel 5 is
        // left out before the highest is taken, so that case stays at 1.
        EXPECT_EQ(zv::pages::PlayWndLayoutFor(result.highestChannel), c.layout);
        EXPECT_EQ(result.startTime, s);
    }
    const auto all = zv::pages::SearchCutRecordInfo(Request(s, e, 1), Input(device));
    EXPECT_EQ(all.endTime, e);
    const PlayJobInfo& job = all.jobs.at(1).begin()->second;
    EXPECT_EQ(job.nJobType, kPlayJobCut);
    EXPECT_EQ(job.nCutType, 1);
    EXPECT_EQ(job.strSaveDir, L"/out");
    EXPECT_EQ(job.strDeviceName, L"DEV");
    // The first recording has file number 1, which the root "/card" turns into this path.
    EXPECT_EQ(job.strFilePath, L"/card/yom00001.krd");
    const auto alarm = zv::pages::SearchCutRecordInfo(Request(s, e, 1u << 2), Input(device));
    // Channel 3 was filed with the extra true argument, and its job gets the alarm type in place
    // of the plain cut type.
    EXPECT_EQ(alarm.jobs.at(3).begin()->second.nJobType, kPlayJobCutAlarm);
    // Channel 7 alone yields no job, which is reported as an error and not as an empty success.
    EXPECT_EQ(zv::pages::SearchCutRecordInfo(Request(s, e, 1u << 6), Input(device)).error,
              CutSearchError::kNoData);
}

TEST(CutSearch, TheWalkCrossesMonthAndYearEnds) {
    // Some cases file recordings outside the range as well. The first runs from 30 January to 2
    // February, so the noons of 29 January and 3 February must be missing and four remain.
    const struct {
        const char* name;
        std::vector<uint32_t> days;  // a recording at noon of each
        uint32_t start, end;
    } cases[] = {
        {"January into February",
         {Seconds(2024, 1, 29, 12, 0), Seconds(2024, 1, 30, 12, 0), Seconds(2024, 1, 31, 12, 0),
          Seconds(2024, 2, 1, 12, 0), Seconds(2024, 2, 2, 12, 0), Seconds(2024, 2, 3, 12, 0)},
         Seconds(2024, 1, 30, 0, 0),
         Seconds(2024, 2, 2, 23, 0)},
        {"new year",
         {Seconds(2023, 12, 31, 12, 0), Seconds(2024, 1, 1, 12, 0)},
         Seconds(2023, 12, 31, 0, 0),
         Seconds(2024, 1, 1, 23, 0)},
        {"leap February",
         {Seconds(2024, 2, 28, 12, 0), Seconds(2024, 2, 29, 12, 0), Seconds(2024, 3, 1, 12, 0)},
         Seconds(2024, 2, 28, 0, 0),
         Seconds(2024, 3, 1, 23, 0)},
        {"2100 has no February 29",
         {Seconds(2100, 2, 28, 12, 0), Seconds(2100, 3, 1, 12, 0)},
         Seconds(2100, 2, 28, 0, 0),
         Seconds(2100, 3, 1, 23, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRecordEntry one;
        // Each recording lasts one minute and lies well inside its day, so its start is not
        // clipped and the job key equals noon.
        for (uint32_t noon : c.days) File(one, Record(1, noon, noon + 60));
        const auto result = zv::pages::SearchCutRecordInfo(Request(c.start, c.end, 1), Input(one));
        std::vector<uint32_t> starts;
        // at(1) throws when channel 1 has no jobs, so an empty result fails the test here.
        for (const auto& [key, job] : result.jobs.at(1)) starts.push_back(key);
        std::vector<uint32_t> expected;
        for (uint32_t noon : c.days)
            if (noon >= c.start && noon <= c.end) expected.push_back(noon);
        EXPECT_EQ(starts, expected);
    }
}

TEST(CutSearch, BadRequestsAndEmptyRangesAreRefused) {
    DeviceRecordEntry device;
    File(device, Record(1, T(9, 0), T(9, 5)));
    // A zero start, a zero end and an empty span are time errors; an empty mask is a channel
    // error. The last two requests are well formed but find nothing: the only recording ends at
    // 9:05, and 2025 has no entry.
    const struct {
        CutRequest request;
        CutSearchError error;
    } cases[] = {
        {Request(0, T(10, 0), 1), CutSearchError::kTime},
        {Request(T(10, 0), 0, 1), CutSearchError::kTime},
        {Request(T(10, 0), T(10, 0), 1), CutSearchError::kTime},
        {Request(T(10, 0), T(10, 5), 0), CutSearchError::kChannel},
        {Request(T(10, 0), T(10, 5), 1), CutSearchError::kNoData},
        {Request(Seconds(2025, 1, 1, 0, 0), Seconds(2025, 1, 2, 0, 0), 1), CutSearchError::kNoData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.error));
        const auto result = zv::pages::SearchCutRecordInfo(c.request, Input(device));
        EXPECT_EQ(result.error, c.error);
        // A refused request must not leave part of a job list behind.
        EXPECT_TRUE(result.jobs.empty());
    }
}

}  // namespace
