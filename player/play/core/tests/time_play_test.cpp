// Synchronised time play: the rules of skipping, opening and the first seek; one window's recordings in one
// container file or in files of their own; four windows in step on the common clock.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "player/base/core/language_text.h"
#include "player/base/core/text_convert.h"
#include "player/play/core/tests/play_test_support.h"
#include "player/play/core/time_play_rules.h"
#include "testing/wait_until.h"

namespace {

// The container library's opens and re-targets as the loop makes them.
struct OpenCall {
    std::wstring path;
    uint32_t offset;
};
std::mutex g_callsLock;
std::vector<OpenCall> g_opens;
int g_retargets = 0;
bool g_failRetarget = false;

void ResetCalls(bool failRetarget = false) {
    std::lock_guard lock(g_callsLock);
    g_opens.clear();
    g_retargets = 0;
    g_failRetarget = failRetarget;
}

}  // namespace

extern "C" FILEHANDLE* ZV_OpenFile2(const wchar_t* path, uint32_t offset, int mode, const uint8_t* key,
                                    int keyLength) {
    using Open = FILEHANDLE* (*)(const wchar_t*, uint32_t, int, const uint8_t*, int);
    static const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "ZV_OpenFile2"));
    {
        std::lock_guard lock(g_callsLock);
        g_opens.push_back({path, offset});
    }
    return real(path, offset, mode, key, keyLength);
}

extern "C" int ZV_SeekToOffsetPosition(FILEHANDLE* handle, uint32_t offset, int mode) {
    using Seek = int (*)(FILEHANDLE*, uint32_t, int);
    static const auto real = reinterpret_cast<Seek>(dlsym(RTLD_NEXT, "ZV_SeekToOffsetPosition"));
    {
        std::lock_guard lock(g_callsLock);
        ++g_retargets;
        if (g_failRetarget) return -1;
    }
    return real(handle, offset, mode);
}

namespace {

using namespace playtest;

constexpr size_t kFrames = 25;  // 1 s at 25 frames per second
constexpr uint32_t kBase = 1700000000;

// A recording of the h264 stream starting at start, frames long.
krdfix::Spec RecordingSpec(uint32_t start, size_t frames = kFrames) {
    static const Stream stream = LoadStream("h264");
    ContainerOptions options;
    options.frames = frames;
    krdfix::Spec spec = SpecOf(stream, options);
    const uint32_t shift = start - spec.start_time;
    spec.start_time = start;
    for (krdfix::Record& record : spec.segments.back().records) {
        if (record.kind == krdfix::kVideo) record.pts += uint64_t{shift} * 1000000;
        if (record.kind == krdfix::kAttach) krdfix::PutU32(record.data, 0, start + record.time / 1000);
    }
    return spec;
}

PlayJobInfo RecordingJob(const std::wstring& path, uint32_t start, uint32_t end, uint8_t kind,
                         uint32_t offset = 0) {
    PlayJobInfo job = TimePlayJob(path, start, end);
    job.recordfileinfo.source_kind = kind;
    job.recordfileinfo.offset = offset;
    job.recordfileinfo.chnno = 1;
    return job;
}

void StartRange(GridFixture& fixture, uint32_t start, uint32_t end) {
    fixture.state.m_sStartTime = start;
    fixture.state.m_sEndTime = end;
    fixture.state.m_sCurrTime = start;
    fixture.grid.SetPlayType(kPlayTypeTimePlay);
}

TEST(TimePlayRules, FramesSkippedByLayoutAndSpeed) {
    struct Case {
        int layout, speed, decodedOf12;
    };
    // Twelve video frames of frame type 2 (not key, not droppable outright).
    for (const Case& c : {Case{1, 3, 12}, Case{1, 4, 6}, Case{1, 5, 4}, Case{1, 6, 3}, Case{2, 2, 12},
                          Case{2, 3, 6}, Case{2, 4, 4}, Case{3, 4, 4}, Case{3, 6, 2}, Case{0, 5, 3}}) {
        int counter = 0, decoded = 0;
        for (int frame = 0; frame < 12; ++frame) {
            if (zv::play::CanSkipFrame(true, c.layout, c.speed, counter, 2, 0)) {
                ++decoded;
                counter = 0;
            }
        }
        EXPECT_EQ(decoded, c.decodedOf12) << "layout " << c.layout << " speed " << c.speed;
    }
    int counter = 0;
    // Skipping off, or a speed that drops nothing: sound, attach records and frame type 1 pass.
    EXPECT_TRUE(zv::play::CanSkipFrame(false, 2, 6, counter, 1, 1));
    EXPECT_TRUE(zv::play::CanSkipFrame(true, 2, 2, counter, 1, 0));
    EXPECT_TRUE(zv::play::CanSkipFrame(true, 1, 3, counter, 0, 2));
    // At a dropping speed they are dropped outright, without moving the counter.
    EXPECT_FALSE(zv::play::CanSkipFrame(true, 1, 4, counter, 1, 0));
    EXPECT_FALSE(zv::play::CanSkipFrame(true, 1, 4, counter, 3, 1));
    EXPECT_FALSE(zv::play::CanSkipFrame(true, 1, 4, counter, 0, 2));
    EXPECT_EQ(counter, 0);
    // A key frame passes whatever the count.
    for (const uint8_t key : {3, 5}) {
        counter = 1;
        EXPECT_TRUE(zv::play::CanSkipFrame(true, 3, 6, counter, key, 0)) << int{key};
    }
}

TEST(TimePlayLoop, AtTheHighestSpeedARecordingWhoseKeyFramesFallOnDroppedPlacesStillShows) {
    // Sixteen windows at X64 drop four frames before each decoded one; the recording's key frames come every
    // 25 frames, on the places the count drops.
    GridFixture fixture;
    UseSettings([](PlaySettings& settings) { settings.enableSkipFrame = true; });
    fixture.grid.SetLayout(3);
    StartRange(fixture, kBase, kBase + 2);
    fixture.state.m_sPlaySpeed = 6;
    PlayJobMap jobs;
    jobs[kBase] =
        RecordingJob(WriteContainer(RecordingSpec(kBase, 2 * kFrames), "fast.krd"), kBase, kBase + 2, 2);
    ASSERT_TRUE(fixture.PlayAndWait(jobs, PLAYCONTROL_TIMEPLAY));
    const std::vector<Event> decoded = fixture.recorder->Of(Event::kDecode);
    // Both key frames, and a frame of every five after each.
    ASSERT_EQ(decoded.size(), 2u * 5);
    EXPECT_EQ(decoded[0].value, 3);
    EXPECT_EQ(decoded[5].value, 3);
}

TEST(TimePlayRules, OpenBySourceKind) {
    using zv::play::TimePlayOpen;
    struct Case {
        uint8_t kind;
        bool samePath, open;
        TimePlayOpen expected;
    };
    for (const Case& c :
         {Case{2, true, true, TimePlayOpen::kOwnFile}, Case{6, true, true, TimePlayOpen::kOwnFile},
          Case{7, false, false, TimePlayOpen::kOwnFile}, Case{3, true, true, TimePlayOpen::kSingleFile},
          Case{4, true, true, TimePlayOpen::kSkip}, Case{5, false, false, TimePlayOpen::kSkip},
          Case{0, true, true, TimePlayOpen::kRetarget}, Case{0, true, false, TimePlayOpen::kOpenAtOffset},
          Case{0, false, true, TimePlayOpen::kOpenAtOffset}, Case{1, true, true, TimePlayOpen::kRetarget}}) {
        EXPECT_EQ(zv::play::TimePlayOpenFor(c.kind, c.samePath, c.open), c.expected) << int{c.kind};
    }
}

TEST(TimePlayRules, FirstSeekByJobTypeAndPlaceInTheList) {
    using zv::play::FirstSeek;
    struct Case {
        uint32_t type;
        bool first;
        uint32_t target, current;
        std::optional<FirstSeek> expected;
    };
    // Record start 1000, range start 900.
    const Case cases[] = {
        {kPlayJobTimePlayAlarm, true, 0, 0, FirstSeek{FirstSeek::kSystemTime, 1000}},
        {kPlayJobTimePlayAlarm, true, 1500, 1200, FirstSeek{FirstSeek::kSystemTime, 1000}},
        {kPlayJobTimePlayAlarm, false, 0, 1200, FirstSeek{FirstSeek::kSystemTime, 1200}},
        {kPlayJobTimePlayAlarm, false, 0, 950, FirstSeek{FirstSeek::kSystemTime, 1000}},
        {kPlayJobTimePlay, true, 0, 1200, FirstSeek{FirstSeek::kSysTime, 900}},
        {kPlayJobTimePlay, true, 1500, 1200, FirstSeek{FirstSeek::kSysTime, 1500}},
        {kPlayJobTimePlayRpo, true, 0, 0, FirstSeek{FirstSeek::kSysTime, 900}},
        {kPlayJobTimePlay, false, 1500, 1200, std::nullopt},
        {kPlayJobTimePlayRpo, false, 0, 1200, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<FirstSeek> seek =
            zv::play::FirstSeekFor(c.type, c.first, 1000, c.target, 900, c.current);
        ASSERT_EQ(seek.has_value(), c.expected.has_value()) << c.type << " " << c.first;
        if (seek) {
            EXPECT_EQ(seek->kind, c.expected->kind);
            EXPECT_EQ(seek->second, c.expected->second);
        }
    }
}

// Three recordings back to back in one container file, as a recorder disk holds them.
struct BackToBack {
    std::wstring path;
    std::vector<uint32_t> offsets, starts;
};

BackToBack WriteBackToBack(const std::string& name) {
    BackToBack file;
    std::vector<uint8_t> bytes;
    for (uint32_t c = 0; c < 3; ++c) {
        const uint32_t start = kBase + 60 * c;
        const krdfix::Built built = krdfix::Build(RecordingSpec(start), bytes.size());
        file.offsets.push_back(static_cast<uint32_t>(bytes.size()));
        file.starts.push_back(start);
        bytes.insert(bytes.end(), built.bytes.begin(), built.bytes.end());
    }
    krdfix::Spec whole = RecordingSpec(kBase);
    const std::wstring path = WriteContainer(whole, name);
    std::ofstream(WStringToString(path), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.path = path;
    return file;
}

PlayJobMap BackToBackJobs(const BackToBack& file) {
    PlayJobMap jobs;
    for (size_t c = 0; c < file.starts.size(); ++c) {
        jobs[file.starts[c]] =
            RecordingJob(file.path, file.starts[c], file.starts[c] + 1, 0, file.offsets[c]);
    }
    return jobs;
}

TEST(TimePlayLoop, TheNextRecordingInTheSameFileIsReachedByReTargeting) {
    const BackToBack file = WriteBackToBack("back_to_back.krd");
    for (const bool failRetarget : {false, true}) {
        SCOPED_TRACE(failRetarget ? "re-target fails" : "re-target works");
        GridFixture fixture;
        StartRange(fixture, file.starts.front(), file.starts.back() + 1);
        ResetCalls(failRetarget);
        ASSERT_TRUE(fixture.PlayAndWait(BackToBackJobs(file), PLAYCONTROL_TIMEPLAY));
        EXPECT_EQ(fixture.recorder->Count(Event::kDecode), 3 * kFrames);
        std::lock_guard lock(g_callsLock);
        EXPECT_EQ(g_retargets, 2);
        // A failed re-target opens the file again at the recording's offset.
        std::vector<uint32_t> opened;
        for (const OpenCall& call : g_opens) opened.push_back(call.offset);
        EXPECT_EQ(opened, failRetarget ? file.offsets : std::vector<uint32_t>{file.offsets.front()});
        // Every window time returned to 0 with the end of its job.
        EXPECT_EQ(fixture.Window().GetCurrWndTime(), 0u);
    }
}

TEST(TimePlayLoop, FilesOfTheirOwnOpenAtZeroAndKindsFourAndFiveAreSkipped) {
    GridFixture fixture;
    PlayJobMap jobs;
    std::vector<std::wstring> expected;
    const uint8_t kinds[] = {2, 5, 6, 4, 7};
    for (uint32_t i = 0; i < std::size(kinds); ++i) {
        const uint32_t start = kBase + 10 * i;
        const std::wstring path = WriteContainer(RecordingSpec(start), "own_" + std::to_string(i) + ".krd");
        // An offset that the files of their own must not use.
        jobs[start] = RecordingJob(path, start, start + 1, kinds[i], 4096);
        if (kinds[i] != 4 && kinds[i] != 5) expected.push_back(path);
    }
    StartRange(fixture, kBase, kBase + 50);
    ResetCalls();
    ASSERT_TRUE(fixture.PlayAndWait(jobs, PLAYCONTROL_TIMEPLAY));
    EXPECT_EQ(fixture.recorder->Count(Event::kDecode), 3 * kFrames);
    std::lock_guard lock(g_callsLock);
    ASSERT_EQ(g_opens.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(g_opens[i].path, expected[i]);
        EXPECT_EQ(g_opens[i].offset, 0u);
    }
    EXPECT_EQ(g_retargets, 0);
}

TEST(TimePlayLoop, TheChosenFileIsRememberedUnderThePlayPath) {
    GridFixture fixture;
    const std::wstring path = WriteContainer(RecordingSpec(kBase), "single.krd");
    fixture.grid.SetPlayPath(path);
    PlayJobMap jobs;
    jobs[kBase] = RecordingJob(path, kBase, kBase + 1, 3, 4096);
    jobs[kBase + 1] = RecordingJob(path, kBase, kBase + 1, 0, 0);
    StartRange(fixture, kBase, kBase + 1);
    ResetCalls();
    ASSERT_TRUE(fixture.PlayAndWait(jobs, PLAYCONTROL_TIMEPLAY));
    std::lock_guard lock(g_callsLock);
    ASSERT_EQ(g_opens.size(), 1u);
    EXPECT_EQ(g_opens[0].offset, 0u);
    EXPECT_EQ(g_retargets, 1);
}

TEST(TimePlayLoop, FramesBeforeTheRangeStartAreDecodedUnshownAndUnpaced) {
    GridFixture fixture;
    const std::wstring path = WriteContainer(RecordingSpec(kBase, 2 * kFrames), "alarm.krd");
    PlayJobMap jobs;
    PlayJobInfo job = RecordingJob(path, kBase, kBase + 2, 0);
    job.nJobType = kPlayJobTimePlayAlarm;
    jobs[kBase] = job;
    // The range starts one second into the recording; the alarm recording is sought from its start.
    StartRange(fixture, kBase + 1, kBase + 2);
    ASSERT_TRUE(fixture.PlayAndWait(jobs, PLAYCONTROL_TIMEPLAY));
    const std::vector<Event> decodes = fixture.recorder->Of(Event::kDecode);
    ASSERT_EQ(decodes.size(), 2 * kFrames);
    size_t unshown = 0;
    while (unshown < decodes.size() && !decodes[unshown].shown) ++unshown;
    // The first second is hidden (and the frame at which the range starts, decided on the frame before).
    EXPECT_GE(unshown, kFrames);
    EXPECT_LE(unshown, kFrames + 1);
    for (size_t i = unshown; i < decodes.size(); ++i) EXPECT_TRUE(decodes[i].shown) << i;
    // Until the first shown frame (whose own pacing sleep comes before it), every pacing sleep is 1 ms.
    std::vector<int> sleeps;
    for (const Event& event : fixture.recorder->Events()) {
        if (event.kind == Event::kDecode && event.shown) break;
        if (event.kind == Event::kSleep) sleeps.push_back(event.value);
    }
    ASSERT_GE(sleeps.size(), kFrames);
    sleeps.pop_back();
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 1), static_cast<ptrdiff_t>(sleeps.size()));
}

// Four channels that start at different times and have gaps, one file per recording:
// channel 1 at 0-2 s and 4-6 s, channel 2 at 1-3 s, channel 3 at 0-2 s, channel 4 at 4-6 s. Between 3 and
// 4 s no channel has a recording.
ChannelPlayJobMap FourChannels() {
    const std::pair<int, uint32_t> recordings[] = {{1, 0}, {1, 4}, {2, 1}, {3, 0}, {4, 4}};
    ChannelPlayJobMap jobs;
    for (const auto& [channel, offset] : recordings) {
        const uint32_t start = kBase + offset;
        const std::wstring path =
            WriteContainer(RecordingSpec(start, 2 * kFrames),
                           "ch" + std::to_string(channel) + "_" + std::to_string(offset) + ".krd");
        PlayJobInfo job = RecordingJob(path, start, start + 2, 2);
        job.recordfileinfo.chnno = static_cast<uint8_t>(channel);
        jobs[channel][start] = job;
    }
    return jobs;
}

bool Covers(const ChannelPlayJobMap& jobs, int channel, uint64_t second) {
    const auto found = jobs.find(channel);
    if (found == jobs.end()) return false;
    return std::any_of(found->second.begin(), found->second.end(), [&](const auto& entry) {
        return entry.second.recordfileinfo.start_time <= second &&
               second <= entry.second.recordfileinfo.endtime;
    });
}

TEST(TimePlayFourWindows, WindowsPlayInStepOnTheCommonClock) {
    // The machine's clock: the gate opens only when no window decoded for half a second, which a clock that
    // moves by the sleeps of four threads cannot tell. X4 keeps the run short.
    GridFixture fixture(6, false);
    fixture.state.m_sPlaySpeed = 2;
    const ChannelPlayJobMap jobs = FourChannels();
    const int slots[] = {0, 1, 4, 5};  // channels 1-4 in the four-window layout
    fixture.grid.SetLayout(1);
    StartRange(fixture, kBase, kBase + 6);

    std::atomic<int> behindTooFar{0};
    std::atomic<int> clockAhead{0};
    fixture.recorder->observer = [&](const Event& event) {
        if (event.kind != Event::kDecode || !event.shown) return;
        PlayWindowWorker& window = fixture.Window(event.window);
        const uint64_t second = window.GetCurrReadTime() / 1000;
        // The first frame of a recording shows at once; the waits begin with the next.
        if (window.GetCurrWndTime() == 0 || window.GetCurrWndTime() + 1 < second) return;
        // No window shows a second while a window whose channel has a recording then is more than 1 s behind.
        for (int channel = 1; channel <= 4; ++channel) {
            const int other = slots[channel - 1];
            if (other == event.window) continue;
            const uint64_t otherSecond = fixture.Window(other).GetCurrReadTime() / 1000;
            if (otherSecond != 0 && otherSecond + 1 < second && Covers(jobs, channel, second)) ++behindTooFar;
        }
        // The common clock is never ahead of a playing window.
        const uint32_t clock = fixture.state.m_sCurrTime;
        for (const int slot : slots) {
            const uint32_t time = fixture.Window(slot).GetCurrWndTime();
            if (time != 0 && clock > time + 1) ++clockAhead;
        }
    };
    const std::vector<int> windows = fixture.grid.AddFileInfo(jobs, PLAYCONTROL_TIMEPLAY);
    EXPECT_EQ(windows, (std::vector<int>{1, 2, 5, 6}));
    ASSERT_TRUE(fixture.WaitIdle());
    fixture.recorder->observer = nullptr;

    EXPECT_EQ(behindTooFar, 0);
    EXPECT_EQ(clockAhead, 0);
    std::map<int, size_t> decodedBySlot;
    for (const Event& event : fixture.recorder->Of(Event::kDecode)) ++decodedBySlot[event.window];
    EXPECT_EQ(decodedBySlot, (std::map<int, size_t>{
                                 {0, 4 * kFrames}, {1, 2 * kFrames}, {4, 2 * kFrames}, {5, 2 * kFrames}}));
    // Channel 2 starts a second late: its window waited ahead of the clock, showing its last picture.
    EXPECT_GT(fixture.recorder->Count(Event::kShowLast), 0u);
    for (const int slot : slots) EXPECT_EQ(fixture.Window(slot).GetCurrWndTime(), 0u);
}

// Window 2 holds the clock at the range start; window 1's recording begins a second later, so after its first
// picture it waits ahead of the clock. Set the recorder's observer first.
void PlayAheadOfTheClock(GridFixture& fixture) {
    StartRange(fixture, kBase, kBase + 3);
    fixture.Window(1).SetCurrWndTime(kBase);
    PlayJobMap jobs;
    jobs[kBase + 1] =
        RecordingJob(WriteContainer(RecordingSpec(kBase + 1), "ahead.krd"), kBase + 1, kBase + 2, 2);
    fixture.Window(0).SetPlayFileInfo(jobs, PLAYCONTROL_TIMEPLAY, false);
}

TEST(TimePlayFourWindows, AWindowAheadWakesWhenTheClockReachesItBeforeItBeganToWait) {
    // The machine's clock: the window's wait for the clock is held, so that a lost wake-up keeps the window
    // from its next picture for good, not only for the gate's half second.
    GridFixture fixture(2, false);
    std::atomic<bool> moved{false};
    fixture.recorder->observer = [&](const Event& event) {
        // While the window shows its last picture, between its look at the clock and its wait, window 2
        // moves on and the clock reaches window 1.
        if (event.kind == Event::kShowLast && !moved.exchange(true)) {
            fixture.machineClock.HoldNextWait();
            fixture.Window(1).SetCurrWndTime(kBase + 5);
            fixture.grid.SetCurrTimeByWnds();
        }
    };
    PlayAheadOfTheClock(fixture);
    const bool nextPicture =
        fixture.recorder->WaitFor([](const Recorder& r) { return r.Count(Event::kDecode) >= 2; });
    fixture.grid.StopAllPlay();
    fixture.recorder->observer = nullptr;
    ASSERT_TRUE(moved);
    EXPECT_TRUE(nextPicture);
}

// The info bar names the recording's sound only when it has some: a recorder's container without sound still
// names a codec in its header.
TEST(TimePlayLoop, TheInfoBarNamesTheSoundOnlyOfARecordingWithSound) {
    static const Stream stream = LoadStream("h264");
    for (const bool audio : {true, false}) {
        SCOPED_TRACE(audio ? "with sound" : "without sound");
        GridFixture fixture(1, false);
        krdfix::Spec spec = SpecOf(stream, {.frames = kFrames, .audio = audio});
        const uint32_t start = spec.start_time;
        PlayJobMap jobs;
        jobs[start] = RecordingJob(WriteContainer(spec, "sound.krd"), start, start + 1, 0);
        StartRange(fixture, start, start + 1);
        // The first picture's wait holds the loop while the bar is read.
        fixture.recorder->observer = [&](const Event& event) {
            if (event.kind == Event::kDecode) fixture.machineClock.HoldWaits();
        };
        fixture.Window().SetPlayFileInfo(jobs, PLAYCONTROL_TIMEPLAY, false);
        ASSERT_TRUE(zv::test::WaitUntil([&] { return fixture.machineClock.Holding() == 1; }));
        const std::optional<PlayMediaInfo> info = fixture.Window().TakeMediaInfo();
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->audio, audio ? std::wstring(L"G711A") : GetLangString(L"Record_Tool_AudioNo"));
        EXPECT_TRUE(fixture.grid.StopAllPlay(zv::test::kWaitBound));
        fixture.recorder->observer = nullptr;
    }
}

TEST(TimePlayFourWindows, AStopEndsAWaitForTheClockThatNothingElseEnds) {
    // No other window plays, so nothing moves the clock; the held wait ends by the stop or not at all.
    GridFixture fixture(2, false);
    fixture.recorder->observer = [&](const Event& event) {
        if (event.kind == Event::kShowLast) fixture.machineClock.HoldWaits();
    };
    PlayAheadOfTheClock(fixture);
    ASSERT_TRUE(zv::test::WaitUntil([&] { return fixture.machineClock.Holding() == 1; }));
    EXPECT_TRUE(fixture.grid.StopAllPlay(zv::test::kWaitBound));
    EXPECT_EQ(fixture.recorder->Count(Event::kDecode), 1u);
    fixture.recorder->observer = nullptr;
}

TEST(TimePlayFourWindows, AStopEndsEveryWaitAtOnce) {
    GridFixture fixture(6, false);
    fixture.grid.SetLayout(1);
    StartRange(fixture, kBase, kBase + 6);
    // From the first wait ahead of the clock on, no wait of any window ends by its own time, so the clock
    // stops; the stop comes when all four windows wait (for their next frame or for the clock), and only
    // the stop can end those waits.
    fixture.recorder->observer = [&](const Event& event) {
        if (event.kind == Event::kShowLast) fixture.machineClock.HoldWaits();
    };
    fixture.grid.AddFileInfo(FourChannels(), PLAYCONTROL_TIMEPLAY);
    ASSERT_TRUE(zv::test::WaitUntil([&] { return fixture.machineClock.Holding() == 4; }));
    EXPECT_GT(fixture.recorder->Count(Event::kShowLast), 0u);
    EXPECT_TRUE(fixture.grid.StopAllPlay(zv::test::kWaitBound));
    fixture.recorder->observer = nullptr;
}

// Paused, then dragged with the slider: the drag restarts the windows under the time-play control and the
// transport bar shows them playing, so both windows must play on from the target, round after round.
TEST(TimePlayFourWindows, APausedPlayDraggedWithTheSliderPlaysOnInBothWindows) {
    constexpr uint32_t kSeconds = 20;
    GridFixture fixture(2, false);
    ChannelPlayJobMap jobs;
    // Channel 2 begins 2 s late: a drag before that leaves its window waiting ahead of the clock.
    for (const int channel : {1, 2}) {
        const uint32_t start = kBase + (channel == 2 ? 2 : 0);
        const std::wstring path = WriteContainer(RecordingSpec(start, (kBase + kSeconds - start) * kFrames),
                                                 "drag_ch" + std::to_string(channel) + ".krd");
        PlayJobInfo job = RecordingJob(path, start, kBase + kSeconds, 2);
        job.recordfileinfo.chnno = static_cast<uint8_t>(channel);
        jobs[channel][start] = job;
    }
    fixture.grid.SetLayout(1);
    StartRange(fixture, kBase, kBase + kSeconds);
    EXPECT_EQ(fixture.grid.AddFileInfo(jobs, PLAYCONTROL_TIMEPLAY), (std::vector<int>{1, 2}));

    const auto shownBy = [&](int slot) {
        const std::vector<Event> decodes = fixture.recorder->Of(Event::kDecode);
        return std::count_if(decodes.begin(), decodes.end(),
                             [&](const Event& event) { return event.shown && event.window == slot; });
    };
    const auto playsOn = [&] {
        const ptrdiff_t first = shownBy(0), second = shownBy(1);
        return zv::test::WaitUntil([&] { return shownBy(0) >= first + 5 && shownBy(1) >= second + 5; });
    };
    std::mt19937 random(24);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(playsOn());
        fixture.grid.SetPlayControl(PLAYCONTROL_PAUSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 300));
        const PlayGridCore::SliderRelease release =
            fixture.grid.ReleasedcaptureSlider(static_cast<int>(random() % 90));
        ASSERT_TRUE(release.timePlayRebuilt);
        for (int slot = 0; slot < 2; ++slot)
            EXPECT_EQ(fixture.Window(slot).GetPlayControl(), PLAYCONTROL_TIMEPLAY) << slot;
    }
    ASSERT_TRUE(playsOn());
    EXPECT_TRUE(fixture.grid.StopAllPlay(zv::test::kWaitBound));
}

}  // namespace
