// The cut's jobs against ffmpeg and a raw copy in the same run. Each figure is the best of three runs (nine
// for the byte copies, which take tens of milliseconds from the page cache); "ratio" is the reference's time
// over ours (1.0 or more: as fast as the reference or faster).
//   - A 120 s 1280x720 H.264 recording with G.711 voice cut to MP4 through the play window's job, against
//     `ffmpeg -c:v copy -c:a aac` on the same streams; without voice (the sound dropped by the settings)
//     against `ffmpeg -c copy` of the video stream.
//   - The byte copy of the whole container out of a larger file, against a raw copy of the same range in the
//     same 5 MiB blocks.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_measure.h"
#include "bench/krd_recording.h"
#include "filelib/tests/fixture_maker/krd_fixture.h"
#include "player/base/core/text_convert.h"
#include "player/export/core/cut_file_path.h"
#include "player/export/core/cut_jobs.h"
#include "player/export/ui/engine_media_writer.h"
#include "player/play/core/play_grid_core.h"
#include "player/play/core/play_window_worker.h"
#include "player/shell/core/system_config.h"

namespace {

namespace fs = std::filesystem;
using zvbench::BestSeconds;
using zvbench::kStart;
using zvbench::MakeRecording;
using zvbench::RawCopy;

constexpr int kSeconds = 120;
constexpr uint64_t kOffset = 1 << 20;
constexpr int kCopyRuns = 9;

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
    return BestSeconds(
        [&] {
            fs::remove_all(out);
            window.Cut(job);
        },
        runs);
}

}  // namespace

int main() {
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
        fprintf(stderr, "cannot make the streams\n");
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
    printf("%d s of 1280x720 H.264 with G.711 voice: %.1f MiB of container\n", kSeconds,
           static_cast<double>(built.bytes.size()) / (1 << 20));

    zv::cut::EngineMediaWriters engine;
    CutJobs jobs(&engine);
    CutWindow window(jobs);
    const fs::path out = folder / "out";
    for (const bool withVoice : {true, false}) {
        g_SysTemInfo.bConvNoAudio = withVoice ? 0 : 1;
        zv::PublishSystemInfo();
        const fs::path theirs = folder / "ffmpeg.mp4";
        const std::string reference =
            withVoice ? "ffmpeg -hide_banner -loglevel error -y -r 25 -f h264 -i '" + video.string() +
                            "' -f alaw -ar 8000 -ac 1 -i '" + voice.string() + "' -c:v copy -c:a aac '" +
                            theirs.string() + "'"
                      : "ffmpeg -hide_banner -loglevel error -y -r 25 -f h264 -i '" + video.string() +
                            "' -c copy '" + theirs.string() + "'";
        const double ffmpeg = BestSeconds([&] { zvbench::RunCommand(reference); });
        const double ours = CutSeconds(window, recording, zv::cut::kCutMp4, out, 3);
        printf("MP4 %s: ffmpeg %.3f s, cut %.3f s, ratio %.2f\n",
               withVoice ? "with voice (-c:v copy -c:a aac)" : "without voice (-c copy)", ffmpeg, ours,
               ffmpeg / ours);
    }
    const double raw =
        BestSeconds([&] { RawCopy(recording, folder / "raw.krd", kOffset, built.bytes.size()); }, kCopyRuns);
    const double copy = CutSeconds(window, recording, zv::cut::kCutKrd, out, kCopyRuns);
    printf("byte copy: raw copy %.3f s, cut %.3f s, ratio %.2f\n", raw, copy, raw / copy);
    printf("failed jobs: %u\n", window.Failed());
    fs::remove_all(folder);
    return 0;
}
