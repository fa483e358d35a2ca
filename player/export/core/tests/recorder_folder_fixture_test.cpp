// The export tests' recorder folder as outside readers see it: found by the backup's search through the real
// index library, its containers sound by the fixture's own parser with the boundary picture in both
// recordings of a join; and the judges' reading of the evidence streams in an MP4 that ffmpeg made itself.
#include <gtest/gtest.h>

#include "player/base/core/text_convert.h"
#include "player/export/core/backup_search.h"
#include "player/export/core/tests/backup_test_support.h"
#include "player/export/core/tests/cut_test_support.h"
#include "player/export/core/tests/media_judges.h"
#include "player/export/core/tests/recorder_folder_fixture.h"

namespace cuttest {
namespace {

namespace fs = std::filesystem;

TEST(RecorderFolderFixture, TheBackupSearchFindsEveryRecordingAtItsPlace) {
    const fs::path base = TempFolder("evidence_search");
    const RecorderFolder folder = WriteRecorderFolder(base / "card", StandardDay());
    const uint32_t start = RecorderTime(7, 13, 0), end = RecorderTime(7, 26, 0);
    zv::backup::BackupSearchCondition condition =
        zv::backup::test::Condition(L"", L"", 0xF, SYSTEMTIME{}, SYSTEMTIME{});
    TimeToSystemTime(start, condition.stStart);
    TimeToSystemTime(end, condition.stEnd);
    zv::backup::SearchRange range{condition.stStart, condition.stEnd, 0xF};
    zv::backup::BackupSearch search({condition}, range,
                                    [](const HardDiskInfo&, const zv::backup::BackupListRow&, int, int) {});
    // The search starts one level above the card, so it has to come upon the card folder by
    // itself.
    search.SearchLocalDiskFolder(base.string());
    // CAR is the default car of FolderOptions. at() throws when nothing was found for it, so an
    // empty result fails here.
    const auto& channels = search.Results().at(0).at(L"CAR");
    size_t found = 0;
    for (const auto& [channel, items] : channels) {
        for (const auto& [itemStart, item] : items) {
            SCOPED_TRACE(testing::Message() << channel << " " << itemStart);
            // At throws for a recording that was not written; the count after the loops catches
            // the opposite, one of the 14 that the search missed.
            const WrittenRecording& written = folder.At(channel, itemStart);
            EXPECT_EQ(item.nEndTime, written.recording.end);
            EXPECT_EQ(WStringToString(item.strRecordPath), written.file.string());
            EXPECT_EQ(item.nFileOffset, written.offset);
            EXPECT_EQ(item.nFileSize, written.size);
            ++found;
        }
    }
    EXPECT_EQ(found, StandardDay().size());
}

TEST(RecorderFolderFixture, JoinedRecordingsBothHoldTheBoundaryKeyFrame) {
    const RecorderFolder folder = WriteRecorderFolder(TempFolder("evidence_joins"), StandardDay());
    for (const WrittenRecording& written : folder.recordings) {
        // Each container is parsed from its own offset in the file it shares with the channel's
        // other recordings.
        const krdfix::Parsed parsed = krdfix::Parse(ReadBytes(written.file), written.offset);
        // The message is built only when the check fails, so front() is not reached with an empty
        // list.
        EXPECT_TRUE(parsed.errors.empty()) << parsed.errors.front();
        EXPECT_EQ(parsed.start_time, written.recording.start);
        EXPECT_EQ(parsed.end_time, written.recording.end);
    }
    auto videoRows = [](const WrittenRecording& written) {
        std::vector<krdfix::Row> rows;
        for (const krdfix::Row& row : written.built.rows)
            if (row.kind == krdfix::kVideo) rows.push_back(row);
        return rows;
    };
    const auto before = videoRows(folder.At(1, RecorderTime(7, 13, 0)));
    const auto after = videoRows(folder.At(1, RecorderTime(7, 13, 20)));
    ASSERT_EQ(before.size(), 41u);  // 20 s at 2 pictures a second, both ends included
    // Both rows are one picture of the stream stored twice, so its clock and data agree, while
    // time restarts with each container: 20,000 ms in the first recording is 0 in the second.
    EXPECT_EQ(before.back().pts, after.front().pts);
    EXPECT_EQ(before.back().hash, after.front().hash);
    // RecordingSpec gives key pictures a bkey of 5 and the others 2.
    EXPECT_GE(after.front().bkey, 3);
    EXPECT_EQ(before.back().time, 20000u);
    EXPECT_EQ(after.front().time, 0u);
}

TEST(RecorderFolderFixture, TheJudgesReadFfmpegsOwnMp4OfTheStreams) {
    // ZV_BUILD_DIR must be set for this test; there is no fallback to the current folder as in the
    // fixture.
    const std::string fixtures = std::string(std::getenv("ZV_BUILD_DIR")) + "/fixtures/play/";
    const fs::path mp4 = TempFolder("evidence_judges") / "reference.mp4";
    // The rate options stand before the -i they apply to. The pictures are copied, not encoded
    // again, which lets the last check compare their sums with the source. Stopping at 20 s leaves
    // pictures 0 to 39 and four clicks, one for each key frame at 0, 5, 10 and 15 s.
    ASSERT_EQ(
        std::system(("ffmpeg -v error -y -r 2 -i '" + fixtures + "evidence.evidence' -f alaw -ar 8000 -i '" +
                     fixtures + "evidence.alaw' -t 20 -c:v copy -c:a aac '" + mp4.string() + "'")
                        .c_str()),
        0);
    const std::vector<ShownPicture> pictures = ShownPictures(mp4);
    ASSERT_EQ(pictures.size(), 40u);
    for (size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_EQ(pictures[i].picture, static_cast<int>(i));
        EXPECT_NEAR(pictures[i].time, 0.5 * static_cast<double>(i), 1e-3);
    }
    // Picture 9 is on show from 4.5 s until picture 10 takes over at 5.0 s.
    EXPECT_EQ(PictureShownAt(pictures, 4.9).picture, 9);
    const std::vector<Click> clicks = Clicks(mp4);
    ASSERT_EQ(clicks.size(), 4u);
    for (size_t i = 0; i < clicks.size(); ++i) EXPECT_EQ(clicks[i].mark, static_cast<int>(i));
    for (const double offset : ClickOffsets(pictures, clicks)) EXPECT_NEAR(offset, 0, 0.01);
    EXPECT_EQ(SourcePictureSums(0, 39), PictureSums("'" + mp4.string() + "'"));
}

}  // namespace
}  // namespace cuttest
