// Live decoding speed of the media engine: DIRADERU_DecodeFrame with and without showing, in pictures per
// second, against plain `ffmpeg -threads 1` decoding the same stream in the same run, for 1, 4, 9 and 16
// players decoding at once (each on its own thread, as the play windows' workers do). Needs an X display
// (run under xvfb-run): every player is bound to a window of its own.
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "zvgpu/include/zvgpu.h"
#include "zvgpu/tests/video_fixture.h"
#include "zvgpu/tests/x11_test_window.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

bool Run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// Decodes the whole stream on `players` threads at once; pictures per second of one player.
double DecodeRate(const std::vector<zvgpu::test::AccessUnit>& units, int players, bool show) {
    std::vector<std::unique_ptr<zvgpu::test::X11TestWindow>> windows;
    for (int i = 0; i < players; ++i)
        windows.push_back(std::make_unique<zvgpu::test::X11TestWindow>(320, 180));
    std::barrier start(players + 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < players; ++i) {
        threads.emplace_back([&, i] {
            void* slot = nullptr;
            const VideoDecodeParam param{1280, 720, 0, 25, 0};
            DIRADERU_InitVideoDecoder(&slot, &param, 1);
            DIRADERU_SetShowWnd(&slot, windows[i]->handle(), 0);
            start.arrive_and_wait();
            for (const auto& unit : units) {
                int32_t bytes = 0, width = 0, height = 0;
                DIRADERU_DecodeFrame(&slot, unit.data.data(), static_cast<uint32_t>(unit.data.size()),
                                     unit.key ? 3 : 0, nullptr, &bytes, &width, &height, show);
            }
            DIRADERU_Uninitgpu(&slot);
        });
    }
    start.arrive_and_wait();
    const auto begin = Clock::now();
    for (auto& t : threads) t.join();
    return static_cast<double>(units.size()) / Seconds(begin);
}

}  // namespace

int main() {
    if (!std::getenv("DISPLAY")) {
        fprintf(stderr, "needs an X display: run under xvfb-run\n");
        return 1;
    }
    const fs::path folder = fs::temp_directory_path() / ("zvgpu-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string stream = (folder / "bench_720.h264").string();
    if (!Run(
            "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=25 -frames:v 250 "
            "-pix_fmt yuv420p -c:v libx264 -preset veryfast -bf 0 -g 25 -f h264 '" +
            stream + "'")) {
        fprintf(stderr, "ffmpeg could not make the stream\n");
        return 1;
    }
    const auto units = zvgpu::test::ReadStreamAccessUnits(stream);

    const auto refStart = Clock::now();
    Run("ffmpeg -hide_banner -loglevel error -threads 1 -i '" + stream + "' -f null -");
    const double reference = static_cast<double>(units.size()) / Seconds(refStart);
    printf("stream: 1280x720 H.264, %zu pictures\n", units.size());
    printf("reference ffmpeg -threads 1: %.1f pictures/s\n", reference);
    printf("%-8s %-6s %14s %14s %8s\n", "players", "show", "per player/s", "all players/s", "ratio");
    for (int players : {1, 4, 9, 16}) {
        for (bool show : {false, true}) {
            const double rate = DecodeRate(units, players, show);
            printf("%-8d %-6s %14.1f %14.1f %8.2f\n", players, show ? "yes" : "no", rate, rate * players,
                   rate / reference);
        }
    }
    fs::remove_all(folder);
    return 0;
}
