// Live decoding speed of the media engine: DIRADERU_DecodeFrame with and without showing, in pictures per
// second, for 1, 4, 9 and 16 players decoding at once (each on its own thread, as the play windows' workers
// do); sixteen players showing into a 4 x 4 grid of 480 x 270 windows side by side on a 1920 x 1080 screen,
// 720p25 H.264 on two cores and 1080p25 H.265 on four, as fast as they can and paced at 25 pictures a second,
// with the CPU use. The grid runs
// with the renderer the engine chose for the machine and again, in processes of their own, with each
// renderer forced by SDL_RENDER_DRIVER. References measured in the same run: libavcodec with one thread
// inside this process (decode work only; for the grid, sixteen such decoders paced at 25) and the
// `ffmpeg -threads 1` program as a whole (start-up and probing included). Needs an X display (run under
// xvfb-run): every player is bound to a window of its own. One player shows with a three-line overlay text
// against showing without it. With the argument "grid" only the grids are measured, with "osd" only the
// overlay text. The paused windows are measured by play_grid_bench, on the play windows' own path.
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

// A raw stream made by ffmpeg, read as the players get it: one access unit at a time.
struct Stream {
    std::string label;
    std::vector<AccessUnit> units;
    int width = 0;
    int height = 0;
    int videoType = 0;  // 0 H.264, 1 H.265
};

Stream MakeStream(const fs::path& folder, const std::string& label, int width, int height, int videoType) {
    const std::string path = (folder / (label + (videoType ? ".h265" : ".h264"))).string();
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string codec =
        videoType ? "-c:v libx265 -preset ultrafast -x265-params bframes=0:keyint=50:log-level=error -f hevc"
                  : "-c:v libx264 -preset veryfast -bf 0 -g 25 -f h264";
    if (!Run("ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=" + size +
             ":rate=25 -frames:v 250 -pix_fmt yuv420p " + codec + " '" + path + "'"))
        return {};
    return {label, zvgpu::test::ReadStreamAccessUnits(path), width, height, videoType};
}

// Decodes the stream with libavcodec on one thread, pushed one access unit at a time; with a pace, each
// picture waits for its time. The number of pictures.
int DecodeWithLibavcodec(const Stream& stream, int pace) {
    AVCodecContext* context =
        avcodec_alloc_context3(avcodec_find_decoder(stream.videoType ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264));
    context->thread_count = 1;
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    avcodec_open2(context, context->codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int pictures = 0;
    const auto begin = Clock::now();
    for (size_t n = 0; n < stream.units.size(); ++n) {
        if (pace) std::this_thread::sleep_until(begin + std::chrono::microseconds(n * 1000000 / pace));
        packet->data = const_cast<uint8_t*>(stream.units[n].data.data());
        packet->size = static_cast<int>(stream.units[n].data.size());
        avcodec_send_packet(context, packet);
        while (avcodec_receive_frame(context, frame) == 0) ++pictures;
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return pictures;
}

// Pictures per second of libavcodec's decoder on one thread: the best of three runs.
double DecodeOnlyRate(const Stream& stream) {
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        const auto begin = Clock::now();
        const int pictures = DecodeWithLibavcodec(stream, 0);
        best = std::max(best, pictures / Seconds(begin));
    }
    return best;
}

// The cores that sixteen bare libavcodec decoders use, each on its own thread, paced at 25 pictures a second.
double PacedBareDecodeCores(const Stream& stream) {
    const double cpuStart = CpuSeconds();
    const auto begin = Clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) threads.emplace_back([&] { DecodeWithLibavcodec(stream, 25); });
    for (auto& t : threads) t.join();
    return (CpuSeconds() - cpuStart) / Seconds(begin);
}

struct Windows {
    int count;
    int width;
    int height;
    bool grid;  // 4 x 4 side by side, else all at the top left
};

// The windows of a layout: a grid's windows tile the screen without a margin, so that none covers another.
std::vector<std::unique_ptr<zvgpu::test::X11TestWindow>> MakeWindows(const Windows& layout) {
    std::vector<std::unique_ptr<zvgpu::test::X11TestWindow>> windows;
    for (int i = 0; i < layout.count; ++i) {
        const int x = layout.grid ? (i % 4) * layout.width : 0;
        const int y = layout.grid ? (i / 4) * layout.height : 0;
        windows.push_back(std::make_unique<zvgpu::test::X11TestWindow>(layout.width, layout.height, x, y,
                                                                       layout.grid ? 0 : 10));
    }
    return windows;
}

struct Outcome {
    double perPlayer = 0;  // pictures per second of one player
    double cores = 0;      // CPU seconds per second of the run
    double behind = 0;     // paced runs: how far the slowest player ended behind its schedule, in seconds
};

// A player of the stream's size and codec, bound to the window, made on the calling thread.
void* BoundPlayer(const Stream& stream, void* window) {
    void* slot = nullptr;
    const VideoDecodeParam param{stream.width, stream.height, stream.videoType, 25, 0};
    DIRADERU_InitVideoDecoder(&slot, &param, 1);
    DIRADERU_SetShowWnd(&slot, window, 0);
    return slot;
}

// Decodes the whole stream on one thread per player at once; with a pace, each player waits for its
// picture's time as a play window's worker does. Each player shows the overlay text osd, when one is given.
Outcome DecodeRate(const Stream& stream, const Windows& layout, bool show, int pace = 0,
                   const std::string& osd = {}) {
    const std::vector<AccessUnit>& units = stream.units;
    const auto windows = MakeWindows(layout);
    std::barrier start(layout.count + 1);
    std::vector<double> lateness(layout.count);
    std::vector<std::thread> threads;
    Clock::time_point begin;
    for (int i = 0; i < layout.count; ++i) {
        threads.emplace_back([&, i] {
            void* slot = BoundPlayer(stream, windows[i]->handle());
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

// The cores the program was started on (taskset chooses them on a shared machine).
cpu_set_t StartCores() {
    static const cpu_set_t cores = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        sched_getaffinity(0, sizeof set, &set);
        return set;
    }();
    return cores;
}

// Runs the calling thread, and every thread it starts from now on, on the first `count` cores the program was
// started on; false when it was started on fewer.
bool UseCores(int count) {
    const cpu_set_t start = StartCores();
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int core = 0, chosen = 0; core < CPU_SETSIZE && chosen < count; ++core) {
        if (!CPU_ISSET(core, &start)) continue;
        CPU_SET(core, &set);
        ++chosen;
    }
    return CPU_COUNT(&set) == count && sched_setaffinity(0, sizeof set, &set) == 0;
}

// The grid of one stream: its rows with the renderer of this process.
void GridRows(const Stream& stream, const char* renderer) {
    const Windows grid{16, 480, 270, true};
    struct Case {
        const char* name;
        bool show;
        int pace;
    };
    for (const Case& c :
         {Case{"decode only", false, 0}, Case{"showing", true, 0}, Case{"showing at 25/s", true, 25}}) {
        const Outcome o = DecodeRate(stream, grid, c.show, c.pace);
        printf("%-5s %-26s %-16s %14.1f %10.2f %10.2f\n", stream.label.c_str(), renderer, c.name, o.perPlayer,
               o.cores, o.behind);
    }
}

// Runs this program again with the renderer forced, measuring only the grid of the stream.
void ForcedRendererRows(const char* program, const std::string& mode) {
    fflush(stdout);
    for (const char* renderer : {"software", "opengl"})
        Run(std::string("SDL_RENDER_DRIVER=") + renderer + " '" + program + "' " + mode);
}

struct GridCase {
    const char* mode;
    int cores;
    Stream* stream;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    StartCores();
    if (!std::getenv("DISPLAY")) {
        fprintf(stderr, "needs an X display: run under xvfb-run\n");
        return 1;
    }
    const fs::path folder = fs::temp_directory_path() / ("zvgpu-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const bool rowsOnly = only == "grid-720-rows" || only == "grid-1080-rows";
    Stream hd = MakeStream(folder, "720p", 1280, 720, 0);
    Stream fullHd = only.empty() || only == "grid" || only == "grid-1080-rows"
                        ? MakeStream(folder, "1080p", 1920, 1080, 1)
                        : Stream{};
    if (hd.units.empty()) {
        fprintf(stderr, "ffmpeg could not make the streams\n");
        return 1;
    }
    const GridCase grids[] = {{"grid-720-rows", 2, &hd}, {"grid-1080-rows", 4, &fullHd}};
    if (rowsOnly) {
        for (const GridCase& g : grids) {
            if (only == g.mode && UseCores(g.cores))
                GridRows(*g.stream,
                         (std::string("SDL_RENDER_DRIVER=") + std::getenv("SDL_RENDER_DRIVER")).c_str());
        }
        fs::remove_all(folder);
        return 0;
    }

    const auto refStart = Clock::now();
    Run("ffmpeg -hide_banner -loglevel error -threads 1 -f h264 -i '" + (folder / "720p.h264").string() +
        "' -f null -");
    const double program = static_cast<double>(hd.units.size()) / Seconds(refStart);
    const double decodeOnly = DecodeOnlyRate(hd);
    printf("stream: 1280x720 H.264, %zu pictures\n", hd.units.size());
    printf("reference libavcodec -threads 1, decode only, in process: %.1f pictures/s\n", decodeOnly);
    printf("reference ffmpeg -threads 1 program, start-up included: %.1f pictures/s\n", program);
    if (only.empty())
        printf("%-8s %-6s %14s %14s %12s %12s\n", "players", "show", "per player/s", "all players/s",
               "vs decode", "vs ffmpeg");
    for (int players : {1, 4, 9, 16}) {
        if (!only.empty()) break;
        for (bool show : {false, true}) {
            const double rate = DecodeRate(hd, {players, 320, 180, false}, show).perPlayer;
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
            plain = std::max(plain, DecodeRate(hd, {1, 1280, 720, false}, true).perPlayer);
            withText = std::max(withText, DecodeRate(hd, {1, 1280, 720, false}, true, 0, osd).perPlayer);
        }
        printf("showing in 1280x720: %.1f pictures/s; with a three-line overlay text: %.1f, ratio %.2f\n",
               plain, withText, withText / plain);
    }

    // The play grid: sixteen 480 x 270 windows, 720p H.264 on two cores and 1080p H.265 on four; the slowest
    // player's pictures per second (goal: 24.5 or more paced at 25).
    if (!only.empty() && only != "grid") {
        printf("grid: not measured\n");
        fs::remove_all(folder);
        return 0;
    }
    for (const GridCase& g : grids) {
        if (!UseCores(g.cores)) {
            printf("grid of %s: needs %d cores\n", g.stream->label.c_str(), g.cores);
            continue;
        }
        const Stream& stream = *g.stream;
        const double bare = DecodeOnlyRate(stream);
        const double pacedBare = PacedBareDecodeCores(stream);
        printf(
            "grid of 16 x 480x270, %s %s on %d cores: reference libavcodec -threads 1 %.1f pictures/s (%.1f "
            "for "
            "each of 16), sixteen paced at 25: %.2f cores\n",
            stream.label.c_str(), stream.videoType ? "H.265" : "H.264", g.cores, bare, bare * g.cores / 16,
            pacedBare);
        printf("%-5s %-26s %-16s %14s %10s %10s\n", "", "renderer", "case", "slowest/s", "cores", "behind s");
        GridRows(stream, "chosen by the engine");
        ForcedRendererRows(argv[0], g.mode);
    }
    fs::remove_all(folder);
    return 0;
}
