/*
 * Compares the analysis list's texts with exact strings, first one formatter at a time and then a
 * whole row built from a record whose unset fields are zero.
 */
#include "player/export/core/analysis_list_texts.h"

#include <gtest/gtest.h>

namespace zv::analysis {
namespace {

TEST(AnalysisListTexts, EachFieldIsWrittenInTheListsForm) {
    struct Case {
        std::string got, want;
    };
    // Sizes drop the part below a whole MB, so 1048575 bytes give "0 MB". From 3600 seconds on,
    // the colon after the hours goes: "00h:59m:59s" is followed by "01h00m:00s". Hours don't wrap
    // at a day: 360000 / 3600 gives 100.
    const Case cases[] = {
        {RecordingFileName(1), "yom00001.krd"},
        {RecordingFileName(65535), "yom65535.krd"},
        {FileSizeText(1048575), "0 MB"},
        {FileSizeText(1048576), "1 MB"},
        {FileSizeText(0xFFFFFFFFu), "4095 MB"},
        {DurationText(0), "00h:00m:00s"},
        {DurationText(59), "00h:00m:59s"},
        {DurationText(60), "00h:01m:00s"},
        {DurationText(61), "00h:01m:01s"},
        {DurationText(3599), "00h:59m:59s"},
        {DurationText(3600), "01h00m:00s"},
        {DurationText(3725), "01h02m:05s"},
        {DurationText(360000), "100h00m:00s"},
        {RecordTimeText(0), "1970-01-01 00:00:00"},
        {RecordTimeText(1700000000), "2023-11-14 22:13:20"},
        {RecordTimeText(0xFFFFFFFFu), "2106-02-07 06:28:15"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(AnalysisListTexts, ARowTakesItsRecordsFieldsAndCountsFromOne) {
    RecFileInfo record{};
    record.fileno = 42;
    // The shift binds before the or: 5 MB and 123 bytes, which the text drops.
    record.size = 5u << 20 | 123;
    record.chnno = 3;
    record.start_time = 1700000000;
    record.endtime = 1700000000 + 3725;
    const AnalysisRowTexts row = AnalysisRowTextsOf(0, record);
    EXPECT_EQ(row.index, "1");
    EXPECT_EQ(row.fileName, "yom00042.krd");
    EXPECT_EQ(row.fileSize, "5 MB");
    EXPECT_EQ(row.channel, "3");
    EXPECT_EQ(row.startTime, "2023-11-14 22:13:20");
    EXPECT_EQ(row.endTime, "2023-11-14 23:15:25");
    EXPECT_EQ(row.duration, "01h02m:05s");
}

}  // namespace
}  // namespace zv::analysis
