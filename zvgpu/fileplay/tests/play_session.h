#pragma once
// A file play run through the exports on a thread of its own, as a play window runs it, with every event
// the host receives and the player's status line.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testing/wait_until.h"
#include "zvgpu/include/zvgpu.h"

namespace zvgpu::fileplay::test {

std::string MediaPath(const std::string& name);
// What ffprobe says of a file: "stream=width" and the like, or "format=duration".
std::string Probe(const std::string& path, const std::string& entry, const std::string& selector = "");

struct HostEvent {
    uint16_t code;
    std::vector<uint8_t> data;
    std::thread::id thread;
};

// Seconds of the last picture or sound frame event of the media type, -1 before any.
int64_t LastSeconds(const std::vector<HostEvent>& events, int mediatype);

// Writes a window's grab (0xRRGGBB per pixel) as <build>/screenshots/<name>.png for a look.
void SaveScreenshot(const std::string& name, const std::vector<uint32_t>& pixels, int width, int height);

// The player writes a status line from its display refresh, which runs between the events it handles, at
// most every 30 ms, paused or not.
struct StatusLine {
    double clock;  // the master clock, in seconds
    int drops;     // pictures dropped so far ("fd=")
};
std::vector<StatusLine> StatusLines();
// The dropped pictures of the latest status line, -1 before the first.
int StatusDrops();
// Waits until n more status lines were written than now: a command pushed to the player before the call has
// been handled, and the player's refresh has run n times since.
bool WaitRefreshes(int n);

class PlaySession {
public:
    PlaySession(std::string path, void* window);
    ~PlaySession();
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    void Start();
    // True once the player is registered (controls reach it), false after the timeout.
    bool WaitRegistered(std::chrono::milliseconds timeout = zv::test::kWaitBound);
    bool WaitFor(const std::function<bool(const std::vector<HostEvent>&)>& done,
                 std::chrono::milliseconds timeout = zv::test::kWaitBound);
    // Waits for n more pictures (code 2, media type 0) than now.
    bool WaitPictures(int n, std::chrono::milliseconds timeout = zv::test::kWaitBound);
    std::vector<HostEvent> Events();
    int Count(uint16_t code);
    int64_t LastSeconds(int mediatype);

    // The play call has put its holder into the slot (read under the engine's lock, as the engine writes it).
    bool HasHolder();
    int Stop();
    // Waits for the play call to return; false after the timeout.
    bool Join(std::chrono::milliseconds timeout = zv::test::kWaitBound);
    bool Returned() const;
    int Result() const { return result_; }
    void** Slot() { return &slot_; }

private:
    static void OnEvent(uint16_t code, int32_t zero, const void* data, uint32_t length, void* user);

    std::string path_;
    void* window_;
    void* slot_ = nullptr;
    std::thread thread_;
    mutable std::mutex lock_;
    std::vector<HostEvent> events_;
    bool returned_ = false;
    int result_ = -2;
};

}  // namespace zvgpu::fileplay::test
