// Play windows on the real media engine under an X server (run under xvfb-run): 1, 4, 9 and 16 windows each
// playing a 720p25 or a D1 H.264 recording in real time, sixteen idle and sixteen paused windows, and the
// pacing of one and sixteen windows at X1, X2 and X1/2. Every figure is set against a reference measured in
// the same run: `ffmpeg -threads 1 -f null` decoding the same stream (and the same scaling it to the window
// and converting it to BGRA), the process before any window exists, and a bare sleep loop.
#include <X11/Xlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_measure.h"
#include "filelib/tests/fixture_maker/krd_fixture.h"
#include "player/play/core/play_grid_core.h"
#include "player/play/core/play_window_worker.h"
#include "player/play/core/shared_play_state.h"
#include "player/play/ui/engine_play_engine.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kSeconds = 3;
constexpr int kFrames = kSeconds * 25;

using zvbench::CpuSeconds;
using zvbench::Percentile;

std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// A real encoder's stream and the recording that holds it, a frame every 40 ms.
struct Recording {
    std::string label;
    int width, height;
    std::string stream;
    std::wstring path;
};

Recording MakeRecording(const fs::path& folder, const std::string& label, int width, int height) {
    Recording rec{label, width, height, (folder / (label + ".h264")).string(), {}};
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::system(("ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=" + size + ":r=25 -t " +
                 std::to_string(kSeconds) +
                 " -pix_fmt yuv420p -c:v libx264 -bf 0 -g 25 -keyint_min 25 -sc_threshold 0 -f h264 '" +
                 rec.stream + "'")
                    .c_str());
    std::ifstream in(rec.stream, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    krdfix::Spec spec;
    spec.width = static_cast<uint16_t>(width);
    spec.height = static_cast<uint16_t>(height);
    spec.SetDescribe("This is h.264 file ver 2.1");
    spec.has_attach = false;
    spec.key = krdfix::FixtureKey();
    spec.segments.emplace_back();
    const std::string packets =
        Output("ffprobe -v error -show_entries packet=pos,size,flags -of csv=p=0 '" + rec.stream + "'");
    uint32_t t = 0;
    for (size_t at = 0; at < packets.size();) {
        const size_t end = packets.find('\n', at);
        const std::string line = packets.substr(at, end - at);
        at = end == std::string::npos ? packets.size() : end + 1;
        unsigned long long packetSize = 0, pos = 0;
        char flags[8] = {};
        if (std::sscanf(line.c_str(), "%llu,%llu,%7s", &packetSize, &pos, flags) != 3) continue;
        krdfix::Record video;
        video.time = t;
        video.bkey = flags[0] == 'K' ? 5 : 2;
        video.pts = (uint64_t{spec.start_time} * 1000 + t) * 1000;
        video.data.assign(bytes.begin() + static_cast<ptrdiff_t>(pos),
                          bytes.begin() + static_cast<ptrdiff_t>(pos + packetSize));
        spec.segments.back().records.push_back(std::move(video));
        t += 40;
    }
    const fs::path file = folder / (label + ".krd");
    const krdfix::Built built = krdfix::Build(spec);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(built.bytes.data()),
               static_cast<std::streamsize>(built.bytes.size()));
    rec.path = file.wstring();
    return rec;
}

// ffmpeg's CPU seconds per second of content for the stream, with an optional filter.
double FfmpegCpuPerSecond(const Recording& rec, const std::string& filter) {
    const double before = CpuSeconds(RUSAGE_CHILDREN);
    std::system(
        ("ffmpeg -hide_banner -loglevel error -threads 1 -i '" + rec.stream + "' " + filter + " -f null -")
            .c_str());
    return (CpuSeconds(RUSAGE_CHILDREN) - before) / kSeconds;
}

// The engine of a window that notes when each picture was shown.
class TimedEngine final : public PlayEngine {
public:
    TimedEngine(void* window, std::vector<Clock::time_point>* shown)
        : engine_(window, std::make_shared<DecoderSnapshot>()), shown_(shown) {}

    bool HasDecoder() const override { return engine_.HasDecoder(); }
    int InitVideoDecoder(const VideoDecodeParam& param) override { return engine_.InitVideoDecoder(param); }
    int SetShowWnd(int windowNumber) override { return engine_.SetShowWnd(windowNumber); }
    void SetVideoDisplayScale(int scale) override { engine_.SetVideoDisplayScale(scale); }
    int DecodeFrame(const uint8_t* data, uint32_t size, int key, int* width, int* height,
                    bool show) override {
        const int result = engine_.DecodeFrame(data, size, key, width, height, show);
        if (result == 0 && show && data) shown_->push_back(Clock::now());
        return result;
    }
    void ShowLastFrame() override { engine_.ShowLastFrame(); }
    void SetOSDText(const char* text, int length) override { engine_.SetOSDText(text, length); }
    void Uninit() override { engine_.Uninit(); }
    int InitAudioDecoder(const AudioDecodeParam& param) override { return engine_.InitAudioDecoder(param); }
    void DecodeAudioFrame(const uint8_t* data, int length) override {
        engine_.DecodeAudioFrame(data, length);
    }
    void SetAudioVolume(int volume) override { engine_.SetAudioVolume(volume); }
    void EnableAudioEqualizer(bool enable, const EqualizerPreset& preset) override {
        engine_.EnableAudioEqualizer(enable, preset);
    }
    void EnableLowPassFilter(bool enable, float value) override {
        engine_.EnableLowPassFilter(enable, value);
    }
    void EnableRemoveNoise(bool enable, int level) override { engine_.EnableRemoveNoise(enable, level); }

private:
    ZvgpuPlayEngine engine_;
    std::vector<Clock::time_point>* shown_;
};

class NoPosts final : public PlayGridPoster {
public:
    bool PostPlayProgress() override { return true; }
    void PostShowVideoPicture(int) override {}
    void PostMediaInfo(int) override {}
    void ReportBatchDone(int) override {}
};

// n windows in a square grid over 1280x720, each a mapped X window with its worker.
class Grid {
public:
    Grid(Display* display, int n) : display_(display), shown_(static_cast<size_t>(n)) {
        const int columns = static_cast<int>(std::ceil(std::sqrt(n)));
        cellWidth_ = 1280 / columns;
        cellHeight_ = 720 / columns;
        for (int slot = 0; slot < n; ++slot) {
            const Window window =
                XCreateSimpleWindow(display, DefaultRootWindow(display), slot % columns * cellWidth_,
                                    slot / columns * cellHeight_, cellWidth_, cellHeight_, 0, 0, 0);
            XMapWindow(display, window);
            windows_.push_back(window);
        }
        XSync(display, False);
        for (int slot = 0; slot < n; ++slot) {
            PlayWindowWorker::Services services;
            services.grid = &grid_;
            services.makeEngine = [window = windows_[slot], shown = &shown_[slot]] {
                return std::make_unique<TimedEngine>(reinterpret_cast<void*>(window), shown);
            };
            workers_.push_back(std::make_unique<PlayWindowWorker>(slot, services));
            grid_.SetWindow(slot, workers_.back().get());
        }
    }
    ~Grid() {
        for (size_t slot = 0; slot < workers_.size(); ++slot)
            grid_.SetWindow(static_cast<int>(slot), nullptr);
        workers_.clear();
        for (Window window : windows_) XDestroyWindow(display_, window);
        XSync(display_, False);
    }

    std::string Cell() const { return std::to_string(cellWidth_) + ":" + std::to_string(cellHeight_); }
    void Play(const Recording& rec, int speed) {
        state_.m_sPlaySpeed = speed;
        for (auto& worker : workers_) {
            PlayJobInfo job;
            job.strFilePath = rec.path;
            worker->AddPlayFileInfo(job, PLAYCONTROL_PLAY);
        }
    }
    bool WaitIdle() { return grid_.WaitAllIdle(std::chrono::seconds(120)); }
    std::vector<std::unique_ptr<PlayWindowWorker>>& Workers() { return workers_; }
    const std::vector<std::vector<Clock::time_point>>& Shown() const { return shown_; }

private:
    Display* display_;
    SharedPlayState state_;
    NoPosts poster_;
    PlayGridCore grid_{state_, poster_};
    int cellWidth_ = 0, cellHeight_ = 0;
    std::vector<Window> windows_;
    std::vector<std::vector<Clock::time_point>> shown_;  // each written by its worker only
    std::vector<std::unique_ptr<PlayWindowWorker>> workers_;
};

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

void IdleAndPaused(Display* display, const Recording& rec) {
    const double bare = CorePercentOver(std::chrono::seconds(5));
    Grid grid(display, 16);
    const double idle = CorePercentOver(std::chrono::seconds(10));
    std::printf("16 idle windows: %.3f %% of a core, before the grid %.3f %%: %.3f %% more (goal < 0.5 %%)\n",
                idle, bare, idle - bare);
    grid.Play(rec, -2);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (auto& worker : grid.Workers()) worker->ChangePlayControl(PLAYCONTROL_PAUSE);
    const double paused = CorePercentOver(std::chrono::seconds(5));
    std::printf("16 paused windows (%s, redrawn every 25 ms): %.2f %% of a core\n", rec.label.c_str(),
                paused);
    for (auto& worker : grid.Workers()) worker->CloasPlay();
    grid.WaitIdle();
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

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "play_grid_bench needs an X display: run it under xvfb-run\n");
        return 1;
    }
    const fs::path folder = fs::temp_directory_path() / ("zv_play_grid_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const Recording hd = MakeRecording(folder, "720p", 1280, 720);
    const Recording d1 = MakeRecording(folder, "D1", 720, 576);

    IdleAndPaused(display, d1);
    Throughput(display, hd);
    Throughput(display, d1);
    PacingRuns(display, d1);

    fs::remove_all(folder);
    XCloseDisplay(display);
    return 0;
}
