/*
 * Turns fixture streams into container files and stands in for the engine, clock, poster, page and
 * played-file log that a play window works with. A test usually goes from LoadStream through
 * SpecOf and WriteContainer to a path, which GridFixture wraps in a job and hands to a window. The
 * fake engine and the driven clock write into one shared Recorder, so its list shows their calls
 * in a single order. The other recorders keep lists of their own behind a mutex and give out
 * copies, as windows may add while a test reads. Settings and the engine's throw flag are
 * process-wide, so GridFixture resets both when it ends.
 */
#include "player/play/core/tests/play_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "player/base/core/text_convert.h"
#include "testing/wait_until.h"

namespace playtest {
namespace {

// Without ZV_BUILD_DIR the fixtures are looked for under the working directory; the null check
// matters because a std::string must not be built from a null pointer.
std::string FixtureFolder() {
    const char* build = std::getenv("ZV_BUILD_DIR");
    return std::string(build ? build : ".") + "/fixtures/play/";
}

// A file that cannot be opened fails the test but does not stop it: the caller goes on with an
// empty vector.
std::vector<uint8_t> Slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// Lines of `ffprobe -show_entries packet=pos,size,flags -of compact=p=0`.
std::vector<Packet> ReadPackets(const std::string& path) {
    std::vector<Packet> packets;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        // Fields may come in any order and unknown ones are ignored. For example
        // "pos=48|size=1200|flags=K__" gives {48, 1200, true}. A pos or size that does not start
        // with a number makes std::stoull throw.
        Packet packet{0, 0, false};
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '|')) {
            const size_t eq = field.find('=');
            if (eq == std::string::npos) continue;
            const std::string name = field.substr(0, eq), value = field.substr(eq + 1);
            if (name == "pos") packet.pos = std::stoull(value);
            if (name == "size") packet.size = std::stoull(value);
            if (name == "flags") packet.key = value.find('K') != std::string::npos;
        }
        // A line without a size, such as an empty one, yields no packet, so no video record is
        // made without data.
        if (packet.size > 0) packets.push_back(packet);
    }
    return packets;
}

}  // namespace

// The name serves as both base name and extension: "h264" reads h264.h264 and h264.packets. A
// missing packet list shows up only as an empty one, hence the check here.
Stream LoadStream(const std::string& name) {
    Stream stream{Slurp(FixtureFolder() + name + "." + name),
                  ReadPackets(FixtureFolder() + name + ".packets")};
    EXPECT_FALSE(stream.packets.empty());
    return stream;
}

std::vector<uint8_t> LoadAudio() {
    return Slurp(FixtureFolder() + "audio.alaw");
}

// The packet index is not checked, so callers keep it below packets.size(); the packet's pos and
// size must also lie within the stream's bytes.
krdfix::Record VideoRecordOf(const Stream& stream, size_t packet, uint32_t startSecond, uint32_t t) {
    const Packet& from = stream.packets[packet];
    krdfix::Record video;
    video.kind = krdfix::kVideo;
    video.time = t;
    video.bkey = from.key ? 5 : 2;
    // Microseconds: start second 1000 and t 40 give (1000 * 1000 + 40) * 1000 = 1,000,040,000. The
    // cast comes first because in 32 bits the product would wrap for start seconds above
    // 4,294,967.
    video.pts = (uint64_t{startSecond} * 1000 + t) * 1000;
    video.data.assign(stream.bytes.begin() + static_cast<ptrdiff_t>(from.pos),
                      stream.bytes.begin() + static_cast<ptrdiff_t>(from.pos + from.size));
    return video;
}

krdfix::Spec SpecOf(const Stream& stream, const ContainerOptions& options) {
    // Read once per process and then shared by later calls, even if the first call brings a voice
    // of its own.
    static const std::vector<uint8_t> defaultVoice = LoadAudio();
    const std::vector<uint8_t>& audio = options.voice ? *options.voice : defaultVoice;
    constexpr size_t kAudioFrame = 320;  // 40 ms at 8 kHz
    krdfix::Spec spec;
    spec.compress = options.codec;
    spec.compressor = "711A";
    spec.SetDescribe(options.codec == "H265" ? "This is h.265 file ver 2.1" : "This is h.264 file ver 2.1");
    spec.key = krdfix::FixtureKey();
    spec.segments.emplace_back();
    std::vector<krdfix::Record>& records = spec.segments.back().records;
    // An empty stream gives no frames whatever the options ask for, which also keeps the modulo
    // below from dividing by zero.
    const size_t frames = stream.packets.empty() ? 0 : options.frames.value_or(stream.packets.size());
    for (size_t i = 0; i < frames; ++i) {
        const uint32_t t = static_cast<uint32_t>(i * 40);
        // The packet index wraps while t keeps growing, so with 10 packets frame 12 repeats packet
        // 2 but carries time 480.
        krdfix::Record video = VideoRecordOf(stream, i % stream.packets.size(), spec.start_time, t);
        video.encipher = video.bkey == 5 && options.encipherKeys;
        records.push_back(video);
        // Only whole audio frames are written. 16,000 bytes of voice last for 50 frames; from
        // frame 50 on the video continues without sound.
        if (options.audio && (i + 1) * kAudioFrame <= audio.size()) {
            krdfix::Record sound;
            sound.kind = krdfix::kAudio;
            sound.time = t;
            sound.data.assign(audio.begin() + static_cast<ptrdiff_t>(i * kAudioFrame),
                              audio.begin() + static_cast<ptrdiff_t>((i + 1) * kAudioFrame));
            records.push_back(sound);
        }
        // With 40 ms per frame this holds for frames 0, 5, 10 and so on. A nonzero attachBytes
        // must be at least 5, as byte 4 is set below.
        if (options.attachBytes > 0 && t % 200 == 0) {
            krdfix::Record attach;
            attach.kind = krdfix::kAttach;
            attach.time = t;
            attach.data.assign(static_cast<size_t>(options.attachBytes), 0);
            // The division drops the milliseconds, so the records at t 0 to 800 share the start
            // second and the one at 1000 carries the next.
            krdfix::PutU32(attach.data, 0, spec.start_time + t / 1000);
            attach.data[4] = 1;
            for (size_t k = 27; k < attach.data.size(); ++k)
                attach.data[k] = static_cast<uint8_t>('a' + k % 26);
            records.push_back(attach);
        }
    }
    spec.has_attach = options.attachBytes > 0;
    return spec;
}

PlayJobInfo TimePlayJob(const std::wstring& path, uint32_t start, uint32_t end) {
    PlayJobInfo job;
    job.nJobType = kPlayJobTimePlay;
    job.strFilePath = path;
    job.recordfileinfo.start_time = start;
    job.recordfileinfo.endtime = end;
    return job;
}

std::wstring WriteContainer(const krdfix::Spec& spec, const std::string& name) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zv_play_tests";
    std::filesystem::create_directories(folder);
    // The process id keeps test processes that run side by side apart; within one process, the
    // same name overwrites the earlier file.
    const std::filesystem::path path = folder / (std::to_string(::getpid()) + "_" + name);
    const krdfix::Built built = krdfix::Build(spec);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(built.bytes.data()),
               static_cast<std::streamsize>(built.bytes.size()));
    return StringToWString(path.string());
}

// The observer runs before the event is stored and outside the lock, so it may read the recorder,
// but it will not find this event there yet.
void Recorder::Add(Event event) {
    if (observer) observer(event);
    {
        std::lock_guard lock(lock_);
        events_.push_back(std::move(event));
    }
    changed_.notify_all();
}

std::vector<Event> Recorder::Events() const {
    std::lock_guard lock(lock_);
    return events_;
}

// Filters a copy taken by Events, so it must not hold the lock itself: the mutex is not recursive.
std::vector<Event> Recorder::Of(Event::Kind kind) const {
    std::vector<Event> of;
    for (const Event& event : Events()) {
        if (event.kind == kind) of.push_back(event);
    }
    return of;
}

size_t Recorder::Count(Event::Kind kind) const {
    return Of(kind).size();
}

bool Recorder::WaitFor(const std::function<bool(const Recorder&)>& pred) const {
    // The predicate reads the events under the lock itself, so it runs without it; an event added while it
    // runs is seen by the count taken before it.
    const auto until = std::chrono::steady_clock::now() + zv::test::kWaitBound;
    std::unique_lock lock(lock_);
    for (;;) {
        const size_t seen = events_.size();
        lock.unlock();
        if (pred(*this)) return true;
        lock.lock();
        // The deadline is fixed once for the whole call, not renewed per event. When it passes
        // with nothing new, the predicate gets one last try and its result is returned.
        if (!changed_.wait_until(lock, until, [&] { return events_.size() != seen; })) {
            lock.unlock();
            return pred(*this);
        }
    }
}

int RecordingEngine::InitVideoDecoder(const VideoDecodeParam& param) {
    Event event{Event::kInitVideo};
    event.video = param;
    recorder_->Add(event);
    decoder_ = true;
    video_ = param;
    return 0;
}

int RecordingEngine::SetShowWnd(int windowNumber) {
    // Thrown before anything is recorded, so a failed bind leaves no kShowWnd event and the old
    // window number stays.
    if (throwOnBind) throw std::runtime_error("bind");
    recorder_->Add({Event::kShowWnd, {}, windowNumber});
    window_ = windowNumber;
    return 0;
}

int RecordingEngine::DecodeFrame(const uint8_t* data, uint32_t size, int key, int* width, int* height,
                                 bool show) {
    // Null or empty input counts as a flush, and width and height are then left untouched. For
    // real frames the size reported is the one given to the last InitVideoDecoder; nothing is
    // decoded.
    if (!data || size == 0) {
        recorder_->Add({Event::kFlush});
        return 0;
    }
    Event event{Event::kDecode, std::vector<uint8_t>(data, data + size), key};
    event.shown = show;
    event.window = window_;
    recorder_->Add(std::move(event));
    *width = video_.width;
    *height = video_.height;
    return 0;
}

void RecordingEngine::ShowLastFrame() {
    Event event{Event::kShowLast};
    event.window = window_;
    recorder_->Add(std::move(event));
}

void RecordingEngine::SetOSDText(const char* text, int length) {
    recorder_->Add({Event::kOsd, std::vector<uint8_t>(text, text + length), length});
}

int RecordingEngine::InitAudioDecoder(const AudioDecodeParam& param) {
    Event event{Event::kInitAudio};
    event.audio = param;
    recorder_->Add(event);
    return 0;
}

void RecordingEngine::DecodeAudioFrame(const uint8_t*, int length) {
    // Only the length is kept; the sound's bytes are not recorded.
    recorder_->Add({Event::kAudio, {}, length});
}

void DrivenClock::Sleep(uint32_t ms, const std::function<bool(uint32_t)>& waitOrWoken) {
    recorder_->Add({Event::kSleep, {}, static_cast<int>(ms)});
    // The full time passes at once, while the callback is asked for just 1 ms: a 40 ms sleep moves
    // the clock from 100000 to 100040. The callback still has to run, as it is how the loop
    // notices a stop.
    now_ += ms;
    waitOrWoken(1);
}

void HoldingClock::Sleep(uint32_t ms, const std::function<bool(uint32_t)>& waitOrWoken) {
    // With a limit of 10'000, a 40 ms sleep goes to the machine's clock and a 32'000 ms one is
    // held. The exchange comes last so that a sleep held for another reason does not use up the
    // single hold of HoldNextWait.
    if (!held_ && ms <= holdLongerThan_ && !holdNext_.exchange(false)) {
        machine_.Sleep(ms, waitOrWoken);
        return;
    }
    // Twice as long as any wait of a test for an outcome: a loop nobody woke fails the test's own check, and
    // the test still ends.
    ++holding_;
    waitOrWoken(static_cast<uint32_t>(2 * zv::test::kWaitBound.count()));
    --holding_;
}

void RecordingPoster::PostShowVideoPicture(int window) {
    std::lock_guard lock(lock_);
    pictures_.push_back(window);
}

void RecordingPoster::PostPlayFailure(int window, std::wstring file) {
    std::lock_guard lock(lock_);
    failures_.emplace_back(window, std::move(file));
}

void RecordingPoster::ReportBatchDone(int percent) {
    std::lock_guard lock(lock_);
    batchDone_.push_back(percent);
}

std::vector<int> RecordingPoster::pictures() const {
    std::lock_guard lock(lock_);
    return pictures_;
}

std::vector<int> RecordingPoster::batchDone() const {
    std::lock_guard lock(lock_);
    return batchDone_;
}

std::vector<std::pair<int, std::wstring>> RecordingPoster::failures() const {
    std::lock_guard lock(lock_);
    return failures_;
}

void RecordingPage::ShowMediaAttachInfo(const std::wstring&, const uint8_t* record) {
    StMediaAttachInfo_t copy;
    // Copies exactly one structure, so the record must be at least that long; memcpy also asks
    // nothing of its alignment.
    std::memcpy(&copy, record, sizeof copy);
    std::lock_guard lock(lock_);
    attach_.push_back(copy);
}

int RecordingPage::PostNeedVideoPassword(int code) {
    std::lock_guard lock(lock_);
    passwords_.push_back(code);
    return 1;
}

void RecordingPage::GetEventTextByTime(int second, char* buffer, int size, int* length) {
    const std::string text = "event " + std::to_string(second);
    // Leaves room for the terminator, which the length does not count: for second 1060 and size 8
    // the buffer gets "event 1" and the length is 7. The size must be at least 1.
    const int n = std::min(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), static_cast<size_t>(n));
    buffer[n] = 0;
    *length = n;
}

std::vector<StMediaAttachInfo_t> RecordingPage::attachRecords() const {
    std::lock_guard lock(lock_);
    return attach_;
}

std::vector<int> RecordingPage::passwordRequests() const {
    std::lock_guard lock(lock_);
    return passwords_;
}

void RecordingPlayedFiles::RecordPlayStartTime(const PlayJobInfo& job) {
    std::lock_guard lock(lock_);
    started_.push_back(job);
}

void RecordingPlayedFiles::RecordPlayEndTime(const PlayJobInfo& job) {
    std::lock_guard lock(lock_);
    ended_.push_back(job.strFilePath);
}

std::vector<std::wstring> RecordingPlayedFiles::started() const {
    std::vector<std::wstring> paths;
    for (const PlayJobInfo& job : startedJobs()) paths.push_back(job.strFilePath);
    return paths;
}

std::vector<PlayJobInfo> RecordingPlayedFiles::startedJobs() const {
    std::lock_guard lock(lock_);
    return started_;
}

std::vector<std::wstring> RecordingPlayedFiles::ended() const {
    std::lock_guard lock(lock_);
    return ended_;
}

void UseSettings(const std::function<void(PlaySettings&)>& change) {
    // Each call begins from the defaults, so changes from an earlier call do not add up. The
    // change runs once, before the provider is replaced, and the provider then hands out the same
    // const snapshot.
    auto settings = std::make_shared<PlaySettings>();
    settings->testServerSetting = true;
    change(*settings);
    std::shared_ptr<const PlaySettings> snapshot = settings;
    zv::play::SetPlaySettingsProvider([snapshot] { return snapshot; });
}

GridFixture::GridFixture(int windows, bool drivenClock, CutJobRunner* cuts) {
    UseSettings([](PlaySettings&) {});
    grid.SetPage(&page);
    for (int slot = 0; slot < windows; ++slot) {
        PlayWindowWorker::Services services;
        services.grid = &grid;
        // The cast gives both branches one pointer type, since the two clocks are related only
        // through PlayClock.
        services.clock = drivenClock ? static_cast<PlayClock*>(&clock_) : &machineClock;
        // Captures the shared pointer by value, so an engine keeps the recorder alive on its own.
        services.makeEngine = [recorder = recorder] { return std::make_unique<RecordingEngine>(recorder); };
        services.playedFiles = &played;
        services.cuts = cuts;
        windows_.push_back(std::make_unique<PlayWindowWorker>(slot, services));
        grid.SetWindow(slot, windows_.back().get());
    }
}

GridFixture::~GridFixture() {
    // The grid holds plain pointers to the windows, so they are taken out of it before the windows
    // are destroyed. Clearing the list here also ends the windows while the grid, clocks and
    // recorders they point to still exist.
    for (int slot = 0; slot < static_cast<int>(windows_.size()); ++slot) grid.SetWindow(slot, nullptr);
    windows_.clear();
    RecordingEngine::throwOnBind = false;
    zv::play::SetPlaySettingsProvider(nullptr);
}

PlayJobInfo GridFixture::Job(const std::wstring& path, uint32_t start, uint32_t type) const {
    PlayJobInfo job;
    job.strFilePath = path;
    job.recordfileinfo.start_time = start;
    job.nJobType = type;
    return job;
}

// Always plays in slot 0, but the wait is on the whole grid and its result is what the caller
// gets.
bool GridFixture::PlayAndWait(const PlayJobMap& jobs, int control) {
    Window().SetPlayFileInfo(jobs, control, false);
    // The hand-over leaves idle at once; the worker sets it again after the list.
    return WaitIdle();
}

}  // namespace playtest
