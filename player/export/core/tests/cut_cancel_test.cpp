// Four play windows cutting while the operator cancels from the progress window: the grid's OK flow with
// the real job bodies over container copies, GPS tables, MP4 files and AVI files held in a remux that never
// ends. The progress is read on the test's thread as the window does; the cancel stops every window within
// a few seconds, ends every cut program and leaves only complete files under final names. Run under
// ThreadSanitizer too.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "player/base/core/child_processes.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/export/core/cut_file_path.h"
#include "player/export/core/tests/cut_test_support.h"
#include "player/play/core/cut_flow.h"
#include "player/shell/core/system_config.h"

namespace {

constexpr uint32_t kStart = 1700000000;  // the fixture containers' start
constexpr int kChannels = 4;

// The grid's windows half: the dialog accepts the request; the progress window reads the reports every
// few milliseconds and is cancelled once a cut program runs and every window has reported.
class CancellingWindows final : public CutFlowWindows {
public:
    explicit CancellingWindows(PlayGridCore& grid) : grid_(grid) {}
    void ShowCutButtons(const CutModeButtons&) override {}
    bool StopAllPlay() override { return grid_.StopAllPlay(); }
    int RunCutDialog(int, uint32_t start, uint32_t end) override {
        CutRequest request{};
        request.start = start;
        request.end = end;
        request.channelMask = 0x000F;
        flow->SetCutRequest(request);
        return 1;
    }
    int RunCutProgress(int, int) override {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::set<std::wstring> reporting;
        while (std::chrono::steady_clock::now() < until) {
            BatchProgressInfo report;
            while (grid_.PopBatchProgress(&report)) {
                reports.push_back(report);
                if (!report.fileName.empty()) reporting.insert(report.fileName);
            }
            if (reporting.size() >= kChannels &&
                zv::ChildProcesses::Instance().CountOfTag(zv::ChildTag::kCut) > 0) {
                programRan = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        cancelledAt = std::chrono::steady_clock::now();
        return 2;
    }

    CutFlow* flow = nullptr;
    bool programRan = false;  // a cut program ran when the operator cancelled
    std::vector<BatchProgressInfo> reports;
    std::chrono::steady_clock::time_point cancelledAt;

private:
    PlayGridCore& grid_;
};

// The cut search: per channel a container copy, a GPS table, an MP4, an AVI, and a second round of each.
class FourChannelSearch final : public PlayTimelineServices {
public:
    FourChannelSearch(PlayGridCore& grid, std::wstring recording, std::filesystem::path out)
        : grid_(grid), recording_(std::move(recording)), out_(std::move(out)) {}
    void LoadSingleFileToTimeline(const std::wstring&, uint32_t, uint32_t, int) override {}
    void ClearTimeline() override {}
    void GetCalendarSelectDate(int& year, int& month, int& day) override {
        year = 2023, month = 11, day = 14;
    }
    void GetTimelineSelectTime(uint32_t& start, uint32_t& end) override { start = kStart, end = kStart + 10; }
    int GetTimelineChannelCount() override { return kChannels; }
    bool SearchCutRecordInfo(const CutRequest& request) override {
        ChannelPlayJobMap jobs;
        const uint8_t types[] = {zv::cut::kCutKrd, zv::cut::kCutGps, zv::cut::kCutMp4, zv::cut::kCutAvi};
        for (int channel = 1; channel <= kChannels; ++channel) {
            uint32_t key = 0;
            for (int round = 0; round < 2; ++round) {
                for (const uint8_t type : types) {
                    PlayJobInfo job = cuttest::CutJob(recording_, type, request.start, request.end, out_);
                    job.recordfileinfo.chnno = static_cast<uint8_t>(channel);
                    job.strDeviceName = L"car" + std::to_wstring(round);
                    jobs[channel][key++] = job;
                }
            }
        }
        grid_.AddBatchFileInfo(jobs, kChannels);
        return true;
    }

private:
    PlayGridCore& grid_;
    std::wstring recording_;
    std::filesystem::path out_;
};

TEST(CutCancel, FourWindowsCuttingStopWhenTheOperatorCancels) {
    g_SysTemInfo = SystemConfigInfo{};
    zv::PublishSystemInfo();
    // An ffmpeg that never ends holds each AVI in its remux.
    const std::filesystem::path programs = cuttest::TempFolder("cancel_programs");
    std::ofstream(programs / "ffmpeg") << "#!/bin/sh\nexec sleep 30\n";
    std::filesystem::permissions(programs / "ffmpeg", std::filesystem::perms::owner_all);
    const std::wstring previousFolder = zv::GetProgramFolder();
    zv::SetProgramFolder(StringToWString(programs.string()));

    cuttest::ByteWriters writers;
    CutJobs jobs(&writers);
    cuttest::CutFixture cut(kChannels, &jobs);
    const std::wstring recording =
        playtest::WriteContainer(playtest::SpecOf(playtest::LoadStream("h264")), "cancel.krd");
    FourChannelSearch search(cut.grid.grid, recording, cut.out);
    cut.grid.grid.SetTimeline(&search);
    CancellingWindows windows(cut.grid.grid);
    CutFlow flow(cut.grid.grid, windows);
    windows.flow = &flow;

    flow.OnOk();
    const auto ended = std::chrono::steady_clock::now();
    zv::SetProgramFolder(previousFolder);

    EXPECT_LT(ended - windows.cancelledAt, std::chrono::seconds(5));
    EXPECT_TRUE(cut.grid.grid.WaitAllIdle(std::chrono::seconds(5)));
    EXPECT_EQ(zv::ChildProcesses::Instance().CountOfTag(zv::ChildTag::kCut), 0);
    EXPECT_TRUE(windows.programRan);
    // What stands under a final name is whole: the container copies equal their source.
    const std::vector<uint8_t> source = cuttest::ReadBytes(WStringToString(recording));
    const std::vector<std::string> files = cuttest::FilesUnder(cut.out);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(file.find(".part"), std::string::npos);
        EXPECT_EQ(file.find("_tmp.mp4"), std::string::npos);
        EXPECT_FALSE(file.ends_with(".avi"));  // every remux was still running
        if (file.ends_with(".krd")) {
            EXPECT_EQ(cuttest::ReadBytes(cut.out / file), source);
        }
    }
}

}  // namespace
