// The KRD play loop on containers of real streams, with the engine's calls and the clock recorded.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "player/base/core/text_convert.h"
#include "player/play/core/tests/play_test_support.h"
#include "testing/wait_until.h"

namespace {

using namespace playtest;

// The stream's bytes from its first key frame on, as ffprobe split them, and which of them are key frames.
struct Expected {
    std::vector<uint8_t> bytes;
    std::vector<int> keys;
};
Expected FromFirstKey(const Stream& stream, size_t frames) {
    Expected expected;
    bool started = false;
    for (size_t i = 0; i < frames && i < stream.packets.size(); ++i) {
        const Packet& p = stream.packets[i];
        started = started || p.key;
        if (!started) continue;
        expected.bytes.insert(expected.bytes.end(), stream.bytes.begin() + static_cast<ptrdiff_t>(p.pos),
                              stream.bytes.begin() + static_cast<ptrdiff_t>(p.pos + p.size));
        expected.keys.push_back(p.key ? 3 : 0);
    }
    return expected;
}

Expected Decoded(const Recorder& recorder) {
    Expected decoded;
    for (const Event& e : recorder.Of(Event::kDecode)) {
        decoded.bytes.insert(decoded.bytes.end(), e.data.begin(), e.data.end());
        decoded.keys.push_back(e.value);
    }
    return decoded;
}

std::vector<int> SleepsBeforeDecodes(const Recorder& recorder) {
    std::vector<int> sleeps;
    int last = -1;
    for (const Event& e : recorder.Events()) {
        if (e.kind == Event::kSleep) last = e.value;
        if (e.kind == Event::kDecode) sleeps.push_back(last);
    }
    return sleeps;
}

class KrdPlayLoop : public testing::Test {
protected:
    GridFixture fixture;
    Recorder& recorder = *fixture.recorder;
};

TEST_F(KrdPlayLoop, HandsTheStreamToTheEngineFromItsFirstKeyFrame) {
    struct Case {
        const char* stream;
        const char* codec;
        int codecFlag;
    } const cases[] = {{"h264", "H264", 0}, {"hevc", "H265", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream);
        GridFixture local;
        // The container begins three frames into the stream: the frames before its first key frame are not
        // decoded.
        Stream shifted = LoadStream(c.stream);
        shifted.packets.erase(shifted.packets.begin(), shifted.packets.begin() + 3);
        const std::wstring path =
            WriteContainer(SpecOf(shifted, {.codec = c.codec}), std::string(c.stream) + ".krd");
        ASSERT_TRUE(local.PlayAndWait({{0, local.Job(path)}}));

        const Expected expected = FromFirstKey(shifted, 47);
        const Expected decoded = Decoded(*local.recorder);
        EXPECT_EQ(decoded.keys, expected.keys);
        EXPECT_TRUE(decoded.bytes == expected.bytes)
            << decoded.bytes.size() << " vs " << expected.bytes.size();
        EXPECT_EQ(local.recorder->Count(Event::kFlush), 1u);

        const std::vector<Event> inits = local.recorder->Of(Event::kInitVideo);
        ASSERT_EQ(inits.size(), 1u);
        EXPECT_EQ(inits[0].video.width, 320);
        EXPECT_EQ(inits[0].video.height, 240);
        EXPECT_EQ(inits[0].video.videoType, c.codecFlag);
        // 47 frames in a recording of one whole second: 47, cut to a multiple of 5.
        EXPECT_EQ(inits[0].video.framerate, 45);
        ASSERT_EQ(local.recorder->Count(Event::kShowWnd), 1u);
        const std::vector<Event> audio = local.recorder->Of(Event::kInitAudio);
        ASSERT_EQ(audio.size(), 1u);
        EXPECT_EQ(audio[0].audio.samplerate, 8000);
        EXPECT_EQ(audio[0].audio.compress, 11);
        EXPECT_EQ(audio[0].audio.channel, 1);
        // The last record cleared the info bar; a played file leaves the slider reset.
        EXPECT_FALSE(local.Window().TakeMediaInfo()->resolution.size());
        EXPECT_EQ(local.grid.Progress().TakeNewest()->total, 0u);
        EXPECT_EQ(local.poster.pictures(), std::vector<int>{1});
    }
}

TEST_F(KrdPlayLoop, LengthPrefixedKeyFramesGetTheirStartCodeBack) {
    const Stream stream = LoadStream("h264");
    krdfix::Spec spec = SpecOf(stream);
    for (krdfix::Record& r : spec.segments[0].records) {
        if (r.kind != krdfix::kVideo || r.bkey < 3) continue;
        ASSERT_EQ(std::vector<uint8_t>(r.data.begin(), r.data.begin() + 4),
                  (std::vector<uint8_t>{0, 0, 0, 1}));
        const uint32_t length = static_cast<uint32_t>(r.data.size() - 4);
        const uint8_t prefix[4] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                                   uint8_t(length)};
        std::memcpy(r.data.data(), prefix, 4);
    }
    ASSERT_TRUE(fixture.PlayAndWait({{0, fixture.Job(WriteContainer(spec, "prefixed.KRDS"))}}));
    const Expected expected = FromFirstKey(stream, 50);
    const Expected decoded = Decoded(recorder);
    EXPECT_EQ(decoded.keys, expected.keys);
    EXPECT_TRUE(decoded.bytes == expected.bytes);
}

TEST_F(KrdPlayLoop, PacesByTimestampsAndSpeed) {
    const Stream stream = LoadStream("h264");
    krdfix::Spec spec = SpecOf(stream, {.frames = 8, .audio = false, .attachBytes = 0});
    std::vector<krdfix::Record>& v = spec.segments[0].records;
    // Frame 2 has no pts (the reader's 40 ms duration, and frame 3 steps from frame 1), frame 4 jumps 2 s on,
    // frame 5 steps 1 s back and frame 6 returns.
    v[2].pts = 0;
    v[4].pts += 2'000'000;
    v[5].pts -= 1'000'000;
    ASSERT_TRUE(fixture.PlayAndWait({{0, fixture.Job(WriteContainer(spec, "paced.krd"))}}));
    // The first frame sleeps 1 ms; the clock moves only by the sleeps, so nothing is spent between frames.
    EXPECT_EQ(SleepsBeforeDecodes(recorder), (std::vector<int>{1, 40, 40, 80, 33, 33, 33, 40}));

    GridFixture slow;
    slow.state.m_sPlaySpeed = -5;
    ASSERT_TRUE(slow.PlayAndWait({{0, slow.Job(WriteContainer(spec, "slow.krd"))}}));
    EXPECT_EQ(SleepsBeforeDecodes(*slow.recorder),
              (std::vector<int>{1, 1280, 1280, 2560, 1056, 1056, 1056, 1280}));
    GridFixture fast;
    fast.state.m_sPlaySpeed = 6;
    ASSERT_TRUE(fast.PlayAndWait({{0, fast.Job(WriteContainer(spec, "fast.krd"))}}));
    EXPECT_EQ(SleepsBeforeDecodes(*fast.recorder), (std::vector<int>{1, 0, 0, 1, 0, 0, 0, 0}));
}

TEST_F(KrdPlayLoop, SoundOnlyForTheUnmutedWindowAtNormalSpeed) {
    const Stream stream = LoadStream("h264");
    const std::wstring path = WriteContainer(SpecOf(stream, {.attachBytes = 0}), "sound.krd");
    struct Case {
        bool mute, allMute;
        int speed;
        bool removeAudio;
        bool sound;
    } const cases[] = {
        {false, false, 0, false, true},  {true, false, 0, false, false}, {false, true, 0, false, false},
        {false, false, 1, false, false}, {false, false, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mute << c.allMute << c.speed << c.removeAudio);
        GridFixture local;
        UseSettings([&](PlaySettings& s) { s.removeAudio = c.removeAudio; });
        local.Window().SetMute(c.mute);
        local.state.m_sAllMute = c.allMute;
        local.state.m_sPlaySpeed = c.speed;
        ASSERT_TRUE(local.PlayAndWait({{0, local.Job(path)}}));
        // The stream's first frame is a key frame: every audio frame beside a video frame plays.
        EXPECT_EQ(local.recorder->Count(Event::kAudio), c.sound ? 50u : 0u);
    }
}

// What the window queued in the sound output stays through a pause (held, then played on) and the end of
// its recording (played out); a seek, a speed change and a stop drop it.
TEST_F(KrdPlayLoop, QueuedSoundIsHeldWhilePausedAndDroppedAtASeekASpeedChangeAndAStop) {
    const Stream stream = LoadStream("h264");
    const std::wstring path = WriteContainer(SpecOf(stream, {.attachBytes = 0}), "held.krd");
    enum Action { kNone, kPause, kSeek, kFaster, kStop };
    const struct {
        const char* name;
        Action action;  // done after the fifth voice frame
        std::vector<std::pair<Event::Kind, int>> sound;
        size_t voiceFrames;
    } cases[] = {
        {"to the end", kNone, {}, 50},
        {"pause, then play", kPause, {{Event::kHoldSound, 1}, {Event::kHoldSound, 0}}, 50},
        {"seek", kSeek, {{Event::kDropSound, 0}}, 50},
        {"faster", kFaster, {{Event::kDropSound, 0}}, 5},
        {"stop", kStop, {{Event::kDropSound, 0}}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GridFixture local;
        local.Window().SetMute(false);
        PlayWindowWorker& window = local.Window();
        int voice = 0;
        local.recorder->observer = [&](const Event& e) {
            if (e.kind == Event::kHoldSound && e.value == 1) window.ChangePlayControl(PLAYCONTROL_PLAY);
            if (e.kind != Event::kAudio || ++voice != 5) return;
            if (c.action == kPause) window.ChangePlayControl(PLAYCONTROL_PAUSE);
            if (c.action == kSeek) window.SetSeekTime(local.state.m_sStartTime + 1, 1000);
            if (c.action == kFaster) local.state.m_sPlaySpeed = 1;
            if (c.action == kStop) window.CloasPlay();
        };
        ASSERT_TRUE(local.PlayAndWait({{0, local.Job(path)}}));
        std::vector<std::pair<Event::Kind, int>> sound;
        for (const Event& e : local.recorder->Events())
            if (e.kind == Event::kHoldSound || e.kind == Event::kDropSound)
                sound.emplace_back(e.kind, e.value);
        EXPECT_EQ(sound, c.sound);
        // A seek to 1 s starts again at the key frame of 1 s: the voice from there is played.
        EXPECT_EQ(local.recorder->Count(Event::kAudio), c.action == kSeek ? 5u + 25u : c.voiceFrames);
    }
}

TEST_F(KrdPlayLoop, AttachRecordsGoToThePageOncePerSecondAndSetTheOsdEachTime) {
    const Stream stream = LoadStream("h264");
    for (const int bytes : {219, 75}) {
        SCOPED_TRACE(bytes);
        GridFixture local;
        UseSettings([](PlaySettings& s) { s.addOsd = true; });
        local.Window().SetSelected(true);
        ASSERT_TRUE(local.PlayAndWait(
            {{0, local.Job(WriteContainer(SpecOf(stream, {.attachBytes = bytes}), "attach.krd"))}}));
        // Records every 200 ms of 2 s: five in each of two seconds.
        const std::vector<StMediaAttachInfo_t> forwarded = local.page.attachRecords();
        ASSERT_EQ(forwarded.size(), 2u);
        const uint32_t first = forwarded[0].time, second = forwarded[1].time;
        EXPECT_EQ(second, first + 1);
        const std::string text = bytes == 75 ? "bcdefghi" : std::string("bcdefghijklmnopq");
        EXPECT_EQ(zv::play::EventSlotText(forwarded[0], 0), text);
        EXPECT_EQ(zv::play::EventSlotText(forwarded[0], 6), bytes == 75 ? "" : "tuvwxyzabcdefghi");
        const std::vector<Event> osd = local.recorder->Of(Event::kOsd);
        ASSERT_EQ(osd.size(), 10u);
        EXPECT_EQ(std::string(osd[0].data.begin(), osd[0].data.end()), "event " + std::to_string(first));
    }
    GridFixture unselected;
    UseSettings([](PlaySettings& s) { s.addOsd = true; });
    ASSERT_TRUE(unselected.PlayAndWait({{0, unselected.Job(WriteContainer(SpecOf(stream), "quiet.krd"))}}));
    for (const Event& e : unselected.recorder->Of(Event::kOsd)) EXPECT_EQ(e.value, 0);
}

TEST_F(KrdPlayLoop, EncipheredKeyFramesNeedTheVideoKey) {
    const Stream stream = LoadStream("h264");
    const std::wstring enciphered = WriteContainer(SpecOf(stream, {.encipherKeys = true}), "enc.krd");
    const std::wstring plain = WriteContainer(SpecOf(stream), "plain.krd");
    // Without a key: one password request, and the list ends there.
    ASSERT_TRUE(fixture.PlayAndWait({{1, fixture.Job(enciphered, 1)}, {2, fixture.Job(plain, 2)}}));
    EXPECT_EQ(fixture.page.passwordRequests(), std::vector<int>{-2});
    EXPECT_EQ(fixture.played.started(), std::vector<std::wstring>{enciphered});
    EXPECT_EQ(recorder.Count(Event::kDecode), 0u);

    GridFixture keyed;
    UseSettings([](PlaySettings& s) {
        const auto key = krdfix::FixtureKey();
        s.videoKey.assign(key.begin(), key.end());
    });
    ASSERT_TRUE(keyed.PlayAndWait({{1, keyed.Job(enciphered, 1)}}));
    EXPECT_TRUE(keyed.page.passwordRequests().empty());
    EXPECT_TRUE(Decoded(*keyed.recorder).bytes == FromFirstKey(stream, 50).bytes);

    GridFixture wrong;
    UseSettings([](PlaySettings& s) { s.videoKey.assign(32, 0xEE); });
    ASSERT_TRUE(wrong.PlayAndWait({{1, wrong.Job(enciphered, 1)}, {2, wrong.Job(plain, 2)}}));
    EXPECT_EQ(wrong.page.passwordRequests(), std::vector<int>{-3});
    EXPECT_EQ(wrong.played.started().size(), 1u);
}

TEST_F(KrdPlayLoop, EndNotAfterStartPlaysWithoutASlider) {
    const Stream stream = LoadStream("h264");
    // Twenty frames: 760 ms of records, so the container ends in the second it starts.
    const std::wstring path = WriteContainer(SpecOf(stream, {.frames = 20}), "short.krd");
    UseSettings([](PlaySettings& s) { s.progressLengthMinutes = 5; });
    fixture.grid.Pages().Reset(300);
    ASSERT_TRUE(fixture.PlayAndWait({{0, fixture.Job(path)}}));
    EXPECT_EQ(recorder.Count(Event::kDecode), 20u);
    EXPECT_EQ(recorder.Of(Event::kInitVideo)[0].video.framerate, 25);
    EXPECT_TRUE(fixture.grid.Pages().Pages().empty());
    EXPECT_EQ(fixture.state.m_sSliderPos, 0);
}

TEST_F(KrdPlayLoop, MissingFileAndFailedSetUpGoOnWithTheNextJob) {
    const Stream stream = LoadStream("h264");
    const std::wstring good = WriteContainer(SpecOf(stream, {.frames = 5}), "good.krd");
    ASSERT_TRUE(fixture.PlayAndWait({{1, fixture.Job(L"/nonexistent/a.krd", 1)},
                                     {2, fixture.Job(L"/nonexistent/b.mp4", 2)},
                                     {3, fixture.Job(good, 3)}}));
    EXPECT_EQ(recorder.Count(Event::kDecode), 5u);
    EXPECT_EQ(fixture.played.ended().size(), 3u);
    // The list played a file at last, but the window tells of the one it could not play (this window has no
    // media player: the ".mp4" is skipped without a word).
    ASSERT_TRUE(zv::test::WaitUntil([&] { return !fixture.poster.pictures().empty(); }));
    EXPECT_EQ(fixture.poster.failures(),
              (std::vector<std::pair<int, std::wstring>>{{1, L"/nonexistent/a.krd"}}));
}

// A file that holds no recording, whatever stands in its place: the window returns to idle at once (a pipe is
// never waited on) and tells which file it could not play. A recording played to its end tells nothing, nor
// does one that needs the video key (the password is asked for instead).
TEST_F(KrdPlayLoop, AFileThatCannotBePlayedLeavesTheWindowIdleAndIsTold) {
    namespace fs = std::filesystem;
    const Stream stream = LoadStream("h264");
    const std::string good = WStringToString(WriteContainer(SpecOf(stream, {.frames = 5}), "whole.krd"));
    const fs::path folder = fs::path(good).parent_path();
    const fs::path pipe = folder / "pipe.krd";
    fs::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directories(folder / "folder.krd");
    std::string noise(4096, '\0');
    std::mt19937 random(7);
    for (char& c : noise) c = static_cast<char>(random());
    std::ofstream(folder / "noise.krd", std::ios::binary) << noise;
    std::string whole;
    {
        std::ifstream in(good, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(folder / "cut.krd", std::ios::binary) << whole.substr(0, 300);
    const std::wstring enciphered = WriteContainer(SpecOf(stream, {.encipherKeys = true}), "locked.krd");

    const struct {
        std::wstring file;
        bool told;
    } cases[] = {
        {pipe.wstring(), true},
        {(folder / "folder.krd").wstring(), true},
        {(folder / "noise.krd").wstring(), true},
        {(folder / "cut.krd").wstring(), true},
        {StringToWString(good), false},
        {enciphered, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WStringToString(c.file));
        GridFixture local;
        ASSERT_TRUE(local.PlayAndWait({{1, local.Job(c.file, 1)}}));
        ASSERT_TRUE(zv::test::WaitUntil([&] { return !local.poster.pictures().empty(); }));
        EXPECT_TRUE(local.Window().IsIdle());
        if (c.told) {
            EXPECT_EQ(local.poster.failures(), (std::vector<std::pair<int, std::wstring>>{{1, c.file}}));
        } else {
            EXPECT_TRUE(local.poster.failures().empty());
        }
    }
}

}  // namespace
