#pragma once
// What the play core's tests share: the real streams of the fixture folder turned into containers, an engine
// and a clock that record what the loops do, and the grid's posts and the page's services as recorders.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "filelib/tests/fixture_maker/krd_fixture.h"
#include "player/pages/core/page_services.h"
#include "player/pages/core/played_file_log.h"
#include "player/play/core/play_engine.h"
#include "player/play/core/play_grid_core.h"
#include "player/play/core/play_window_worker.h"

namespace playtest {

struct Packet {
    uint64_t pos;
    uint64_t size;
    bool key;
};

// An elementary stream of the fixture folder and ffprobe's packets of it.
struct Stream {
    std::vector<uint8_t> bytes;
    std::vector<Packet> packets;
};
Stream LoadStream(const std::string& name);  // "h264" or "hevc"
std::vector<uint8_t> LoadAudio();            // 2 s of G.711 A-law at 8 kHz

struct ContainerOptions {
    std::string codec = "H264";
    std::optional<size_t> frames =
        std::nullopt;  // none: each packet once; more than the stream holds: its packets again
    bool audio = true;
    const std::vector<uint8_t>* voice = nullptr;  // the A-law voice beside the frames (null: LoadAudio's)
    int attachBytes = 219;                        // 0: no attach records
    bool encipherKeys = false;
};
// The stream's packet as the video record t ms into a container that starts at startSecond: key flag 5 for a
// key frame, else 2, and its wall-clock pts.
krdfix::Record VideoRecordOf(const Stream& stream, size_t packet, uint32_t startSecond, uint32_t t);
// A container of the stream: a frame every 40 ms with its wall-clock pts, an audio frame beside each video
// frame, an attach record every 200 ms whose time is its wall-clock second.
krdfix::Spec SpecOf(const Stream& stream, const ContainerOptions& options = {});
// A time-play job of a recording from start to end.
PlayJobInfo TimePlayJob(const std::wstring& path, uint32_t start, uint32_t end);
// Writes the container into the test's temporary folder; returns its path.
std::wstring WriteContainer(const krdfix::Spec& spec, const std::string& name);

// What the engine and the clock were asked, in order.
struct Event {
    enum Kind {
        kInitVideo,
        kShowWnd,
        kDecode,
        kFlush,
        kShowLast,
        kOsd,
        kInitAudio,
        kAudio,
        kSleep,
        kHoldSound,
        kDropSound
    };
    Event(Kind k, std::vector<uint8_t> d = {}, int v = 0) : kind(k), data(std::move(d)), value(v) {}

    Kind kind;
    std::vector<uint8_t> data;  // decode: the frame; OSD: the text
    int value = 0;  // decode: the key flag; sleep: ms; show window: the window; audio: length; hold: 1 or 0
    bool shown = true;  // decode: the picture is shown
    int window = -1;    // decode and show last: the window the engine is bound to
    VideoDecodeParam video{};
    AudioDecodeParam audio{};
};

class Recorder {
public:
    // Called with each event as it is added, on the thread that adds it. Set before the windows get jobs.
    std::function<void(const Event&)> observer;

    void Add(Event event);
    std::vector<Event> Events() const;
    std::vector<Event> Of(Event::Kind kind) const;
    size_t Count(Event::Kind kind) const;
    // Waits until pred holds for the events (up to zv::test::kWaitBound).
    bool WaitFor(const std::function<bool(const Recorder&)>& pred) const;

private:
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<Event> events_;
};

class RecordingEngine final : public PlayEngine {
public:
    explicit RecordingEngine(std::shared_ptr<Recorder> recorder) : recorder_(std::move(recorder)) {}

    // Makes SetShowWnd throw (an engine that fails in a way no result code tells).
    static inline std::atomic<bool> throwOnBind{false};

    bool HasDecoder() const override { return decoder_; }
    int InitVideoDecoder(const VideoDecodeParam& param) override;
    int SetShowWnd(int windowNumber) override;
    void SetVideoDisplayScale(int) override {}
    int DecodeFrame(const uint8_t* data, uint32_t size, int key, int* width, int* height, bool show) override;
    void ShowLastFrame() override;
    // Noted as a ShowLastFrame: the tests count the pictures shown again.
    void RepaintLastFrame() override { ShowLastFrame(); }
    void SetOSDText(const char* text, int length) override;
    void Uninit() override { decoder_ = false; }
    int InitAudioDecoder(const AudioDecodeParam& param) override;
    void DecodeAudioFrame(const uint8_t* data, int length) override;
    void SetAudioVolume(int) override {}
    void HoldSound(bool hold) override { recorder_->Add(Event(Event::kHoldSound, {}, hold ? 1 : 0)); }
    void DropSound() override { recorder_->Add(Event(Event::kDropSound)); }
    void EnableAudioEqualizer(bool, const EqualizerPreset&) override {}
    void EnableLowPassFilter(bool, float) override {}
    void EnableRemoveNoise(bool, int) override {}

private:
    std::shared_ptr<Recorder> recorder_;
    bool decoder_ = false;
    int window_ = -1;
    VideoDecodeParam video_{};
};

// Time passes only by the loops' sleeps, each recorded; a sleep still lets the loop see a stop.
class DrivenClock final : public PlayClock {
public:
    explicit DrivenClock(std::shared_ptr<Recorder> recorder) : recorder_(std::move(recorder)) {}
    uint64_t NowMs() override { return now_; }
    void Sleep(uint32_t ms, const std::function<bool(uint32_t)>& waitOrWoken) override;

private:
    std::shared_ptr<Recorder> recorder_;
    std::atomic<uint64_t> now_{100000};
};

// The machine's clock, whose waits can be held: once held, a sleep ends only when the loop is woken (a stop,
// a change of the play control, a move of the time-play clock), not by its own time running out. A test that
// holds the waits shows that something woke a loop without timing how soon.
class HoldingClock final : public PlayClock {
public:
    uint64_t NowMs() override { return machine_.NowMs(); }
    void Sleep(uint32_t ms, const std::function<bool(uint32_t)>& waitOrWoken) override;
    void HoldWaits() { held_ = true; }
    void HoldNextWait() { holdNext_ = true; }
    // Only the waits longer than ms are held: a loop's short waits on its way there still pass.
    void HoldWaitsLongerThan(uint32_t ms) { holdLongerThan_ = ms; }
    // How many loops are in a held wait now.
    int Holding() const { return holding_; }

private:
    SteadyPlayClock machine_;
    std::atomic<bool> held_{false};
    std::atomic<bool> holdNext_{false};
    std::atomic<uint32_t> holdLongerThan_{UINT32_MAX};
    std::atomic<int> holding_{0};
};

class RecordingPoster final : public PlayGridPoster {
public:
    bool PostPlayProgress() override { return ++progressPosts, true; }
    void PostShowVideoPicture(int window) override;
    void PostMediaInfo(int) override { ++mediaInfoPosts; }
    void PostPlayFailure(int window, std::wstring file) override;
    void ReportBatchDone(int percent) override;

    std::atomic<int> progressPosts{0};
    std::atomic<int> mediaInfoPosts{0};
    std::vector<int> pictures() const;
    std::vector<int> batchDone() const;
    // The windows (1-16) told of a file they could not play, with the file.
    std::vector<std::pair<int, std::wstring>> failures() const;

private:
    mutable std::mutex lock_;
    std::vector<int> pictures_;
    std::vector<int> batchDone_;
    std::vector<std::pair<int, std::wstring>> failures_;
};

class RecordingPage final : public DrivingRecordServices {
public:
    void ShowMediaAttachInfo(const std::wstring&, const uint8_t* record) override;
    int PostNeedVideoPassword(int code) override;
    void GetEventTextByTime(int second, char* buffer, int size, int* length) override;
    void ClearMapHistoryLine() override {}
    void ClearAttachRecords() override {}
    void SetTimelineSelectMode(bool) override {}
    void PlayOneRecordFile(std::wstring) override {}

    std::vector<StMediaAttachInfo_t> attachRecords() const;
    std::vector<int> passwordRequests() const;

private:
    mutable std::mutex lock_;
    std::vector<StMediaAttachInfo_t> attach_;
    std::vector<int> passwords_;
};

class RecordingPlayedFiles final : public PlayedFileLog {
public:
    void Clear() override {}
    void RecordPlayStartTime(const PlayJobInfo& job) override;
    void RecordPlayEndTime(const PlayJobInfo& job) override;
    void WriteFilePlayedInfo() override { ++lists; }

    std::vector<std::wstring> started() const;
    std::vector<PlayJobInfo> startedJobs() const;
    std::vector<std::wstring> ended() const;
    std::atomic<int> lists{0};

private:
    mutable std::mutex lock_;
    std::vector<PlayJobInfo> started_;
    std::vector<std::wstring> ended_;
};

// Settings for the test: the defaults with changes.
void UseSettings(const std::function<void(PlaySettings&)>& change);

// A grid core with one or more windows on recording fakes.
class GridFixture {
public:
    // cuts: the job bodies of cut jobs (null: none). Without the driven clock, the windows run on
    // machineClock.
    explicit GridFixture(int windows = 1, bool drivenClock = true, CutJobRunner* cuts = nullptr);
    ~GridFixture();

    PlayWindowWorker& Window(int slot = 0) { return *windows_[slot]; }
    PlayJobInfo Job(const std::wstring& path, uint32_t start = 0, uint32_t type = kPlayJobOpenFile) const;
    // Plays the jobs in window 1 and waits until it is idle again.
    bool PlayAndWait(const PlayJobMap& jobs, int control = PLAYCONTROL_PLAY);
    bool WaitIdle() { return grid.WaitAllIdle(std::chrono::seconds(20)); }

    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    SharedPlayState state;
    RecordingPoster poster;
    RecordingPage page;
    RecordingPlayedFiles played;
    PlayGridCore grid{state, poster};
    HoldingClock machineClock;

private:
    DrivenClock clock_{recorder};
    std::vector<std::unique_ptr<PlayWindowWorker>> windows_;
};

}  // namespace playtest
