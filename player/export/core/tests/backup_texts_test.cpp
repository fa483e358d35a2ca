/*
 * Checks the texts the backup page shows and the stepwise refresh that brings them there. The
 * language file is set to one that does not exist, so each text shows its key and the expected
 * strings do not depend on a translation. The refresh test queues events in a BackupProgress,
 * steps the refresh by hand with a clock it controls, and reads what arrived from a recording
 * sink.
 */
#include "player/export/core/backup_texts.h"

#include <gtest/gtest.h>

#include "player/base/core/program_paths.h"
#include "player/export/core/backup_progress.h"

namespace zv::backup {
namespace {

// Every text shows its key: no language file.
class BackupTexts : public ::testing::Test {
protected:
    void SetUp() override { SetLanguageFile(L"/nonexistent/SvrLanguage.ini"); }
    void TearDown() override { SetLanguageFile(L""); }
};

TEST_F(BackupTexts, MakeUsedTimeTextSplitsTheElapsedTimeIntoDaysHoursMinutesAndSeconds) {
    struct Case {
        uint64_t start, end, now;
        std::wstring expected;
    };
    // 3725 s is 1 h 2 min 5 s, and the day part is left out while it is zero. 90000 s is one day
    // and 3600 s. An end of 0 means still running, so now is used and 59999 ms is cut to 59 s. An
    // end before the start gives zero rather than a wrapped value.
    const Case cases[] = {
        {1000, 1000 + 3725 * 1000ull, 0, L"Backup_UsedTime:1Backup_Hour2Backup_Minute5Backup_Second"},
        {0, 90000 * 1000ull, 0, L"Backup_UsedTime:1Backup_Day1Backup_Hour0Backup_Minute0Backup_Second"},
        {500, 0, 59999 + 500, L"Backup_UsedTime:0Backup_Hour0Backup_Minute59Backup_Second"},  // still running
        {5000, 4000, 0, L"Backup_UsedTime:0Backup_Hour0Backup_Minute0Backup_Second"},
    };
    for (const Case& c : cases) EXPECT_EQ(MakeUsedTimeText(c.start, c.end, c.now), c.expected);
}

TEST_F(BackupTexts, CurrentFileAndFailure) {
    EXPECT_EQ(MakeCurrentFileText(L"File:", L"/card/yom00001.krd", L"AV1_x.mp4", 37.5),
              L"File:/card/yom00001.krd--->AV1_x.mp4(37.50%)");
    EXPECT_EQ(MakeBackupFailText(L"Backup", L"failed", L"/card/yom00001.krd"),
              L"Backup /card/yom00001.krd failed");
    EXPECT_EQ(MakeBackupFailText(L"a.mp4"), L"MainFrm_Btn_BackupMedia a.mp4 Backup_Fail");
}

// What the page would show, in order.
struct FakeSink : BackupProgressSink {
    std::vector<std::pair<int, int>> rows;
    std::vector<std::wstring> currentFiles;
    std::vector<std::pair<std::wstring, bool>> tips;
    void ShowRowProgress(int row, int percent) override { rows.emplace_back(row, percent); }
    void ShowCurrentFile(const std::wstring& text) override { currentFiles.push_back(text); }
    void ShowTipText(const std::wstring& text, bool error) override { tips.emplace_back(text, error); }
};

TEST_F(BackupTexts, RefreshShowsOneEventAStepHeldTo100AndListsTheFailuresInRedWhenTheRunEnds) {
    BackupProgress progress;
    FakeSink sink;
    uint64_t now = 10000;
    // The clock is read through a reference to now, which stands at 10000 here: a start of 4000
    // gives the 6 seconds expected below.
    BackupRefresh refresh(progress, sink, [&] { return now; });
    progress.SetRunTimes(4000, 0);
    progress.SetRunning(true);
    progress.SetCurrentFileText(L"current");
    progress.Queue({3, 150});
    progress.Queue({3, 0});
    progress.Queue({2, kRowFailed});
    // Takes only the first of the three events, and shows its 150 as 100.
    refresh.Step();
    EXPECT_EQ(sink.rows, (std::vector<std::pair<int, int>>{{3, 100}}));
    ASSERT_EQ(sink.tips.size(), 1u);
    EXPECT_EQ(
        sink.tips[0],
        std::make_pair(std::wstring(L"Backup_UsedTime:0Backup_Hour0Backup_Minute6Backup_Second"), false));
    EXPECT_EQ(sink.currentFiles, std::vector<std::wstring>{L"current"});
    refresh.Step();  // {3, 0} is taken and shows nothing
    EXPECT_EQ(sink.rows.size(), 1u);
    EXPECT_EQ(sink.tips.size(), 1u);

    progress.AddFailure(L"Backup /card/a.krd Backup_Fail");
    progress.AddFailure(L"Backup AV2.mp4 Backup_Fail");
    // The failures replace the used time only once the run has ended, so this must come before the
    // next step.
    progress.SetRunning(false);
    progress.SetRunTimes(4000, 9000);
    refresh.Step();
    // The failure mark passes through as it is, without being held to the range of a percentage.
    EXPECT_EQ(sink.rows.back(), std::make_pair(2, kRowFailed));
    EXPECT_EQ(
        sink.tips.back(),
        std::make_pair(std::wstring(L"Backup /card/a.krd Backup_Fail\nBackup AV2.mp4 Backup_Fail"), true));
    EXPECT_EQ(sink.currentFiles.back(), L"");
    progress.Queue({1, 100});
    refresh.Step();  // a later event keeps the failures in place of the used time
    EXPECT_TRUE(sink.tips.back().second);

    // Drops the failures but keeps the run times, so the used time returns as 9000 - 4000 = 5
    // seconds.
    progress.Clear();
    progress.Queue({1, 100});
    refresh.Step();
    EXPECT_EQ(
        sink.tips.back(),
        std::make_pair(std::wstring(L"Backup_UsedTime:0Backup_Hour0Backup_Minute5Backup_Second"), false));
}

}  // namespace
}  // namespace zv::backup
