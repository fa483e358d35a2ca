/*
 * Encodes test streams, plays them in X windows and collects the figures the benchmarks compare.
 * MakeRecording leaves two forms of the same pictures on disk, so that FfmpegCpuPerSecond decodes
 * exactly what the windows play. Grid owns the windows, their workers and the vectors of times;
 * each worker builds a TimedEngine that writes into its own slot of them. The order of use is
 * Play, then WaitIdle, and only then Shown, since the times are plain vectors filled while the
 * workers run.
 */
#pragma once
// What the play-window benchmarks share: real encoder streams in recording containers, ffmpeg's decode of
// them as the reference, and a grid of mapped X windows whose workers draw through the real media engine
// while the engine notes each decoded and shown picture. Needs an X display (xvfb-run).
#include <X11/Xlib.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_measure.h"
#include "filelib/tests/fixture_maker/krd_fixture.h"
#include "player/play/core/play_grid_core.h"
#include "player/play/core/play_window_worker.h"
#include "player/play/core/shared_play_state.h"
#include "player/play/ui/engine_play_engine.h"

namespace zvbench {

using Clock = std::chrono::steady_clock;

// Runs the command in a shell and gathers its standard output until end of file. The result is
// empty both when the pipe can't be opened and when the command prints nothing; the exit status is
// not reported.
inline std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// A real encoder's stream and the recording that holds it, a frame every 40 ms from the container's start
// (by default the fixture maker's).
struct Recording {
    std::string label;
    int width, height, seconds;
    // Path of the bare H.264 stream, kept beside the container because the ffmpeg reference reads
    // it directly.
    std::string stream;
    std::wstring path;
    uint32_t start = 0, end = 0;  // the recording's wall-clock span
};

// A KRD recording of an ffmpeg test source (its name, with its own options after "=" when it has any).
inline Recording MakeRecording(const std::filesystem::path& folder, const std::string& label, int width,
                               int height, int seconds, uint32_t start = krdfix::Spec().start_time,
                               const std::string& source = "testsrc2") {
    // The container's path and the wall-clock span stay empty here and are filled in once the file
    // is written.
    Recording rec{label, width, height, seconds, (folder / (label + ".h264")).string(), {}};
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // A source with options of its own already has its "=", so the size joins them after ":"; a
    // bare name needs the "=" first, as in testsrc2=s=1280x720:r=25. Without B-frames (-bf 0)
    // packets lie in display order, which lets the loop below give them steadily rising times. A
    // fixed group of 25 with scene cuts off puts a key frame at each second.
    std::system(("ffmpeg -hide_banner -loglevel error -y -f lavfi -i " + source +
                 (source.find('=') == std::string::npos ? "=" : ":") + "s=" + size + ":r=25 -t " +
                 std::to_string(seconds) +
                 " -pix_fmt yuv420p -c:v libx264 -bf 0 -g 25 -keyint_min 25 -sc_threshold 0 -f h264 '" +
                 rec.stream + "'")
                    .c_str());
    std::ifstream in(rec.stream, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    krdfix::Spec spec;
    spec.start_time = start;
    spec.width = static_cast<uint16_t>(width);
    spec.height = static_cast<uint16_t>(height);
    spec.SetDescribe("This is h.264 file ver 2.1");
    spec.has_attach = false;
    spec.key = krdfix::FixtureKey();
    spec.segments.emplace_back();
    const std::string packets =
        Output("ffprobe -v error -show_entries packet=pos,size,flags -of csv=p=0 '" + rec.stream + "'");
    // Milliseconds from the recording's start. It advances only for a packet that was stored, so a
    // skipped line leaves no gap in the times.
    uint32_t t = 0;
    for (size_t at = 0; at < packets.size();) {
        const size_t end = packets.find('\n', at);
        const std::string line = packets.substr(at, end - at);
        // A last line without a newline makes find return npos; substr has then taken the rest,
        // and moving to the end stops the loop.
        at = end == std::string::npos ? packets.size() : end + 1;
        unsigned long long packetSize = 0, pos = 0;
        char flags[8] = {};
        // ffprobe prints the fields in its own order, size before pos, whatever order the command
        // asks for. Lines without two numbers and flags are passed over.
        if (std::sscanf(line.c_str(), "%llu,%llu,%7s", &packetSize, &pos, flags) != 3) continue;
        krdfix::Record video;
        video.time = t;
        video.bkey = flags[0] == 'K' ? 5 : 2;
        // Microseconds since the epoch of start_time. Widening to 64 bits before multiplying
        // matters, because seconds times 1000 already overflows 32 bits for present-day times.
        video.pts = (uint64_t{spec.start_time} * 1000 + t) * 1000;
        video.data.assign(bytes.begin() + static_cast<ptrdiff_t>(pos),
                          bytes.begin() + static_cast<ptrdiff_t>(pos + packetSize));
        spec.segments.back().records.push_back(std::move(video));
        t += 40;
    }
    const std::filesystem::path file = folder / (label + ".krd");
    const krdfix::Built built = krdfix::Build(spec);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(built.bytes.data()),
               static_cast<std::streamsize>(built.bytes.size()));
    rec.path = file.wstring();
    rec.start = spec.start_time;
    // After the loop t is one step past the last frame. Three seconds give 75 frames and t = 3000,
    // so the last frame is at 2960 ms and end is start + 2. The test for zero keeps the unsigned
    // subtraction from wrapping when no packet was found.
    rec.end = spec.start_time + (t == 0 ? 0 : (t - 40) / 1000);
    return rec;
}

// ffmpeg's CPU seconds per second of content for the stream, with an optional filter.
inline double FfmpegCpuPerSecond(const Recording& rec, const std::string& filter) {
    // The children's usage counts only processes that have ended and been waited for. std::system
    // waits, so the difference is this one ffmpeg run: 0.6 CPU seconds over a 3 s stream gives
    // 0.2.
    const double before = CpuSeconds(RUSAGE_CHILDREN);
    std::system(
        ("ffmpeg -hide_banner -loglevel error -threads 1 -i '" + rec.stream + "' " + filter + " -f null -")
            .c_str());
    return (CpuSeconds(RUSAGE_CHILDREN) - before) / rec.seconds;
}

// The engine of a window that counts its decoded pictures and notes when each shown one was shown.
class TimedEngine final : public PlayEngine {
public:
    // The two counters belong to the caller and must outlive the engine, which keeps bare pointers
    // to them.
    TimedEngine(void* window, std::vector<Clock::time_point>* shown, std::atomic<uint64_t>* decoded)
        : engine_(window, std::make_shared<DecoderSnapshot>()), shown_(shown), decoded_(decoded) {}

    bool HasDecoder() const override { return engine_.HasDecoder(); }
    int InitVideoDecoder(const VideoDecodeParam& param) override { return engine_.InitVideoDecoder(param); }
    int SetShowWnd(int windowNumber) override { return engine_.SetShowWnd(windowNumber); }
    void SetVideoDisplayScale(int scale) override { engine_.SetVideoDisplayScale(scale); }
    int DecodeFrame(const uint8_t* data, uint32_t size, int key, int* width, int* height,
                    bool show) override {
        const int result = engine_.DecodeFrame(data, size, key, width, height, show);
        // Failed calls and calls without data are not counted. The time is taken after the inner
        // engine returns, so it includes the decoding and whatever drawing that call does.
        if (result == 0 && data) {
            ++*decoded_;
            if (show) shown_->push_back(Clock::now());
        }
        return result;
    }
    void ShowLastFrame() override { engine_.ShowLastFrame(); }
    void RepaintLastFrame() override { engine_.RepaintLastFrame(); }
    void SetOSDText(const char* text, int length) override { engine_.SetOSDText(text, length); }
    void Uninit() override { engine_.Uninit(); }
    int InitAudioDecoder(const AudioDecodeParam& param) override { return engine_.InitAudioDecoder(param); }
    void DecodeAudioFrame(const uint8_t* data, int length) override {
        engine_.DecodeAudioFrame(data, length);
    }
    void SetAudioVolume(int volume) override { engine_.SetAudioVolume(volume); }
    void HoldSound(bool hold) override { engine_.HoldSound(hold); }
    void DropSound() override { engine_.DropSound(); }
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
    std::atomic<uint64_t>* decoded_;
};

// Takes the grid's notifications and drops them, as no user interface is listening;
// PostPlayProgress answers true each time.
class NoPosts final : public PlayGridPoster {
public:
    bool PostPlayProgress() override { return true; }
    void PostShowVideoPicture(int) override {}
    void PostMediaInfo(int) override {}
    void PostPlayFailure(int, std::wstring) override {}
    void ReportBatchDone(int) override {}
};

// n windows in a square grid over 1280x720, each a mapped X window with its worker.
class Grid {
public:
    // Both vectors get their final size here and must never be resized, because the engines hold
    // pointers to their elements. n must be at least 1, as the cell size is divided by the column
    // count.
    Grid(Display* display, int n) : display_(display), shown_(static_cast<size_t>(n)), decoded_(n) {
        // Rounding up leaves room for every window: n = 9 gives 3 columns and cells of 426x240,
        // and slot 5 then lies in column 2, row 1, at (852, 240).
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
        // Waits until the server has handled the create and map requests, so the windows exist
        // before any worker is made to draw in them.
        XSync(display, False);
        for (int slot = 0; slot < n; ++slot) {
            PlayWindowWorker::Services services;
            services.grid = &grid_;
            // Captures the window and the two pointers by value, so the function doesn't depend on
            // the loop's variables when it is called later. The cast passes the X window's number
            // in a pointer; it is not an address.
            services.makeEngine = [window = windows_[slot], shown = &shown_[slot],
                                   decoded = &decoded_[slot]] {
                return std::make_unique<TimedEngine>(reinterpret_cast<void*>(window), shown, decoded);
            };
            workers_.push_back(std::make_unique<PlayWindowWorker>(slot, services));
            grid_.SetWindow(slot, workers_.back().get());
        }
    }
    ~Grid() {
        // The grid holds bare pointers to the workers, so they are taken out of it before they are
        // destroyed.
        for (size_t slot = 0; slot < workers_.size(); ++slot)
            grid_.SetWindow(static_cast<int>(slot), nullptr);
        // Workers go before the X windows, since their engines draw into them. The display
        // connection stays open for the caller.
        workers_.clear();
        for (Window window : windows_) XDestroyWindow(display_, window);
        XSync(display_, False);
    }

    // Width and height in the form ffmpeg's scale filter takes, such as 426:240.
    std::string Cell() const { return std::to_string(cellWidth_) + ":" + std::to_string(cellHeight_); }
    // Every window plays the recording on its own.
    void Play(const Recording& rec, int speed) {
        // Shared by all windows and set before the first job is queued, so no worker starts at the
        // former speed.
        state_.m_sPlaySpeed = speed;
        for (auto& worker : workers_) {
            PlayJobInfo job;
            job.strFilePath = rec.path;
            worker->AddPlayFileInfo(job, PLAYCONTROL_PLAY);
        }
    }
    bool WaitIdle() { return grid_.WaitAllIdle(std::chrono::seconds(120)); }
    PlayGridCore& Core() { return grid_; }
    SharedPlayState& State() { return state_; }
    std::vector<std::unique_ptr<PlayWindowWorker>>& Workers() { return workers_; }
    const std::vector<std::vector<Clock::time_point>>& Shown() const { return shown_; }
    uint64_t Decoded(int slot) const { return decoded_[static_cast<size_t>(slot)]; }

private:
    Display* display_;
    SharedPlayState state_;
    NoPosts poster_;
    // Built from references to state_ and poster_, so it has to be declared after both.
    PlayGridCore grid_{state_, poster_};
    int cellWidth_ = 0, cellHeight_ = 0;
    std::vector<Window> windows_;
    std::vector<std::vector<Clock::time_point>> shown_;  // each written by its worker only
    // Atomic, so a count may be read while its worker is still playing.
    std::vector<std::atomic<uint64_t>> decoded_;
    std::vector<std::unique_ptr<PlayWindowWorker>> workers_;
};

}  // namespace zvbench
