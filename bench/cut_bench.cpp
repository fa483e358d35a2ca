// The cut against ffmpeg and a raw copy in the same run; "ratio" is the reference's time over ours (1.0 or
// more: as fast as the reference or faster). The machine may be shared: each figure is taken in several runs
// and printed as min/median/max with the load average.
//   - The whole cut of a 300 s 1280x720 H.264 recording with G.711 voice to MP4 as the operator makes it:
//     from the cut dialog's OK, through the progress window, to the success message, on the program's grid
//     and cut windows (run under an X server: xvfb-run), against `ffmpeg -c:v copy -c:a aac` on the same
//     streams. Beside it: how long after OK the progress window shows, and how long the job itself wrote.
//   - The same recording without voice (the sound dropped by the settings) cut on a play window's job alone,
//     against `ffmpeg -c copy` of the video stream.
//   - The byte copy of the whole container out of a larger file, against a raw copy of the same range in the
//     same 5 MiB blocks.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_measure.h"
#include "bench/krd_recording.h"
#include "filelib/tests/fixture_maker/krd_fixture.h"
#include "platform/win/window_qt.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/base/ui/tests/window_test_support.h"
#include "player/export/core/cut_file_path.h"
#include "player/export/core/cut_jobs.h"
#include "player/export/ui/engine_media_writer.h"
#include "player/export/ui/tests/grid_page_host.h"
#include "player/play/core/play_grid_core.h"
#include "player/play/core/play_window_worker.h"
#include "player/play/ui/play_wnd_dlg.h"
#include "player/shell/core/system_config.h"

namespace {

namespace fs = std::filesystem;
using namespace zv::win;
using zv::shell::test::ClickNamed;
using zv::shell::test::Later;
using zvbench::BestSeconds;
using zvbench::kStart;
using zvbench::MakeRecording;
using zvbench::RawCopy;

constexpr int kSeconds = 300;
constexpr uint64_t kOffset = 1 << 20;
constexpr int kFlowRuns = 5;
constexpr int kCopyRuns = 9;

using Clock = std::chrono::steady_clock;

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

struct Spread {
    std::vector<double> values;
    void Print(const char* what, const char* unit) const {
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        std::printf("  %-46s min %7.3f  median %7.3f  max %7.3f %s\n", what, sorted.front(),
                    sorted[sorted.size() / 2], sorted.back(), unit);
    }
};

PlayJobInfo WholeRecordingJob(const fs::path& source, uint8_t cutType, const fs::path& out) {
    PlayJobInfo job;
    job.nJobType = kPlayJobCut;
    job.strFilePath = StringToWString(source.string());
    job.nCutType = cutType;
    job.strSaveDir = StringToWString(out.string());
    job.strDeviceName = L"bench";
    job.recordfileinfo.source_kind = 0;
    job.recordfileinfo.offset = static_cast<uint32_t>(kOffset);
    job.recordfileinfo.chnno = 1;
    job.recordfileinfo.start_time = kStart;
    job.recordfileinfo.endtime = kStart + kSeconds;
    return job;
}

// The day on the timeline holds the recording on channel 1; the cut search hands its job to the grid as the
// driving-record page does: batch play, the layout of the channels, the batch's clock, the jobs.
class OneRecordingDay final : public PlayTimelineServices {
public:
    OneRecordingDay(CPlayWndDlg& grid, fs::path recording) : grid_(grid), recording_(std::move(recording)) {}
    void LoadSingleFileToTimeline(const std::wstring&, uint32_t, uint32_t, int) override {}
    void ClearTimeline() override {}
    void GetCalendarSelectDate(int& year, int& month, int& day) override {
        year = 2023, month = 11, day = 14;
    }
    void GetTimelineSelectTime(uint32_t& start, uint32_t& end) override {
        start = kStart;
        end = kStart + kSeconds;
    }
    int GetTimelineChannelCount() override { return 1; }
    bool SearchCutRecordInfo(const CutRequest& request) override {
        ChannelPlayJobMap jobs;
        jobs[1][request.start] =
            WholeRecordingJob(recording_, request.formatIndex, WStringToString(request.outputFolder));
        grid_.SetPlayType(kPlayTypeBatch);
        grid_.Core().AddPlaySlider(0, 0, 0);
        grid_.SetPlayWndLayout(0, true);
        SharedPlayState& clock = grid_.State();
        clock.m_sStartTime = kStart;
        clock.m_sEndTime = kStart + kSeconds;
        clock.m_sCurrTime = kStart;
        grid_.Core().AddBatchFileInfo(std::move(jobs));
        return true;
    }

private:
    CPlayWndDlg& grid_;
    fs::path recording_;
};

// The program's job bodies, with the time they wrote.
class TimedJobs final : public CutJobRunner {
public:
    explicit TimedJobs(CutJobs& jobs) : jobs_(jobs) {}
    int CutRecordFileByType(PlayWindowWorker& window, int key, const PlayJobInfo& job) override {
        const auto start = Clock::now();
        const int result = jobs_.CutRecordFileByType(window, key, job);
        wrote = SecondsBetween(start, Clock::now());
        return result;
    }
    double wrote = 0;

private:
    CutJobs& jobs_;
};

// One whole cut through the windows: OK in the cut dialog, the progress window, the success message.
struct FlowTimes {
    double whole = 0;     // OK to the success message
    double progress = 0;  // OK to the progress window shown
    double wrote = 0;     // the job's own time
};

class CutFlowBench {
public:
    CutFlowBench(const fs::path& recording, const fs::path& out) : out_(out), day_(*grid_, recording) {
        page_.Create(nullptr, L"page", WS_POPUP, 0);
        SetWindowPos(page_.GetHWND(), 0, 0, 1000, 700);
        grid_->SetOwner(page_.GetPaintManager(), &services_);
        grid_->SetCutJobRunner(&timed_);
        grid_->SetCutDialogFactory(&dialogs_);
        grid_->LoadSkinXml(L"VideoWnd.xml");
        static_cast<CContainerUI*>(page_.GetPaintManager()->FindControl(L"GridHost"))->Add(grid_->GetRoot());
        grid_->SetPlayControlUI(PlayControlButtons::Find(
            static_cast<CContainerUI*>(page_.GetPaintManager()->GetRoot()), L"Slider", L"Time"));
        grid_->InitPlayWnd();
        grid_->Core().SetTimeline(&day_);
        dialogs_.progressMade = [this](CDuiDlg& progress) { WatchShown(progress); };
        page_.ShowWindow(true, true);
        PumpMessages();
    }
    ~CutFlowBench() {
        grid_.reset();
        if (page_.GetHWND()) DestroyWindow(page_.GetHWND());
        PumpMessages();
    }

    FlowTimes Run() {
        fs::remove_all(out_);
        g_SysTemInfo.strSaveFilePath = StringToWString(out_.string());
        zv::PublishSystemInfo();
        Clock::time_point ok, done;
        AcceptDialog(ok);
        AnswerSuccess(done);
        TNotifyUI click;
        click.sType = L"click";
        click.pSender = page_.GetPaintManager()->FindControl(L"Driving_Btn_OK");
        grid_->Notify(click);
        return {SecondsBetween(ok, done), SecondsBetween(ok, progressShown_), timed_.wrote};
    }
    uint32_t Failed() const { return grid_->Core().FilesFailed(); }

private:
    // Once the cut dialog shows: ".mp4", then OK.
    void AcceptDialog(Clock::time_point& ok) {
        Later(1, [this, &ok] {
            CDuiDlg* dialog = dialogs_.cutDialog;
            if (!dialog || !IsWindow(dialog->GetHWND()) || !IsWindowVisible(dialog->GetHWND()))
                return AcceptDialog(ok);
            static_cast<CComboUI*>(dialog->GetPaintManager()->FindControl(L"Cut_Combo_Format"))
                ->SelectItem(1);
            dialogs_.cutDialog = nullptr;
            ok = Clock::now();
            ClickNamed(dialog->GetHWND(), "Cut_Btn_OK");
        });
    }
    // The moment the progress window shows.
    void WatchShown(CDuiDlg& progress) {
        Later(1, [this, &progress] {
            if (progress.GetHWND() && IsWindowVisible(progress.GetHWND())) {
                progressShown_ = Clock::now();
            } else {
                WatchShown(progress);
            }
        });
    }
    // The success message, answered as soon as it shows.
    void AnswerSuccess(Clock::time_point& done) {
        Later(1, [this, &done] {
            HWND box = FindWindow(L"UIMessageDialog", nullptr);
            if (!box || !IsWindowVisible(box)) return AnswerSuccess(done);
            done = Clock::now();
            ClickNamed(box, "MessageBox_OK");
        });
    }

    fs::path out_;
    cuttest::GridPageWindow page_;
    cuttest::NoPage services_;
    std::unique_ptr<CPlayWndDlg> grid_ = std::make_unique<CPlayWndDlg>();
    OneRecordingDay day_;
    zv::cut::EngineMediaWriters engine_;
    CutJobs jobs_{&engine_};
    TimedJobs timed_{jobs_};
    cuttest::ProgramDialogs dialogs_;
    Clock::time_point progressShown_;
};

class NoPoster final : public PlayGridPoster {
public:
    bool PostPlayProgress() override { return true; }
    void PostShowVideoPicture(int) override {}
    void PostMediaInfo(int) override {}
    void ReportBatchDone(int) override {}
    void PostPlayFailure(int, std::wstring) override {}
};

// One play window of a grid, running the cut jobs as the program does.
class CutWindow {
public:
    explicit CutWindow(CutJobRunner& jobs) {
        PlayWindowWorker::Services services;
        services.grid = &grid_;
        services.cuts = &jobs;
        window_ = std::make_unique<PlayWindowWorker>(0, services);
        grid_.SetWindow(0, window_.get());
    }
    ~CutWindow() { grid_.SetWindow(0, nullptr); }
    void Cut(const PlayJobInfo& job) {
        ChannelPlayJobMap jobs;
        jobs[1][1] = job;
        grid_.AddBatchFileInfo(jobs, 1);
        grid_.WaitAllIdle(std::chrono::minutes(10));
        while (grid_.PopBatchProgress(&report_)) {
        }
    }
    uint32_t Failed() const { return grid_.FilesFailed(); }

private:
    SharedPlayState state_;
    NoPoster poster_;
    PlayGridCore grid_{state_, poster_};
    std::unique_ptr<PlayWindowWorker> window_;
    BatchProgressInfo report_;
};

// The best time of the window's cut of the whole recording (at kOffset in its file) into out.
double CutSeconds(CutWindow& window, const fs::path& source, uint8_t cutType, const fs::path& out, int runs) {
    const PlayJobInfo job = WholeRecordingJob(source, cutType, out);
    return BestSeconds(
        [&] {
            fs::remove_all(out);
            window.Cut(job);
        },
        runs);
}

}  // namespace

int main() {
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average %.2f %.2f %.2f at the start: the machine is shared, read the ratios\n",
                    load[0], load[1], load[2]);
    const fs::path folder = fs::temp_directory_path() / ("cut-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path video = folder / "video.h264", voice = folder / "voice.alaw", packets = folder / "packets";
    if (!zvbench::RunCommand(
            "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=25 -t " +
            std::to_string(kSeconds) +
            " -pix_fmt yuv420p -c:v libx264 -preset ultrafast -bf 0 -g 25 -f h264 '" + video.string() +
            "'") ||
        !zvbench::RunCommand("ffmpeg -hide_banner -loglevel error -y -f lavfi -i sine=f=440:r=8000 -t " +
                             std::to_string(kSeconds) + " -c:a pcm_alaw -f alaw '" + voice.string() + "'") ||
        !zvbench::RunCommand("ffprobe -v error -show_entries packet=pos,size,flags -of compact=p=0 '" +
                             video.string() + "' > '" + packets.string() + "'")) {
        std::fprintf(stderr, "cannot make the streams\n");
        return 1;
    }
    const krdfix::Built built = MakeRecording(video, voice, packets, kOffset);
    const fs::path recording = folder / "yom00001.krd";
    {
        std::ofstream file(recording, std::ios::binary);
        file.write(std::string(kOffset, '\0').data(), kOffset);
        file.write(reinterpret_cast<const char*>(built.bytes.data()),
                   static_cast<std::streamsize>(built.bytes.size()));
    }
    std::printf("%d s of 1280x720 H.264 with G.711 voice: %.1f MiB of container\n", kSeconds,
                static_cast<double>(built.bytes.size()) / (1 << 20));

    EnsureApplication();
    CPaintManagerUI::SetResourcePath(ZV_PROGRAM_SKINS);
    zv::SetLanguageIndex(2);
    g_SysTemInfo = SystemConfigInfo{};
    zv::PublishSystemInfo();
    const fs::path out = folder / "out";
    const fs::path theirs = folder / "ffmpeg.mp4";
    const std::string withVoice = "ffmpeg -hide_banner -loglevel error -y -r 25 -f h264 -i '" +
                                  video.string() + "' -f alaw -ar 8000 -ac 1 -i '" + voice.string() +
                                  "' -c:v copy -c:a aac '" + theirs.string() + "'";
    Spread ffmpeg, whole, ratio, progress, wrote;
    uint32_t failed = 0;
    {
        CutFlowBench flow(recording, out);
        for (int run = 0; run < kFlowRuns; ++run) {
            const double reference = BestSeconds([&] { zvbench::RunCommand(withVoice); }, 1);
            const FlowTimes times = flow.Run();
            ffmpeg.values.push_back(reference);
            whole.values.push_back(times.whole);
            ratio.values.push_back(reference / times.whole);
            progress.values.push_back(times.progress);
            wrote.values.push_back(times.wrote);
        }
        failed += flow.Failed();
    }
    std::printf("MP4 with voice, OK to the success message, %d runs (goal: ratio 1.5 or more):\n", kFlowRuns);
    ffmpeg.Print("ffmpeg -c:v copy -c:a aac", "s");
    whole.Print("the cut, OK to done", "s");
    ratio.Print("ratio", "");
    progress.Print("OK to the progress window shown", "s");
    wrote.Print("the job's writing", "s");

    zv::cut::EngineMediaWriters engine;
    CutJobs jobs(&engine);
    CutWindow window(jobs);
    g_SysTemInfo.bConvNoAudio = 1;
    zv::PublishSystemInfo();
    const double copyVideo = BestSeconds([&] {
        zvbench::RunCommand("ffmpeg -hide_banner -loglevel error -y -r 25 -f h264 -i '" + video.string() +
                            "' -c copy '" + theirs.string() + "'");
    });
    const double ours = CutSeconds(window, recording, zv::cut::kCutMp4, out, 3);
    std::printf("MP4 without voice, the job alone: ffmpeg -c copy %.3f s, cut %.3f s, ratio %.2f\n",
                copyVideo, ours, copyVideo / ours);
    const double raw =
        BestSeconds([&] { RawCopy(recording, folder / "raw.krd", kOffset, built.bytes.size()); }, kCopyRuns);
    const double copy = CutSeconds(window, recording, zv::cut::kCutKrd, out, kCopyRuns);
    std::printf("byte copy: raw copy %.3f s, cut %.3f s, ratio %.2f\n", raw, copy, raw / copy);
    std::printf("failed jobs: %u\n", failed + window.Failed());
    if (getloadavg(load, 3) == 3)
        std::printf("load average %.2f %.2f %.2f at the end\n", load[0], load[1], load[2]);
    fs::remove_all(folder);
    return 0;
}
