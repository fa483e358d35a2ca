// Embedded file play in real time: A/V sync (median and 95th percentile of |A-V| from the player's status
// line), dropped pictures and CPU seconds per second of media, for 20 s H.264 + AAC files at 720p25 and
// 1080p30. The physical reference, measured in the same run on the same files, is plain `ffmpeg` decoding
// both streams as fast as it can (CPU seconds per second of media). Then the pictures dropped in the seconds
// after a 2 s pause, against the same seconds of the same file played through without one: a pause that the
// clocks do not stop for leaves the pictures behind the sound and costs about 50 of them. Needs an X display
// (run under xvfb-run); sound goes to SDL's dummy driver.
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "bench/bench_measure.h"
#include "zvgpu/include/zvgpu.h"
#include "zvgpu/tests/x11_test_window.h"

namespace {

namespace fs = std::filesystem;
constexpr int kMediaSeconds = 20;

std::mutex g_lock;
std::vector<double> g_sync;  // |A-V| of every status line
int g_drops = 0;
std::atomic<uint64_t> g_lastVideoSecond{0};

void CaptureStatusLine(void* avcl, int level, const char* fmt, va_list args) {
    if (level != AV_LOG_DEBUG || !std::strstr(fmt, "fd=%4d")) {
        if (level <= AV_LOG_WARNING) av_log_default_callback(avcl, level, fmt, args);
        return;
    }
    char line[256];
    std::vsnprintf(line, sizeof line, fmt, args);
    const char* av = std::strstr(line, "A-V:");
    const char* fd = std::strstr(line, "fd=");
    if (!av || !fd) return;
    std::lock_guard lock(g_lock);
    g_sync.push_back(std::fabs(std::atof(av + 4)));
    g_drops = std::atoi(fd + 3);
}

void OnEvent(uint16_t code, int32_t, const void* data, uint32_t length, void*) {
    if (code != kPlayerEventFrame || length < sizeof(CommonPlayFrameInfo)) return;
    CommonPlayFrameInfo frame;
    std::memcpy(&frame, data, sizeof frame);
    if (frame.mediatype == 0) g_lastVideoSecond = frame.pts;
}

using zvbench::CpuSeconds;
using zvbench::Percentile;

struct PlayFigures {
    double median = 0, p95 = 0, cpuPerSecond = 0;
    int drops = 0;
};

// Forgets what the last play left: status lines, drops and the last picture's second.
void ResetCapture() {
    {
        std::lock_guard lock(g_lock);
        g_sync.clear();
        g_drops = 0;
    }
    g_lastVideoSecond = 0;
}

int Drops() {
    std::lock_guard lock(g_lock);
    return g_drops;
}

// Waits until the player showed a picture of the media second, or the media's length in real time passed.
void WaitForVideoSecond(uint64_t second) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kMediaSeconds + 5);
    while (g_lastVideoSecond < second && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Plays the whole file into a window of its size and stops it at its end.
PlayFigures PlayWhole(const std::string& path, int width, int height) {
    ResetCapture();
    zvgpu::test::X11TestWindow window(width, height);
    void* slot = nullptr;
    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    std::thread play(
        [&] { CommonFilePlay_PlayMediaFile(&slot, path.c_str(), window.handle(), OnEvent, nullptr); });
    WaitForVideoSecond(kMediaSeconds - 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    CommonFilePlay_StopPlayMediaFile(&slot);
    play.join();
    PlayFigures figures;
    figures.cpuPerSecond = (CpuSeconds(RUSAGE_SELF) - cpuBefore) / kMediaSeconds;
    std::lock_guard lock(g_lock);
    figures.median = Percentile(g_sync, 0.5);
    figures.p95 = Percentile(g_sync, 0.95);
    figures.drops = g_drops;
    return figures;
}

// The pictures dropped from media second 3 to 8, with a pause of 2 s at second 3 or without one.
int DropsAfter(const std::string& path, int width, int height, bool pause) {
    ResetCapture();
    zvgpu::test::X11TestWindow window(width, height);
    void* slot = nullptr;
    std::thread play(
        [&] { CommonFilePlay_PlayMediaFile(&slot, path.c_str(), window.handle(), OnEvent, nullptr); });
    WaitForVideoSecond(3);
    const int before = Drops();
    if (pause) {
        CommonFilePlay_PauseMediaFile(&slot, 1);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        CommonFilePlay_PauseMediaFile(&slot, 0);
    }
    WaitForVideoSecond(8);
    const int drops = Drops() - before;
    CommonFilePlay_StopPlayMediaFile(&slot);
    play.join();
    return drops;
}

// CPU seconds per second of media of plain ffmpeg decoding both streams of the file.
double FfmpegCpuPerSecond(const std::string& path) {
    const double before = CpuSeconds(RUSAGE_CHILDREN);
    const std::string command = "ffmpeg -hide_banner -loglevel error -i '" + path + "' -f null -";
    if (std::system(command.c_str()) != 0) return NAN;
    return (CpuSeconds(RUSAGE_CHILDREN) - before) / kMediaSeconds;
}

std::string MakeMedia(const fs::path& dir, const char* name, const char* size, int rate) {
    const fs::path file = dir / name;
    if (fs::exists(file)) return file;
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=" + std::string(size) +
        ":rate=" + std::to_string(rate) + " -f lavfi -i sine=frequency=440:sample_rate=48000 -t " +
        std::to_string(kMediaSeconds) + " -pix_fmt yuv420p -c:v libx264 -preset veryfast -c:a aac -ac 2 '" +
        file.string() + "'";
    if (std::system(command.c_str()) != 0) return {};
    return file;
}

}  // namespace

int main() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    av_log_set_callback(CaptureStatusLine);
    const fs::path dir = fs::temp_directory_path() / "zv_fileplay_bench";
    fs::create_directories(dir);
    struct Media {
        const char* name;
        const char* size;
        int rate, width, height;
    };
    const Media media[] = {{"h264_aac_720p25.mp4", "1280x720", 25, 1280, 720},
                           {"h264_aac_1080p30.mp4", "1920x1080", 30, 1920, 1080}};
    std::printf("%-22s %10s %10s %6s %12s %12s %7s\n", "media", "|A-V| med", "|A-V| p95", "drops", "cpu s/s",
                "ffmpeg s/s", "ratio");
    for (const Media& m : media) {
        const std::string path = MakeMedia(dir, m.name, m.size, m.rate);
        if (path.empty()) {
            std::fprintf(stderr, "cannot make %s\n", m.name);
            return 1;
        }
        const PlayFigures ours = PlayWhole(path, m.width / 2, m.height / 2);
        const double reference = FfmpegCpuPerSecond(path);
        std::printf("%-22s %9.4fs %9.4fs %6d %12.3f %12.3f %7.2f\n", m.name, ours.median, ours.p95,
                    ours.drops, ours.cpuPerSecond, reference, ours.cpuPerSecond / reference);
    }
    // Three rounds, each with and without the pause, so that the machine's load falls on both alike.
    std::printf("\n%-22s %6s %22s %22s\n", "media", "round", "drops after 2 s pause", "drops without pause");
    for (const Media& m : media) {
        const std::string path = (dir / m.name).string();
        for (int round = 1; round <= 3; ++round) {
            const int paused = DropsAfter(path, m.width / 2, m.height / 2, true);
            const int through = DropsAfter(path, m.width / 2, m.height / 2, false);
            std::printf("%-22s %6d %22d %22d\n", m.name, round, paused, through);
        }
    }
    return 0;
}
