// Play windows on the real media engine under an X server (run under xvfb-run): 1, 4, 9 and 16 windows each
// playing a 720p25 or a D1 H.264 recording in real time, sixteen idle and sixteen paused windows, and the
// pacing of one and sixteen windows at X1, X2 and X1/2. Every figure is set against a reference measured in
// the same run: `ffmpeg -threads 1 -f null` decoding the same stream (and the same scaling it to the window
// and converting it to BGRA), the process before any window exists, and sixteen threads that only wake every
// 25 ms (three runs of the paused windows). The throughput runs with the renderer the engine chose for the
// machine and again, in processes of their own, with each renderer forced by SDL_RENDER_DRIVER (the argument
// "throughput" runs only that part, "paused" only the idle and paused windows).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/play_bench_support.h"

namespace {

namespace fs = std::filesystem;
constexpr int kSeconds = 3;
constexpr int kFrames = kSeconds * 25;

using zvbench::Clock;
using zvbench::CpuSeconds;
using zvbench::FfmpegCpuPerSecond;
using zvbench::Grid;
using zvbench::MakeRecording;
using zvbench::Percentile;
using zvbench::Recording;

void Throughput(Display* display, const Recording& rec) {
    const double decode = FfmpegCpuPerSecond(rec, "");
    for (int n : {1, 4, 9, 16}) {
        Grid grid(display, n);
        const double scaled = FfmpegCpuPerSecond(rec, "-vf scale=" + grid.Cell() + ",format=bgra");
        const double before = CpuSeconds(RUSAGE_SELF);
        const Clock::time_point start = Clock::now();
        grid.Play(rec, 0);
        grid.WaitIdle();
        const double cpu = (CpuSeconds(RUSAGE_SELF) - before) / (n * kSeconds);
        // Frames shown by the time the content ends (with 250 ms of set-up), against those due.
        const Clock::time_point due = start + std::chrono::milliseconds(kSeconds * 1000 + 250);
        size_t shown = 0;
        for (const auto& times : grid.Shown())
            shown += static_cast<size_t>(
                std::count_if(times.begin(), times.end(), [&](auto t) { return t <= due; }));
        std::printf(
            "%-5s %2d windows (%s): %.3f CPU s per window per content s = %.2fx ffmpeg decode, %.2fx "
            "decode+scale+bgra; frames shown on time %.1f %%\n",
            rec.label.c_str(), n, grid.Cell().c_str(), cpu, cpu / decode, cpu / scaled,
            100.0 * static_cast<double>(shown) / (n * kFrames));
    }
}

double CorePercentOver(std::chrono::seconds period) {
    const double before = CpuSeconds(RUSAGE_SELF);
    std::this_thread::sleep_for(period);
    return 100.0 * (CpuSeconds(RUSAGE_SELF) - before) / static_cast<double>(period.count());
}

// The reference for the paused windows: sixteen threads that only wake every 25 ms, as sixteen windows that
// each showed their own picture again would.
double BareWakeUpPercent(std::chrono::seconds period) {
    std::atomic<bool> running{true};
    std::vector<std::thread> threads;
    const double before = CpuSeconds(RUSAGE_SELF);
    for (int i = 0; i < 16; ++i) {
        threads.emplace_back([&] {
            while (running) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        });
    }
    std::this_thread::sleep_for(period);
    const double percent = 100.0 * (CpuSeconds(RUSAGE_SELF) - before) / static_cast<double>(period.count());
    running = false;
    for (auto& t : threads) t.join();
    return percent;
}

void IdleAndPaused(Display* display, const Recording& rec) {
    const double bare = CorePercentOver(std::chrono::seconds(5));
    Grid grid(display, 16);
    const double idle = CorePercentOver(std::chrono::seconds(10));
    std::printf("16 idle windows: %.3f %% of a core, before the grid %.3f %%: %.3f %% more (goal < 0.5 %%)\n",
                idle, bare, idle - bare);
    for (int run = 0; run < 3; ++run) {
        const double wakes = BareWakeUpPercent(std::chrono::seconds(5));
        grid.Play(rec, -2);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        for (auto& worker : grid.Workers()) worker->ChangePlayControl(PLAYCONTROL_PAUSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double paused = CorePercentOver(std::chrono::seconds(5));
        std::printf("16 paused windows (%s, shown again every 25 ms): %.2f %% of a core (goal < 1 %%); ",
                    rec.label.c_str(), paused);
        std::printf("16 threads only waking every 25 ms: %.2f %%\n", wakes);
        for (auto& worker : grid.Workers()) worker->CloasPlay();
        grid.WaitIdle();
    }
}

struct PacingFigures {
    double p95, p99, drift;
};

PacingFigures Pacing(const std::vector<std::vector<Clock::time_point>>& runs, double interval) {
    std::vector<double> errors;
    double drift = 0;
    for (const auto& times : runs) {
        if (times.size() < 3) continue;
        for (size_t i = 2; i < times.size(); ++i) {
            const double step = std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count();
            errors.push_back(std::fabs(step - interval));
        }
        const double span = std::chrono::duration<double, std::milli>(times.back() - times[1]).count();
        const double expected = interval * static_cast<double>(times.size() - 2);
        drift = std::max(drift, 100.0 * std::fabs(span - expected) / expected);
    }
    return {Percentile(errors, 0.95), Percentile(errors, 0.99), drift};
}

void PacingRuns(Display* display, const Recording& rec) {
    struct Speed {
        const char* name;
        int exponent;
    };
    for (const Speed speed : {Speed{"X1", 0}, Speed{"X2", 1}, Speed{"X1/2", -1}}) {
        const double interval = 40.0 / std::pow(2.0, speed.exponent);
        std::vector<Clock::time_point> sleeps;
        for (int i = 0; i < kFrames; ++i) {
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(interval));
            sleeps.push_back(Clock::now());
        }
        const PacingFigures reference = Pacing({sleeps}, interval);
        for (int n : {1, 16}) {
            Grid grid(display, n);
            grid.Play(rec, speed.exponent);
            grid.WaitIdle();
            const PacingFigures play = Pacing(grid.Shown(), interval);
            std::printf(
                "pacing %-4s %2d windows: interval error p95 %.2f ms (%.2fx sleep loop %.2f), p99 %.2f ms "
                "(sleep loop %.2f), drift %.2f %% (sleep loop %.2f %%)\n",
                speed.name, n, play.p95, play.p95 / reference.p95, reference.p95, play.p99, reference.p99,
                play.drift, reference.drift);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    const bool throughputOnly = only == "throughput";
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "play_grid_bench needs an X display: run it under xvfb-run\n");
        return 1;
    }
    const fs::path folder = fs::temp_directory_path() / ("zv_play_grid_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const Recording hd = MakeRecording(folder, "720p", 1280, 720, kSeconds);
    const Recording d1 = MakeRecording(folder, "D1", 720, 576, kSeconds);

    const char* forced = std::getenv("SDL_RENDER_DRIVER");
    std::printf("renderer: %s\n", forced ? forced : "chosen by the engine");
    if (!throughputOnly) IdleAndPaused(display, d1);
    if (only == "paused") {
        fs::remove_all(folder);
        XCloseDisplay(display);
        return 0;
    }
    Throughput(display, hd);
    Throughput(display, d1);
    if (!throughputOnly) {
        PacingRuns(display, d1);
        std::fflush(stdout);
        for (const char* renderer : {"software", "opengl"}) {
            const std::string command =
                std::string("SDL_RENDER_DRIVER=") + renderer + " '" + argv[0] + "' throughput";
            if (std::system(command.c_str()) != 0) std::printf("renderer %s: the run failed\n", renderer);
        }
    }

    fs::remove_all(folder);
    XCloseDisplay(display);
    return 0;
}
