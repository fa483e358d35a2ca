// Common media files through the embedded player's seam: a player that plays until stopped and lets the test
// send its events, with the worker's sleeps on a driven clock.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <numeric>

#include "player/base/core/language_text.h"
#include "player/base/core/text_convert.h"
#include "player/play/core/common_player_slot.h"
#include "player/play/core/tests/play_test_support.h"
#include "testing/wait_until.h"

namespace {

using namespace playtest;

// Tests how a play window plays common media files through an outside player, with no real engine
// or file decoding. FakePlayer blocks in PlayMediaFile on the player thread until it is stopped,
// as a running play would, and notes the calls it gets; the test sends the player's events through
// the callback it was given. The window's worker meanwhile watches the play in a loop whose sleeps
// pass on a driven clock and are recorded, so ten seconds without progress take little real time
// and waits are written as amounts of slept time. The last test uses CommonPlayerSlot alone,
// without a window.
class FakePlayer final : public CommonFilePlayer {
public:
    // Notes the call before it can refuse, so a refused file still shows in Calls. Otherwise it
    // publishes the callback, wakes WaitPlaying and holds the calling thread until a stop.
    int PlayMediaFile(const std::string& path, PlayerEventCallback callback, void* user) override {
        std::unique_lock lock(lock_);
        calls_.push_back("play " + path);
        if (refuse) return -1;
        ++plays_;
        // The highest number of plays at one time; it passes 1 if a second play begins before the
        // first has returned.
        maxPlays_ = std::max(maxPlays_, plays_);
        callback_ = callback;
        user_ = user;
        // Cleared for each play, so the stop that ended the last one does not end this one at
        // once.
        stopped_ = false;
        changed_.notify_all();
        changed_.wait(lock, [this] { return stopped_; });
        // From here WaitPlaying waits for the next play instead of seeing the old one.
        callback_ = nullptr;
        --plays_;
        return 0;
    }
    void StopPlayMediaFile() override {
        std::lock_guard lock(lock_);
        calls_.push_back("stop");
        stopped_ = true;
        changed_.notify_all();
    }
    // One call both pauses and resumes, so the tests count a pause with its resume as two. A call
    // that is turned down is not noted.
    bool PauseMediaFile() override {
        if (!pausable) return false;
        Add("pause");
        return true;
    }
    void SeekTimeTo(uint64_t seconds) override { Add("seek " + std::to_string(seconds)); }
    void SetVolume(int) override {}
    void PostOpenRecordFile(std::wstring path) override {
        std::lock_guard lock(lock_);
        posted_.push_back(std::move(path));
    }

    // Waits until a play runs; false after 10 s.
    bool WaitPlaying() {
        std::unique_lock lock(lock_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return callback_ != nullptr; });
    }
    // An event of the running play, as the engine's threads send it.
    void Send(uint16_t code, const void* data, uint32_t length) {
        // The callback is copied under the lock but called without it: a dropped file leads back
        // into PostOpenRecordFile, which takes the same lock and would block for good on this
        // thread.
        PlayerEventCallback callback;
        void* user;
        {
            std::lock_guard lock(lock_);
            callback = callback_;
            user = user_;
        }
        ASSERT_NE(callback, nullptr);
        callback(code, 0, data, length, user);
    }
    // The duration is in microseconds, and a sample rate of 0 stands for a file without sound.
    void SendMediaInfo(int64_t durationUs, int sampleRate) {
        CommonPlayMediaInfo info{};
        info.width = 1280;
        info.height = 720;
        info.framerate = 30;
        info.duration = durationUs;
        info.audioSamplerate = sampleRate;
        Send(kPlayerEventMediaInfo, &info, sizeof info);
    }
    // The pts of this event counts in whole seconds, unlike the duration above.
    void SendFrame(uint64_t second) {
        CommonPlayFrameInfo frame{};
        frame.pts = second;
        Send(kPlayerEventFrame, &frame, sizeof frame);
    }
    std::vector<std::string> Calls() {
        std::lock_guard lock(lock_);
        return calls_;
    }
    size_t CountOf(const std::string& call) {
        const std::vector<std::string> calls = Calls();
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
    }
    std::vector<std::wstring> Posted() {
        std::lock_guard lock(lock_);
        return posted_;
    }
    int MaxPlays() {
        std::lock_guard lock(lock_);
        return maxPlays_;
    }

    std::atomic<bool> refuse{false};
    // False while the engine still opens the file: its player takes no pause yet.
    std::atomic<bool> pausable{true};

private:
    void Add(std::string call) {
        std::lock_guard lock(lock_);
        calls_.push_back(std::move(call));
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> calls_;
    std::vector<std::wstring> posted_;
    PlayerEventCallback callback_ = nullptr;
    void* user_ = nullptr;
    bool stopped_ = false;
    int plays_ = 0;
    int maxPlays_ = 0;
};

class CommonMediaPlay : public testing::Test {
protected:
    // The settings are put in place first and the grid gets its page before the window exists. The
    // window is entered in the grid last, when it is complete.
    CommonMediaPlay() {
        UseSettings([](PlaySettings&) {});
        grid.SetPage(&page);
        PlayWindowWorker::Services services;
        services.grid = &grid;
        services.clock = &clock;
        services.makeEngine = [this] { return std::make_unique<RecordingEngine>(recorder); };
        services.commonPlayer = &player;
        window = std::make_unique<PlayWindowWorker>(0, services);
        grid.SetWindow(0, window.get());
    }
    // The worker may still be using the player, the clock and the grid, so it is stopped and
    // waited for before the window is taken out of the grid and destroyed.
    ~CommonMediaPlay() override {
        window->CloasPlay();
        grid.WaitAllIdle(std::chrono::seconds(10));
        grid.SetWindow(0, nullptr);
        window.reset();
    }

    // Hands the window a list with a single job under key 1, so the window goes idle when that
    // file ends.
    void Start(const std::wstring& path = L"/media/clip.mp4", int control = PLAYCONTROL_PLAY) {
        PlayJobInfo job;
        job.strFilePath = path;
        job.nJobType = kPlayJobOpenFile;
        PlayJobMap jobs;
        jobs.emplace(1, job);
        window->SetPlayFileInfo(jobs, control, false);
    }
    bool WaitIdle() { return grid.WaitAllIdle(std::chrono::seconds(10)); }
    // The time the worker slept on the driven clock.
    uint64_t SleptMs() const {
        uint64_t total = 0;
        for (const Event& e : recorder->Of(Event::kSleep)) total += static_cast<uint64_t>(e.value);
        return total;
    }
    // The amount is a total since the fixture began. For a further wait callers pass SleptMs()
    // plus the span, and the sum is fixed before the waiting starts.
    bool WaitSlept(uint64_t ms) {
        return recorder->WaitFor([&](const Recorder&) { return SleptMs() >= ms; });
    }

    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    DrivenClock clock{recorder};
    SharedPlayState state;
    RecordingPoster poster;
    RecordingPage page;
    PlayGridCore grid{state, poster};
    FakePlayer player;
    std::unique_ptr<PlayWindowWorker> window;
};

TEST_F(CommonMediaPlay, PlaysUntilTheEndOfTheVideo) {
    // Two characters outside ASCII show that the wide path reaches the player as UTF-8, three
    // bytes for each of them.
    Start(L"/media/\u65e5\u672c/clip.mp4");
    ASSERT_TRUE(player.WaitPlaying());
    EXPECT_EQ(player.Calls().front(), "play /media/\xe6\x97\xa5\xe6\x9c\xac/clip.mp4");

    player.SendMediaInfo(3'500'000, 44100);
    EXPECT_EQ(state.m_sStartTime, 0u);
    // 3,500,000 microseconds are cut to 3 whole seconds, not rounded to 4.
    EXPECT_EQ(state.m_sEndTime, 3u);
    std::optional<PlayMediaInfo> info = window->TakeMediaInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->resolution, L"1280x720");
    EXPECT_EQ(info->audio, GetLangString(L"Record_Tool_AudioYes"));
    // The window now has a picture size, so a seek is accepted and handed to the player.
    window->SetSeekTime(2, 0);
    ASSERT_TRUE(recorder->WaitFor([&](const Recorder&) { return player.CountOf("seek 2") == 1; }));

    player.SendFrame(1);
    EXPECT_EQ(state.m_sCurrTime, 1u);
    // A frame short of the end must not stop the play; the stop counted below comes from the end
    // event alone.
    EXPECT_EQ(player.CountOf("stop"), 0u);
    player.Send(kPlayerEventVideoEnd, nullptr, 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(player.CountOf("stop"), 1u);
    // The monitor waits between turns within 10 to 20 ms.
    for (const Event& e : recorder->Of(Event::kSleep)) {
        if (e.value != 1000) {
            EXPECT_TRUE(e.value >= 10 && e.value <= 25) << e.value;
        }
    }
    // Once the file has ended the window offers its information again, now empty, so the display
    // is cleared.
    info = window->TakeMediaInfo();
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->resolution.empty());
    ASSERT_TRUE(zv::test::WaitUntil([&] { return !poster.pictures().empty(); }));
    EXPECT_TRUE(poster.failures().empty());
}

TEST_F(CommonMediaPlay, AFileTheEngineRefusesEndsTheJobAndTheWindowTellsSo) {
    player.refuse = true;
    Start();
    ASSERT_TRUE(WaitIdle());
    // The play never began, so the player gets no stop either.
    EXPECT_EQ(player.Calls(), std::vector<std::string>{"play /media/clip.mp4"});
    ASSERT_TRUE(zv::test::WaitUntil([&] { return !poster.pictures().empty(); }));
    EXPECT_EQ(poster.failures(), (std::vector<std::pair<int, std::wstring>>{{1, L"/media/clip.mp4"}}));
}

TEST_F(CommonMediaPlay, NoProgressFor10SecondsEndsThePlayButAPauseDoesNot) {
    Start();
    ASSERT_TRUE(player.WaitPlaying());
    player.SendMediaInfo(0, 0);  // an elementary stream: no duration
    player.SendFrame(1);
    ASSERT_TRUE(window->ChangePlayControl(PLAYCONTROL_PAUSE));
    // Longer than the 10 seconds allowed without progress, so a pause that counted as standing
    // still would have ended the play.
    ASSERT_TRUE(WaitSlept(15000));
    EXPECT_FALSE(window->IsIdle());
    EXPECT_EQ(player.CountOf("pause"), 1u);

    const uint64_t resumed = SleptMs();
    ASSERT_TRUE(window->ChangePlayControl(PLAYCONTROL_PLAY));
    ASSERT_TRUE(recorder->WaitFor([&](const Recorder&) { return player.CountOf("pause") == 2; }));
    // Frames keep it playing past the end rule, which a file without duration never meets.
    for (uint64_t second = 2; second < 8; ++second) {
        ASSERT_TRUE(WaitSlept(SleptMs() + 3000));
        player.SendFrame(second);
    }
    EXPECT_FALSE(window->IsIdle());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(player.CountOf("stop"), 1u);
    // The 18 seconds with frames and then the full 10 without one. Less would mean that the count
    // ran on from an earlier frame.
    EXPECT_GE(SleptMs() - resumed, 18000u + 10000u);
}

TEST_F(CommonMediaPlay, AFileWhoseLastPictureFallsInTheSecondBeforeItsLengthEndsWhenThePicturesStop) {
    Start();
    ASSERT_TRUE(player.WaitPlaying());
    // The length is 3 seconds but the last frame has second 2, so the current time never reaches
    // the end and the missing pictures have to end the play.
    player.SendMediaInfo(3'000'000, 44100);
    player.SendFrame(1);
    player.SendFrame(2);
    const uint64_t from = SleptMs();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(player.CountOf("stop"), 1u);
    EXPECT_LT(SleptMs() - from, 5000u);  // long before the 10 s without progress
}

TEST_F(CommonMediaPlay, APauseTheEnginesPlayerCouldNotTakeYetIsSentAgainAndNoResumePausesIt) {
    player.pausable = false;
    Start();
    ASSERT_TRUE(player.WaitPlaying());
    ASSERT_TRUE(window->ChangePlayControl(PLAYCONTROL_PAUSE));
    ASSERT_TRUE(WaitSlept(SleptMs() + 500));
    ASSERT_TRUE(window->ChangePlayControl(PLAYCONTROL_PLAY));
    ASSERT_TRUE(WaitSlept(SleptMs() + 500));
    // The pause was never taken, so the resume must not be sent: as the same call does both, it
    // would pause a playing file.
    EXPECT_EQ(player.CountOf("pause"), 0u);

    ASSERT_TRUE(window->ChangePlayControl(PLAYCONTROL_PAUSE));
    ASSERT_TRUE(WaitSlept(SleptMs() + 500));
    player.pausable = true;
    // No new control is given here; the worker itself repeats the pause it still owes until the
    // player takes it.
    ASSERT_TRUE(recorder->WaitFor([&](const Recorder&) { return player.CountOf("pause") == 1; }));
    ASSERT_TRUE(window->ChangePlayControl(PLAYCONTROL_PLAY));
    ASSERT_TRUE(recorder->WaitFor([&](const Recorder&) { return player.CountOf("pause") == 2; }));
    ASSERT_TRUE(WaitSlept(SleptMs() + 500));
    // Another half second of turns shows that the repeating has stopped after the resume.
    EXPECT_EQ(player.CountOf("pause"), 2u);
}

TEST_F(CommonMediaPlay, AStopEndsThePlayerBeforeTheNextJobStarts) {
    Start();
    ASSERT_TRUE(player.WaitPlaying());
    window->CloasPlay();
    ASSERT_TRUE(WaitIdle());
    EXPECT_GE(player.CountOf("stop"), 1u);

    // The second file goes through the same window and player, so it can begin only when the first
    // play has given the player back.
    Start(L"/media/next.avi");
    ASSERT_TRUE(player.WaitPlaying());
    window->CloasPlay();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(player.CountOf("play /media/next.avi"), 1u);
    EXPECT_EQ(player.MaxPlays(), 1);
}

// A window painted over while the embedded player draws a media file is left to the player: the engine's last
// picture, of the recording played before, never covers the file's pictures; a recording after it redraws
// again.
TEST_F(CommonMediaPlay, ARedrawDuringAMediaFileLeavesTheRecordingBeforeItUndrawn) {
    const krdfix::Spec spec = SpecOf(LoadStream("h264"), {.frames = 3, .audio = false, .attachBytes = 0});
    const std::wstring recording = WriteContainer(spec, "before_media.krd");
    Start(recording);
    ASSERT_TRUE(WaitIdle());
    // Without a decoded picture the engine would have nothing to show, and the count of 0 below
    // would prove nothing.
    ASSERT_GE(recorder->Count(Event::kDecode), 1u);

    Start();
    ASSERT_TRUE(player.WaitPlaying());
    for (int asked = 0; asked < 3; ++asked) {
        window->RedrawLastFrame();
        // The wait gives the loop time to act on the request, so a wrong redraw would be recorded
        // before the check.
        ASSERT_TRUE(WaitSlept(SleptMs() + 100));  // several turns of the monitor loop
    }
    EXPECT_EQ(recorder->Count(Event::kShowLast), 0u);
    EXPECT_FALSE(window->IsIdle());
    window->CloasPlay();
    ASSERT_TRUE(WaitIdle());

    // Paused on its first frame, the window shows the engine's last picture again and again.
    Start(recording, PLAYCONTROL_PAUSE);
    EXPECT_TRUE(recorder->WaitFor([](const Recorder& r) { return r.Count(Event::kShowLast) >= 2; }));
}

TEST_F(CommonMediaPlay, ADroppedFileIsOnlyHandedOverWithinTheEventLength) {
    Start();
    ASSERT_TRUE(player.WaitPlaying());
    // 917 bytes of UTF-8, longer than a usual path buffer, with accented letters near the end
    // where a cut would show.
    const std::string longPath = "/media/" + std::string(900, 'a') + "/\xc3\xa9t\xc3\xa9.mp4";
    player.Send(kPlayerEventDropFile, longPath.c_str(), static_cast<uint32_t>(longPath.size() + 1));
    // Six bytes without an ending zero: the length alone has to limit the reading.
    const char unterminated[] = {'/', 'x', '.', 'a', 'v', 'i'};
    player.Send(kPlayerEventDropFile, unterminated, sizeof unterminated);
    player.Send(kPlayerEventDropFile, "", 1);
    player.Send(kPlayerEventDropFile, nullptr, 0);
    // Short records are read within their length, the rest zero: no duration.
    const int32_t size[2] = {640, 480};
    player.Send(kPlayerEventMediaInfo, size, sizeof size);
    player.Send(kPlayerEventFrame, size, 4);

    const std::vector<std::wstring> posted = player.Posted();
    // The empty text and the null pointer post nothing, so two of the four drops arrive.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0], StringToWString(longPath));
    EXPECT_EQ(posted[1], L"/x.avi");
    // Only width and height were in the short record; the duration is taken as 0 instead of
    // whatever lay behind the 8 bytes.
    EXPECT_EQ(state.m_sEndTime, 0u);
    EXPECT_EQ(window->Width(), 640);
    EXPECT_FALSE(window->IsIdle());
    EXPECT_EQ(player.Calls(), std::vector<std::string>{"play /media/clip.mp4"});
}

// The slot on its own: registration, the stop flag and the pause state.
TEST(CommonPlayerSlotTest, AStopBeforeRegistrationKeepsThePlayerFromStarting) {
    FakePlayer player;
    CommonPlayerSlot slot(&player);
    slot.SetPaused(true);  // nothing registered: nothing to pause, nor to resume later
    slot.SetPaused(false);
    EXPECT_FALSE(slot.Stop());
    // The stop before it found nothing to end and returned false, but it is remembered: the play
    // is turned down without reaching the player.
    EXPECT_EQ(slot.Play("/a.mp4", nullptr, nullptr), -1);
    EXPECT_TRUE(player.Calls().empty());

    const PlayerEventCallback ignore = [](uint16_t, int32_t, const void*, uint32_t, void*) {};
    // A newly started thread is not held by the earlier stop, so this play goes through.
    ASSERT_TRUE(slot.StartThread([&] { slot.Play("/b.mp4", ignore, nullptr); }));
    ASSERT_TRUE(player.WaitPlaying());
    EXPECT_FALSE(slot.StartThread([] {}));  // the previous player thread lives
    // Of these four calls two change the state: the resume of a playing file and the repeated
    // pause send nothing, which leaves one pause and one resume.
    slot.SetPaused(false);
    slot.SetPaused(true);
    slot.SetPaused(true);
    slot.SetPaused(false);
    EXPECT_EQ(player.CountOf("pause"), 2u);
    EXPECT_TRUE(slot.Stop());
    EXPECT_FALSE(slot.Stop());  // the engine hears one stop per play
    // The stop only asks the player to return; the slot gives up its registration once the thread
    // has ended, so that is waited for first.
    EXPECT_TRUE(slot.WaitThreadEnd(std::chrono::seconds(3)));
    EXPECT_FALSE(slot.Registered());
}

}  // namespace
