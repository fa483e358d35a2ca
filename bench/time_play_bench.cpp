// Synchronised time play on the real media engine under an X server (run under xvfb-run): sixteen channels
// of a 720p25 H.264 recording in the sixteen-window layout at X1, X8, X16 and X64, with frame skipping on and
// off. Printed per run: decodes per second per window against the goal fps × 2^speed / (frames dropped + 1)
// and against what `ffmpeg -threads 1 -f null` decodes of the same stream on one core in the same run (shared
// by sixteen windows over the cores the run may use) and against the same windows each playing the recording
// on its own at that speed; how far any window ran from the common clock; the CPU used. Then the CPU of
// fifteen windows waiting ahead of the clock for a sixteenth, against that one window playing alone.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/play_bench_support.h"
#include "player/play/core/play_progress.h"
#include "player/play/core/play_settings.h"
#include "player/play/core/time_play_rules.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zvbench::Clock;
using zvbench::CpuSeconds;
using zvbench::Grid;
using zvbench::MakeRecording;
using zvbench::Recording;

constexpr int kWindows = 16;
constexpr int kSixteenLayout = 3;
constexpr double kFps = 25.0;
constexpr auto kWarmUp = 1s;
constexpr auto kMeasured = 6s;

void UseSkipping(bool on) {
    zv::play::SetPlaySettingsProvider([on] {
        auto settings = std::make_shared<PlaySettings>();
        settings->enableSkipFrame = on;
        return std::shared_ptr<const PlaySettings>(std::move(settings));
    });
}

PlayJobInfo TimePlayJob(const Recording& rec, int channel) {
    PlayJobInfo job;
    job.nJobType = kPlayJobTimePlay;
    job.strFilePath = rec.path;
    job.recordfileinfo.source_kind = 2;
    job.recordfileinfo.chnno = static_cast<uint8_t>(channel);
    job.recordfileinfo.start_time = rec.start;
    job.recordfileinfo.endtime = rec.end;
    return job;
}

// The grid set for a time play of the range at the speed, its channels handed over.
void StartTimePlay(Grid& grid, const ChannelPlayJobMap& jobs, uint32_t start, uint32_t end, int speed) {
    PlayGridCore& core = grid.Core();
    core.SetLayout(kSixteenLayout);
    core.SetPlayType(kPlayTypeTimePlay);
    SharedPlayState& state = grid.State();
    state.m_sStartTime = start;
    state.m_sEndTime = end;
    state.m_sCurrTime = start;
    state.m_sPlaySpeed = speed;
    core.AddFileInfo(jobs, PLAYCONTROL_TIMEPLAY);
}

bool AllIdle(Grid& grid) {
    return std::all_of(grid.Workers().begin(), grid.Workers().end(),
                       [](const auto& w) { return w->IsIdle(); });
}

struct Distance {
    double spreadS = 0;         // the farthest window's read time from the slowest one's
    uint32_t aheadOfClock = 0;  // the largest window time (s) less the common clock
};

void Sample(Grid& grid, Distance& distance) {
    uint64_t lowest = 0, highest = 0;
    for (const auto& worker : grid.Workers()) {
        const uint64_t read = worker->GetCurrReadTime();
        if (read == 0) continue;
        lowest = lowest == 0 ? read : std::min(lowest, read);
        highest = std::max(highest, read);
        const uint32_t time = worker->GetCurrWndTime(), clock = grid.State().m_sCurrTime;
        if (time > clock) distance.aheadOfClock = std::max(distance.aheadOfClock, time - clock);
    }
    if (lowest != 0)
        distance.spreadS = std::max(distance.spreadS, static_cast<double>(highest - lowest) / 1000);
}

int AllowedCores() {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// Decodes per second per window of sixteen windows each playing the recording on its own at the speed: what
// the windows show without a common clock.
double NormalPlayRate(Display* display, const Recording& rec, int speed) {
    Grid grid(display, kWindows);
    grid.Play(rec, speed);
    std::this_thread::sleep_for(kWarmUp);
    uint64_t before = 0, after = 0;
    for (int slot = 0; slot < kWindows; ++slot) before += grid.Decoded(slot);
    std::this_thread::sleep_for(kMeasured);
    for (int slot = 0; slot < kWindows; ++slot) after += grid.Decoded(slot);
    grid.Core().StopAllPlay();
    return static_cast<double>(after - before) / std::chrono::duration<double>(kMeasured).count() / kWindows;
}

void Run(Display* display, const Recording& rec, int speed, bool skipping, double decodeAlone,
         double normalPlay) {
    UseSkipping(skipping);
    Grid grid(display, kWindows);
    ChannelPlayJobMap jobs;
    for (int channel = 1; channel <= kWindows; ++channel)
        jobs[channel][rec.start] = TimePlayJob(rec, channel);
    StartTimePlay(grid, jobs, rec.start, rec.end, speed);

    Distance distance;
    const auto sampleFor = [&](Clock::duration period) {
        const Clock::time_point until = Clock::now() + period;
        while (Clock::now() < until && !AllIdle(grid)) {
            Sample(grid, distance);
            std::this_thread::sleep_for(20ms);
        }
    };
    sampleFor(kWarmUp);
    std::vector<uint64_t> before;
    for (int slot = 0; slot < kWindows; ++slot) before.push_back(grid.Decoded(slot));
    const uint32_t clockBefore = grid.State().m_sCurrTime;
    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    const Clock::time_point from = Clock::now();
    sampleFor(kMeasured);
    const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
    const double cores = (CpuSeconds(RUSAGE_SELF) - cpuBefore) / seconds;
    const uint32_t clockAfter = grid.State().m_sCurrTime;
    double sum = 0, lowest = 1e9;
    for (int slot = 0; slot < kWindows; ++slot) {
        const double rate =
            static_cast<double>(grid.Decoded(slot) - before[static_cast<size_t>(slot)]) / seconds;
        sum += rate;
        lowest = std::min(lowest, rate);
    }
    grid.Core().StopAllPlay();

    const int dropped = skipping ? zv::play::SkippedFramesPerDecode(kSixteenLayout, speed) : 0;
    const double paced = kFps * std::pow(2.0, speed) / (dropped + 1);
    const double share = decodeAlone * AllowedCores() / kWindows;
    const double goal = std::min(paced, share);
    std::printf(
        "X%-2d skip %-3s: %6.1f decodes/s per window (slowest %6.1f) = %3.0f %% of the goal %6.1f "
        "[paced %6.1f, decode-alone share %6.1f; normal play %6.1f]; clock %5.1f content s/s; "
        "farthest window %.2f s from the slowest, %u s ahead of the clock; %.2f cores\n",
        1 << speed, skipping ? "on" : "off", sum / kWindows, lowest, 100.0 * sum / kWindows / goal, goal,
        paced, share, normalPlay, (clockAfter - clockBefore) / seconds, distance.spreadS,
        distance.aheadOfClock, cores);
}

// CPU of the process over the measured period while sixteen windows play the jobs.
double CoresWhilePlaying(Display* display, const ChannelPlayJobMap& jobs, uint32_t start, uint32_t end) {
    Grid grid(display, kWindows);
    StartTimePlay(grid, jobs, start, end, 0);
    std::this_thread::sleep_for(kWarmUp);
    const double before = CpuSeconds(RUSAGE_SELF);
    std::this_thread::sleep_for(kMeasured);
    const double cores =
        (CpuSeconds(RUSAGE_SELF) - before) / std::chrono::duration<double>(kMeasured).count();
    grid.Core().StopAllPlay();
    return cores;
}

void Waiting(Display* display, const Recording& playing, const Recording& later) {
    UseSkipping(false);
    ChannelPlayJobMap one;
    one[1][playing.start] = TimePlayJob(playing, 1);
    const double alone = CoresWhilePlaying(display, one, playing.start, later.end);
    ChannelPlayJobMap all = one;
    for (int channel = 2; channel <= kWindows; ++channel)
        all[channel][later.start] = TimePlayJob(later, channel);
    const double waiting = CoresWhilePlaying(display, all, playing.start, later.end);
    std::printf(
        "15 windows waiting ahead of the clock for window 1: %.2f %% of a core more than window 1 playing "
        "alone (%.2f %%)\n",
        100.0 * (waiting - alone), 100.0 * alone);
}

}  // namespace

// Arguments "speed:skip" (e.g. "6:1" for X64 with skipping) run only those; none runs them all.
int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "time_play_bench needs an X display: run it under xvfb-run\n");
        return 1;
    }
    const fs::path folder = fs::temp_directory_path() / ("zv_time_play_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const Recording hd = MakeRecording(folder, "720p", 1280, 720, 120);
    const double decodeAlone = kFps / zvbench::FfmpegCpuPerSecond(hd, "");
    std::printf(
        "ffmpeg -threads 1 decodes %.1f frames of the 720p25 stream per CPU second; %d cores allowed\n",
        decodeAlone, AllowedCores());
    std::vector<std::pair<int, bool>> runs;
    for (int i = 1; i < argc; ++i) {
        int speed = 0, skipping = 0;
        if (std::sscanf(argv[i], "%d:%d", &speed, &skipping) == 2) runs.emplace_back(speed, skipping != 0);
    }
    if (runs.empty()) {
        for (const int speed : {0, 3, 4, 6}) {
            for (const bool skipping : {false, true}) runs.emplace_back(speed, skipping);
        }
    }
    std::map<int, double> normalPlay;
    for (const auto& [speed, skipping] : runs) {
        if (!normalPlay.count(speed)) normalPlay[speed] = NormalPlayRate(display, hd, speed);
        Run(display, hd, speed, skipping, decodeAlone, normalPlay[speed]);
    }
    const Recording playing = MakeRecording(folder, "qvga", 320, 240, 20);
    const Recording later = MakeRecording(folder, "qvga_later", 320, 240, 5, playing.start + 60);
    Waiting(display, playing, later);

    zv::play::SetPlaySettingsProvider(nullptr);
    fs::remove_all(folder);
    XCloseDisplay(display);
    return 0;
}
