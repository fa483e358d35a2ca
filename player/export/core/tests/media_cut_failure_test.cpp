// MP4 and AVI cuts whose writer fails: a write refused, a file that cannot be completed, no writer at all.
// The job counts as failed, its row never shows 100 before the failure, and no file of it stays behind.
#include <gtest/gtest.h>

#include "player/export/core/cut_file_path.h"
#include "player/export/core/tests/cut_test_support.h"
#include "player/shell/core/system_config.h"

namespace {

constexpr uint32_t kStart = 1700000000;

using cuttest::ByteWriters;
using cuttest::WriterFaults;

TEST(MediaCutFailure, AFailingWriterLeavesNoFileAndNeverShows100) {
    g_SysTemInfo = SystemConfigInfo{};
    zv::PublishSystemInfo();
    const std::wstring source =
        playtest::WriteContainer(playtest::SpecOf(playtest::LoadStream("h264")), "w.krd");
    struct Case {
        const char* name;
        WriterFaults faults;
    };
    const Case cases[] = {
        {"no writer", {false, -1, 0}},
        {"a refused write", {true, 20, 0}},
        {"the file cannot be completed", {true, -1, -28}},
    };
    for (const Case& c : cases) {
        for (const uint8_t type : {zv::cut::kCutMp4, zv::cut::kCutAvi}) {
            SCOPED_TRACE(std::string(c.name) + (type == zv::cut::kCutAvi ? " avi" : " mp4"));
            ByteWriters writers(c.faults);
            CutJobs jobs(&writers);
            cuttest::CutFixture cut(1, &jobs);
            ASSERT_TRUE(cut.Run({cuttest::CutJob(source, type, kStart, kStart + 3, cut.out)}));
            EXPECT_EQ(cuttest::FilesUnder(cut.out), std::vector<std::string>{});
            EXPECT_EQ(cut.grid.grid.FilesFailed(), 1u);
            bool failureShown = false;
            for (const BatchProgressInfo& report : cut.Reports()) {
                failureShown |= report.fileFailed;
                if (!report.fileName.empty() && !report.fileFailed) {
                    EXPECT_LT(report.filePercent, 100);
                }
            }
            EXPECT_TRUE(failureShown);
        }
    }
}

}  // namespace
