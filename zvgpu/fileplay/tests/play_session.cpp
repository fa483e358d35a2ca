/*
 * Runs a file play on a thread of its own and records what it reports, so that a test can wait on
 * it from outside. Host events arrive through a callback and are appended under the session's
 * lock, and the waits poll that list until a condition holds. A second source is the media
 * library's log, from which the player's status lines are caught for the whole process. The
 * remaining helpers find media files, ask ffprobe for reference values and save grabs as images. A
 * session is started first, then waited on, then stopped and joined, and its destructor does the
 * last two if the test has not.
 */
#include "zvgpu/fileplay/tests/play_session.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zvgpu/fileplay/file_player.h"

extern "C" {
#include <libavutil/log.h>
}

namespace zvgpu::fileplay::test {
namespace {
std::mutex g_statusLock;
std::vector<StatusLine> g_statusLines;

// The media library's log callback: its format comes with its arguments.
__attribute__((format(printf, 3, 0))) void CaptureStatusLine(void* avcl, int level, const char* fmt,
                                                             va_list args) {
    // The test is on the format, not the finished text, so other messages cost no formatting and
    // go to the default callback. Status lines are kept here and not printed.
    if (level == AV_LOG_DEBUG && std::strstr(fmt, "fd=%4d")) {
        char line[256];
        va_list copy;
        va_copy(copy, args);
        std::vsnprintf(line, sizeof line, fmt, copy);
        va_end(copy);
        const char* fd = std::strstr(line, "fd=");
        if (fd) {
            std::lock_guard lock(g_statusLock);
            // The clock is the number the line begins with. The drops follow "fd=", padded to four
            // places: atoi skips the blanks, so "fd=   3" gives 3.
            g_statusLines.push_back({std::atof(line), std::atoi(fd + 3)});
        }
        return;
    }
    av_log_default_callback(avcl, level, fmt, args);
}

// Initialised after the lock and the list above it, which the callback uses.
const bool kCapturing = [] {
    av_log_set_callback(CaptureStatusLine);
    return true;
}();
}  // namespace

std::string MediaPath(const std::string& name) {
    const char* build = std::getenv("ZV_BUILD_DIR");
    return std::string(build ? build : ".") + "/fixtures/fileplay/" + name;
}

// The options leave bare values without keys or section marks, and the line end is trimmed, so
// callers can convert the text or compare it with "N/A" directly.
std::string Probe(const std::string& path, const std::string& entry, const std::string& selector) {
    std::string command = "ffprobe -v error ";
    if (!selector.empty()) command += "-select_streams " + selector + " ";
    command += "-show_entries " + entry + " -of default=nw=1:nk=1 '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

void SaveScreenshot(const std::string& name, const std::vector<uint32_t>& pixels, int width, int height) {
    const char* build = std::getenv("ZV_BUILD_DIR");
    const std::string dir = std::string(build ? build : ".") + "/screenshots";
    const std::string ppm = dir + "/" + name + ".ppm";
    std::system(("mkdir -p '" + dir + "'").c_str());
    FILE* file = std::fopen(ppm.c_str(), "wb");
    if (!file) return;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (uint32_t p : pixels) {
        // A pixel holds red in bits 16 to 23, then green, then blue: 0x00FF8000 is written as FF
        // 80 00.
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, file);
    }
    std::fclose(file);
    std::system(
        ("ffmpeg -hide_banner -loglevel error -y -i '" + ppm + "' '" + dir + "/" + name + ".png'").c_str());
    std::remove(ppm.c_str());
}

std::vector<StatusLine> StatusLines() {
    std::lock_guard lock(g_statusLock);
    return g_statusLines;
}

int StatusDrops() {
    std::lock_guard lock(g_statusLock);
    return g_statusLines.empty() ? -1 : g_statusLines.back().drops;
}

bool WaitRefreshes(int n) {
    // Lines of earlier plays stay in the list, so the target is relative: with 120 lines and n = 2
    // it waits for 122.
    const size_t target = StatusLines().size() + static_cast<size_t>(n);
    return zv::test::WaitUntil([target] { return StatusLines().size() >= target; });
}

PlaySession::PlaySession(std::string path, void* window) : path_(std::move(path)), window_(window) {}

PlaySession::~PlaySession() {
    if (thread_.joinable()) {
        Stop();
        thread_.join();
    }
}

void PlaySession::Start() {
    thread_ = std::thread([this] {
        // Blocks until the play is over. The session's lock is not held here, because OnEvent
        // takes it during the play.
        const int result = CommonFilePlay_PlayMediaFile(&slot_, path_.c_str(), window_, OnEvent, this);
        std::lock_guard lock(lock_);
        result_ = result;
        returned_ = true;
    });
}

bool PlaySession::WaitRegistered(std::chrono::milliseconds timeout) {
    // A volume call that returns 0 is the sign of registration; it also sets the volume to 100.
    return zv::test::WaitUntil([this] { return DIRADERU_SetCommonAudioVolume(&slot_, 100) == 0; }, timeout);
}

bool PlaySession::WaitFor(const std::function<bool(const std::vector<HostEvent>&)>& done,
                          std::chrono::milliseconds timeout) {
    return zv::test::WaitUntil(
        [&] {
            // Held while the condition runs, so the condition must use the list it is given: Count
            // or Events would take the lock again.
            std::lock_guard lock(lock_);
            return done(events_);
        },
        timeout);
}

namespace {
int Pictures(const std::vector<HostEvent>& events) {
    int n = 0;
    for (const HostEvent& e : events) {
        if (e.code == kPlayerEventFrame && e.data.size() == 16 && e.data[0] == 0) ++n;
    }
    return n;
}
}  // namespace

bool PlaySession::WaitPictures(int n, std::chrono::milliseconds timeout) {
    // Counts from now: with 7 pictures already seen and n = 3, it waits for the tenth.
    const int target = Pictures(Events()) + n;
    return WaitFor([target](const auto& events) { return Pictures(events) >= target; }, timeout);
}

std::vector<HostEvent> PlaySession::Events() {
    std::lock_guard lock(lock_);
    return events_;
}

int PlaySession::Count(uint16_t code) {
    std::lock_guard lock(lock_);
    int n = 0;
    for (const HostEvent& e : events_) n += e.code == code;
    return n;
}

// Searches from the newest event back and gives -1 if no frame of that type has come.
int64_t LastSeconds(const std::vector<HostEvent>& events, int mediatype) {
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (it->code != kPlayerEventFrame) continue;
        CommonPlayFrameInfo info;
        std::memcpy(&info, it->data.data(), sizeof info);
        if (info.mediatype == mediatype) return static_cast<int64_t>(info.pts);
    }
    return -1;
}

int64_t PlaySession::LastSeconds(int mediatype) {
    std::lock_guard lock(lock_);
    // Qualified, since the plain name would find this member instead of the free function.
    return test::LastSeconds(events_, mediatype);
}

bool PlaySession::HasHolder() {
    CFFPlayCommonFile* holder = CFFPlayCommonFile::HoldFromSlot(&slot_);
    // The hold is given back at once, so the answer holds only for the moment of asking.
    if (holder) holder->Release();
    return holder != nullptr;
}

int PlaySession::Stop() {
    return CommonFilePlay_StopPlayMediaFile(&slot_);
}

bool PlaySession::Join(std::chrono::milliseconds timeout) {
    // Waiting for the flag first keeps the timeout effective, as a thread join has none. After a
    // false return the thread is still joinable and the destructor deals with it.
    if (!WaitFor([this](const auto&) { return returned_; }, timeout)) return false;
    thread_.join();
    return true;
}

bool PlaySession::Returned() const {
    std::lock_guard lock(lock_);
    return returned_;
}

void PlaySession::OnEvent(uint16_t code, int32_t, const void* data, uint32_t length, void* user) {
    auto* self = static_cast<PlaySession*>(user);
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::lock_guard lock(self->lock_);
    self->events_.push_back({code, {bytes, bytes + length}, std::this_thread::get_id()});
}

}  // namespace zvgpu::fileplay::test
