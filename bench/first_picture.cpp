// Time from starting the program on a recording to its first picture on the screen, against ffplay started
// on the same stream under the same X server (run under xvfb-run): both show a magenta picture, found by
// grabbing the root window through X shared memory every few milliseconds. Five runs of each, alternating;
// the medians and their ratio. The program is the one in this build's program folder, or the one named as the
// argument.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/play_bench_support.h"

namespace {

namespace fs = std::filesystem;
using zvbench::Clock;

constexpr int kRuns = 5;
constexpr auto kGiveUp = std::chrono::seconds(30);

// Counts the magenta pixels of the root window through one shared-memory image.
class RootGrab {
public:
    explicit RootGrab(Display* display) : display_(display) {
        const int screen = DefaultScreen(display);
        width_ = DisplayWidth(display, screen);
        height_ = DisplayHeight(display, screen);
        image_ = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                                 ZPixmap, nullptr, &info_, width_, height_);
        if (!image_) return;
        info_.shmid =
            shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * height_, IPC_CREAT | 0600);
        info_.shmaddr = image_->data = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
        info_.readOnly = False;
        attached_ = XShmAttach(display, &info_);
        shmctl(info_.shmid, IPC_RMID, nullptr);
    }
    ~RootGrab() {
        if (attached_) XShmDetach(display_, &info_);
        if (image_) {
            shmdt(info_.shmaddr);
            image_->data = nullptr;
            XDestroyImage(image_);
        }
    }
    bool ok() const { return attached_; }

    int MagentaPixels() {
        if (!XShmGetImage(display_, DefaultRootWindow(display_), image_, 0, 0, AllPlanes)) return 0;
        int count = 0;
        for (int y = 0; y < height_; y += 2) {
            const auto* row = reinterpret_cast<const uint32_t*>(image_->data + y * image_->bytes_per_line);
            for (int x = 0; x < width_; x += 2) {
                const uint32_t p = row[x];
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                if (r > 200 && g < 80 && b > 200) ++count;
            }
        }
        return count;
    }

private:
    Display* display_;
    XShmSegmentInfo info_{};
    XImage* image_ = nullptr;
    bool attached_ = false;
    int width_ = 0;
    int height_ = 0;
};

// Starts the command and waits for a quarter of the picture's pixels (every second one in each direction) to
// show magenta: the seconds it took, or a negative number when it never did.
double SecondsToFirstPicture(RootGrab& grab, const std::vector<std::string>& command, int pictureSamples) {
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // As run.sh starts the program: the web map's browser refuses its sandbox to root.
        if (getuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
        std::vector<char*> argv;
        for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    double seconds = -1;
    while (Clock::now() - start < kGiveUp) {
        if (grab.MagentaPixels() >= pictureSamples / 2) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
        if (waitpid(child, nullptr, WNOHANG) == child) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(child, SIGTERM);
    for (int i = 0; i < 500 && waitpid(child, nullptr, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // The screen is clear again before the next start.
    while (grab.MagentaPixels() > 0 && Clock::now() - start < 2 * kGiveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_picture needs an X display: run it under xvfb-run\n");
        return 1;
    }
    auto grab = std::make_unique<RootGrab>(display);
    if (!grab->ok()) {
        std::fprintf(stderr, "the X server offers no shared-memory images\n");
        return 1;
    }
    const fs::path program =
        argc > 1 ? fs::path(argv[1]) : fs::canonical("/proc/self/exe").parent_path() / "QAROPlayer";
    const fs::path folder = fs::temp_directory_path() / ("zv_first_picture_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const zvbench::Recording rec = zvbench::MakeRecording(folder, "magenta", 1280, 720, 10,
                                                          krdfix::Spec().start_time, "color=c=magenta");
    // The program's first window shows the picture letterboxed into a part of the screen: a tenth of the
    // stream's own size is enough to tell it is there.
    const int samples = (rec.width / 2) * (rec.height / 2) / 10;
    const std::vector<std::string> ours = {program.string(), fs::path(rec.path).string()};
    const std::vector<std::string> ffplay = {"ffplay", "-loglevel", "quiet", "-an", "-autoexit", rec.stream};
    std::vector<double> oursSeconds, ffplaySeconds;
    for (int run = 0; run < kRuns; ++run) {
        oursSeconds.push_back(SecondsToFirstPicture(*grab, ours, samples));
        ffplaySeconds.push_back(SecondsToFirstPicture(*grab, ffplay, samples));
        std::printf("run %d: program %.3f s, ffplay %.3f s\n", run + 1, oursSeconds.back(),
                    ffplaySeconds.back());
        std::fflush(stdout);
    }
    const double o = Median(oursSeconds), f = Median(ffplaySeconds);
    std::printf("first picture, median of %d: program %.3f s, ffplay %.3f s, ratio %.2f (goal below 1)\n",
                kRuns, o, f, f > 0 ? o / f : 0.0);
    fs::remove_all(folder);
    grab.reset();
    XCloseDisplay(display);
    return 0;
}
