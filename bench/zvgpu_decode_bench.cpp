// Live decoding speed of the media engine: DIRADERU_DecodeFrame with and without showing, in pictures per
// second, for 1, 4, 9 and 16 players decoding at once (each on its own thread, as the play windows' workers
// do), and sixteen players showing into a 4 x 4 grid of 480 x 270 windows on two cores, as fast as they can
// and paced at 25 pictures a second, with the CPU use. Two references decode the same stream in the same run:
// libavcodec with one thread inside this process (decode work only) and the `ffmpeg -threads 1` program as a
// whole (start-up and probing included). Needs an X display (run under xvfb-run): every player is bound to a
// window of its own. One player shows with a three-line overlay text against showing without it. With the
// argument "grid" only the grid is measured, with "osd" only the overlay text.
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "zvgpu/include/zvgpu.h"
#include "zvgpu/tests/video_fixture.h"
#include "zvgpu/tests/x11_test_window.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using zvgpu::test::AccessUnit;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

bool Run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// CPU time (user and system) of the whole process so far.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Pictures per second of libavcodec's H.264 decoder on one thread, the stream pushed one access unit at a
// time as the players get it: the best of three runs.
double DecodeOnlyRate(const std::vector<AccessUnit>& units) {
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        AVCodecContext* context = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264));
        context->thread_count = 1;
        context->flags |= AV_CODEC_FLAG_LOW_DELAY;
        avcodec_open2(context, context->codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        int pictures = 0;
        const auto begin = Clock::now();
        for (const AccessUnit& unit : units) {
            packet->data = const_cast<uint8_t*>(unit.data.data());
            packet->size = static_cast<int>(unit.data.size());
            avcodec_send_packet(context, packet);
            while (avcodec_receive_frame(context, frame) == 0) ++pictures;
        }
        best = std::max(best, pictures / Seconds(begin));
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
    }
    return best;
}

struct Windows {
    int count;
    int width;
    int height;
    bool grid;  // 4 x 4 side by side, else all at the top left
};

struct Outcome {
    double perPlayer = 0;  // pictures per second of one player
    double cores = 0;      // CPU seconds per second of the run
    double behind = 0;     // paced runs: how far the slowest player ended behind its schedule, in seconds
};

// Decodes the whole stream on one thread per player at once; with a pace, each player waits for its
// picture's time as a play window's worker does. Each player shows the overlay text osd, when one is given.
Outcome DecodeRate(const std::vector<AccessUnit>& units, const Windows& layout, bool show, int pace = 0,
                   const std::string& osd = {}) {
    std::vector<std::unique_ptr<zvgpu::test::X11TestWindow>> windows;
    for (int i = 0; i < layout.count; ++i) {
        const int x = layout.grid ? (i % 4) * layout.width : 0;
        const int y = layout.grid ? (i / 4) * layout.height : 0;
        windows.push_back(std::make_unique<zvgpu::test::X11TestWindow>(layout.width, layout.height, x, y));
    }
    std::barrier start(layout.count + 1);
    std::vector<double> lateness(layout.count);
    std::vector<std::thread> threads;
    Clock::time_point begin;
    for (int i = 0; i < layout.count; ++i) {
        threads.emplace_back([&, i] {
            void* slot = nullptr;
            const VideoDecodeParam param{1280, 720, 0, 25, 0};
            DIRADERU_InitVideoDecoder(&slot, &param, 1);
            DIRADERU_SetShowWnd(&slot, windows[i]->handle(), 0);
            DIRADERU_SetOSDText(&slot, osd.c_str(), static_cast<int32_t>(osd.size()));
            start.arrive_and_wait();
            for (size_t n = 0; n < units.size(); ++n) {
                if (pace)
                    std::this_thread::sleep_until(begin + std::chrono::microseconds(n * 1000000 / pace));
                int32_t bytes = 0, width = 0, height = 0;
                const AccessUnit& unit = units[n];
                DIRADERU_DecodeFrame(&slot, unit.data.data(), static_cast<uint32_t>(unit.data.size()),
                                     unit.key ? 3 : 0, nullptr, &bytes, &width, &height, show);
            }
            if (pace) lateness[i] = Seconds(begin) - static_cast<double>(units.size()) / pace;
            DIRADERU_Uninitgpu(&slot);
        });
    }
    const double cpuStart = CpuSeconds();
    begin = Clock::now();
    start.arrive_and_wait();
    for (auto& t : threads) t.join();
    const double wall = Seconds(begin);
    Outcome outcome;
    outcome.perPlayer = static_cast<double>(units.size()) / wall;
    outcome.cores = (CpuSeconds() - cpuStart) / wall;
    outcome.behind = std::max(0.0, *std::max_element(lateness.begin(), lateness.end()));
    return outcome;
}

// Runs the calling thread, and every thread it starts from now on, on the given cores; false when the
// machine has fewer.
bool UseCores(int count) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int i = 0; i < count; ++i) CPU_SET(i, &set);
    return static_cast<int>(std::thread::hardware_concurrency()) >= count &&
           sched_setaffinity(0, sizeof set, &set) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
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
    const double program = static_cast<double>(units.size()) / Seconds(refStart);
    const double decodeOnly = DecodeOnlyRate(units);
    printf("stream: 1280x720 H.264, %zu pictures\n", units.size());
    printf("reference libavcodec -threads 1, decode only, in process: %.1f pictures/s\n", decodeOnly);
    printf("reference ffmpeg -threads 1 program, start-up included: %.1f pictures/s\n", program);
    if (only.empty())
        printf("%-8s %-6s %14s %14s %12s %12s\n", "players", "show", "per player/s", "all players/s",
               "vs decode", "vs ffmpeg");
    for (int players : {1, 4, 9, 16}) {
        if (!only.empty()) break;
        for (bool show : {false, true}) {
            const double rate = DecodeRate(units, {players, 320, 180, false}, show).perPlayer;
            printf("%-8d %-6s %14.1f %14.1f %12.2f %12.2f\n", players, show ? "yes" : "no", rate,
                   rate * players, rate / decodeOnly, rate / program);
        }
    }

    // The overlay text: one 1280 x 720 window, the best of three runs of each.
    if (only.empty() || only == "osd") {
        const std::string osd = "CH01 2026-12-17 08:00:00,88 km/h,ALARM";
        double plain = 0;
        double withText = 0;
        for (int run = 0; run < 3; ++run) {
            plain = std::max(plain, DecodeRate(units, {1, 1280, 720, false}, true).perPlayer);
            withText = std::max(withText, DecodeRate(units, {1, 1280, 720, false}, true, 0, osd).perPlayer);
        }
        printf("showing in 1280x720: %.1f pictures/s; with a three-line overlay text: %.1f, ratio %.2f\n",
               plain, withText, withText / plain);
    }

    // The play grid: sixteen windows on two cores.
    if (!only.empty() && only != "grid") {
        printf("grid: not measured\n");
    } else if (!UseCores(2)) {
        printf("grid: needs 2 cores\n");
    } else {
        const double twoCoreDecode = DecodeOnlyRate(units);
        printf(
            "grid of 16 x 480x270 on cores 0,1 (reference decode only there: %.1f pictures/s, %.1f for "
            "16)\n",
            twoCoreDecode, twoCoreDecode * 2 / 16);
        printf("%-22s %14s %14s %10s %10s\n", "case", "per player/s", "all players/s", "cores", "behind s");
        const Windows grid{16, 480, 270, true};
        struct Case {
            const char* name;
            bool show;
            int pace;
        };
        for (const Case& c :
             {Case{"decode only", false, 0}, Case{"showing", true, 0}, Case{"showing at 25/s", true, 25}}) {
            const Outcome o = DecodeRate(units, grid, c.show, c.pace);
            printf("%-22s %14.1f %14.1f %10.2f %10.2f\n", c.name, o.perPlayer, o.perPlayer * 16, o.cores,
                   o.behind);
        }
    }
    fs::remove_all(folder);
    return 0;
}
