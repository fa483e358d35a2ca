// A play window following the engine's embedded media-file player (run under xvfb-run): the process's CPU
// while a 720p MP4 plays through the window's worker, which watches the progress, steers the volume and keeps
// the pause gate, against the same file played by the embedded player alone through the CommonFilePlay_
// exports, into the same X window, in the same run. The two alternate so that drifts of the machine fall on
// both. On a busy machine the process figures drift by several percent from play to play, so the window's own
// share is also measured directly: its worker thread's time on a CPU and the CPU time of its event handling
// on the engine's threads.
#include <X11/Xlib.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_measure.h"
#include "player/base/core/text_convert.h"
#include "player/play/core/play_grid_core.h"
#include "player/play/core/play_window_worker.h"
#include "player/play/core/shared_play_state.h"
#include "player/play/ui/engine_common_file_player.h"
#include "zvgpu/include/zvgpu.h"

namespace {

namespace fs = std::filesystem;
using zvbench::CpuSeconds;

constexpr int kMediaSeconds = 12;
constexpr auto kLeadIn = std::chrono::seconds(1);  // opening the file and filling the queues
constexpr auto kMeasured = std::chrono::seconds(8);
constexpr int kRounds = 5;

double PercentOfMeasured(double seconds) {
    return 100.0 * seconds / static_cast<double>(kMeasured.count());
}

// Counts the progress notices the window would post to the page (each a message for the UI thread).
class ProgressCount final : public PlayGridPoster {
public:
    bool PostPlayProgress() override {
        ++notices;
        return true;
    }
    void PostShowVideoPicture(int) override {}
    void PostMediaInfo(int) override {}
    void PostPlayFailure(int, std::wstring) override {}
    void ReportBatchDone(int) override {}

    std::atomic<int> notices{0};
};

std::set<pid_t> ThreadIds() {
    std::set<pid_t> ids;
    for (const auto& task : fs::directory_iterator("/proc/self/task"))
        ids.insert(std::stoi(task.path().filename()));
    return ids;
}

// Seconds the thread ran on a CPU, from the scheduler's own accounting.
double ThreadRunSeconds(pid_t id) {
    std::ifstream in("/proc/self/task/" + std::to_string(id) + "/schedstat");
    uint64_t ns = 0;
    in >> ns;
    return static_cast<double>(ns) / 1e9;
}

double ThisThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Hands the window's events on to it and adds up the CPU time they take on the engine's threads.
class TimedEvents final : public CommonFilePlayer {
public:
    explicit TimedEvents(CommonFilePlayer& player) : player_(player) {}

    int PlayMediaFile(const std::string& path, PlayerEventCallback callback, void* user) override {
        callback_ = callback;
        user_ = user;
        return player_.PlayMediaFile(path, &TimedEvents::Event, this);
    }
    void StopPlayMediaFile() override { player_.StopPlayMediaFile(); }
    bool PauseMediaFile() override { return player_.PauseMediaFile(); }
    void SeekTimeTo(uint64_t seconds) override { player_.SeekTimeTo(seconds); }
    void SetVolume(int volume) override { player_.SetVolume(volume); }
    void PostOpenRecordFile(std::wstring path) override { player_.PostOpenRecordFile(std::move(path)); }

    double Seconds() const { return static_cast<double>(ns_.load()) / 1e9; }

private:
    static void Event(uint16_t code, int32_t zero, const void* data, uint32_t length, void* self) {
        auto* const timed = static_cast<TimedEvents*>(self);
        const double before = ThisThreadCpuSeconds();
        timed->callback_(code, zero, data, length, timed->user_);
        timed->ns_ += static_cast<uint64_t>((ThisThreadCpuSeconds() - before) * 1e9);
    }

    CommonFilePlayer& player_;
    PlayerEventCallback callback_ = nullptr;
    void* user_ = nullptr;
    std::atomic<uint64_t> ns_{0};
};

// The embedded player alone: the play call on a thread of its own, its events ignored. Percent of a core the
// process used over the measured span.
double PlayerAlone(void* window, const std::string& path) {
    EngineHandle slot = nullptr;
    std::thread player([&] {
        CommonFilePlay_PlayMediaFile(
            &slot, path.c_str(), window, [](uint16_t, int32_t, const void*, uint32_t, void*) {}, nullptr);
    });
    std::this_thread::sleep_for(kLeadIn);
    const double before = CpuSeconds(RUSAGE_SELF);
    std::this_thread::sleep_for(kMeasured);
    const double percent = PercentOfMeasured(CpuSeconds(RUSAGE_SELF) - before);
    CommonFilePlay_StopPlayMediaFile(&slot);
    player.join();
    return percent;
}

struct WindowFigures {
    double process;  // percent of a core over the measured span
    double worker;   // of that, the window's worker thread
    double events;   // of that, the window's handling of the player's events
    double notices;  // progress notices to the page per second
};

// The same file as a play window's job: its worker, the player slot and the adapter onto the exports.
WindowFigures PlayerWithWindow(void* window, const std::string& path) {
    SharedPlayState state;
    state.m_sVolume = 100;  // the engine's own volume when nobody sets one
    ProgressCount poster;
    PlayGridCore grid{state, poster};
    const std::atomic<void*> nativeWindow{window};
    EngineCommonFilePlayer engine(nativeWindow, [] { return HWND{}; });
    TimedEvents player(engine);
    PlayWindowWorker::Services services;
    services.grid = &grid;
    services.commonPlayer = &player;
    const std::set<pid_t> before = ThreadIds();
    PlayWindowWorker worker(0, services);
    std::vector<pid_t> workerThreads;
    for (pid_t id : ThreadIds())
        if (!before.count(id)) workerThreads.push_back(id);
    const auto workerSeconds = [&] {
        double total = 0;
        for (pid_t id : workerThreads) total += ThreadRunSeconds(id);
        return total;
    };
    grid.SetWindow(0, &worker);
    PlayJobInfo job;
    job.strFilePath = StringToWString(path);
    worker.AddPlayFileInfo(job, PLAYCONTROL_PLAY);
    std::this_thread::sleep_for(kLeadIn);
    const double process = CpuSeconds(RUSAGE_SELF);
    const double monitor = workerSeconds();
    const double events = player.Seconds();
    const int notices = poster.notices;
    std::this_thread::sleep_for(kMeasured);
    const WindowFigures figures{PercentOfMeasured(CpuSeconds(RUSAGE_SELF) - process),
                                PercentOfMeasured(workerSeconds() - monitor),
                                PercentOfMeasured(player.Seconds() - events),
                                static_cast<double>(poster.notices - notices) / kMeasured.count()};
    if (worker.IsIdle()) std::fprintf(stderr, "the window's job ended before the measured span did\n");
    worker.CloasPlay();
    grid.WaitAllIdle(std::chrono::seconds(10));
    grid.SetWindow(0, nullptr);
    return figures;
}

// A 720p25 H.264 and AAC MP4 of kMediaSeconds made by ffmpeg in folder; empty when ffmpeg fails.
std::string Make720pFile(const fs::path& folder) {
    fs::create_directories(folder);
    const std::string path = (folder / "720p.mp4").string();
    const std::string make =
        "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=1280x720:r=25 -f lavfi "
        "-i sine=f=440:r=44100 -t " +
        std::to_string(kMediaSeconds) + " -pix_fmt yuv420p -c:v libx264 -g 25 -c:a aac '" + path + "'";
    return std::system(make.c_str()) == 0 ? path : std::string();
}

}  // namespace

int main() {
    Display* const display = XOpenDisplay(nullptr);
    const fs::path folder =
        fs::temp_directory_path() / ("zv_common_media_bench_" + std::to_string(::getpid()));
    const std::string path = display ? Make720pFile(folder) : std::string();
    if (path.empty()) {
        std::fprintf(stderr, display ? "ffmpeg could not make the 720p file\n"
                                     : "common_media_bench needs an X display: run it under xvfb-run\n");
        return 1;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1280, 720, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    void* const host = reinterpret_cast<void*>(window);

    std::vector<double> added;
    double alone = 0;
    WindowFigures sum{};
    for (int round = 1; round <= kRounds; ++round) {
        // Every other round starts with the window's job, so that neither play always runs first.
        double a = 0;
        WindowFigures w{};
        if (round % 2 == 1) {
            a = PlayerAlone(host, path);
            w = PlayerWithWindow(host, path);
        } else {
            w = PlayerWithWindow(host, path);
            a = PlayerAlone(host, path);
        }
        std::printf(
            "round %d: embedded player alone %.2f %% of a core; as a play window's job %.2f %% (%+.2f %%), "
            "of "
            "which the worker %.3f %% and the event handling %.3f %%; %.1f progress notices a second\n",
            round, a, w.process, w.process - a, w.worker, w.events, w.notices);
        added.push_back(w.process - a);
        alone += a;
        sum.process += w.process;
        sum.worker += w.worker;
        sum.events += w.events;
    }
    std::printf(
        "720p25 H.264+AAC MP4, %d rounds of %lld s: embedded player alone %.2f %% of a core, as a play "
        "window's "
        "job %.2f %%: median %+.2f %% of a core added (goal < 1 %%); the window's own threads and event "
        "handling "
        "%.3f %% + %.3f %% of a core\n",
        kRounds, static_cast<long long>(kMeasured.count()), alone / kRounds, sum.process / kRounds,
        zvbench::Percentile(added, 0.5), sum.worker / kRounds, sum.events / kRounds);

    XDestroyWindow(display, window);
    XCloseDisplay(display);
    fs::remove_all(folder);
    return 0;
}
