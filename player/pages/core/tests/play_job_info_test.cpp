/*
 * Checks that a fresh PlayJobInfo holds empty strings, zero numbers and an all-zero record, and
 * that RecordTimeLess orders records by start time, then by end time, with the starts compared as
 * unsigned.
 */
#include "player/pages/core/play_job_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

RecFileInfo Record(uint32_t start, uint32_t end) {
    RecFileInfo r{};
    r.start_time = start;
    r.endtime = end;
    return r;
}

TEST(PlayJobInfo, NewJobIsEmptyWithAZeroRecord) {
    const PlayJobInfo job;
    const RecFileInfo zero{};
    EXPECT_EQ(0, std::memcmp(&zero, &job.recordfileinfo, sizeof zero));
    EXPECT_EQ(job.nJobType, 0u);
    EXPECT_TRUE(job.strFilePath.empty() && job.strSaveDir.empty() && job.strDeviceName.empty());
    EXPECT_EQ(job.nPlayId, 0u);
    EXPECT_EQ(job.nCutType, 0);
    EXPECT_EQ(job.bFrameCopy, 0);
}

TEST(RecordTimeLess, SortsByStartThenEndUnsigned) {
    // Read as signed, 0x80000000 would be negative and sort to the front; its place at the end
    // shows an unsigned comparison. Of the two records starting at 100 the one with the later end
    // is given first, so a stable sort swaps them only if the end time counts.
    std::vector<RecFileInfo> records = {Record(100, 300), Record(0x80000000u, 0x80000010u), Record(100, 200),
                                        Record(50, 500)};
    std::stable_sort(records.begin(), records.end(), RecordTimeLess);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {50, 500}, {100, 200}, {100, 300}, {0x80000000u, 0x80000010u}};
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(uint32_t{records[i].start_time}, expected[i].first);
        EXPECT_EQ(uint32_t{records[i].endtime}, expected[i].second);
    }
}

}  // namespace
