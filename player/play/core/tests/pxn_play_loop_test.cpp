// The ".grec" play loop on files of real streams read through the stand-in library, with the engine's calls
// and the clock recorded.
#include <gtest/gtest.h>

#include <cstdlib>

#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/play/core/tests/play_test_support.h"

namespace {

using namespace playtest;

std::string BuildDir() {
    const char* build = std::getenv("ZV_BUILD_DIR");
    return build ? build : ".";
}

std::wstring Grec(const std::string& name) {
    return StringToWString(BuildDir() + "/fixtures/pxn/" + name);
}

class PxnPlayLoop : public testing::Test {
protected:
    static void SetUpTestSuite() { zv::SetProgramFolder(StringToWString(BuildDir() + "/bin")); }

    bool Play(const std::string& name, int control = PLAYCONTROL_PLAY) {
        PlayJobMap jobs;
        jobs.emplace(1, fixture.Job(Grec(name)));
        return fixture.PlayAndWait(jobs, control);
    }
    // Waits until the window holds the picture after a step.
    bool WaitPaused() {
        return recorder.WaitFor([](const Recorder& r) { return r.Count(Event::kShowLast) > 0; });
    }

    GridFixture fixture;
    Recorder& recorder = *fixture.recorder;
};

TEST_F(PxnPlayLoop, DecodesVideoFromTheFirstKeyFrameAndEverySoundFrame) {
    fixture.state.m_sAllMute = true;  // the file's sound plays whatever the mute flags
    ASSERT_TRUE(Play("h264.grec"));

    const std::vector<Event> inits = recorder.Of(Event::kInitVideo);
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(inits[0].video.width, 704);
    EXPECT_EQ(inits[0].video.height, 576);
    EXPECT_EQ(inits[0].video.videoType, 0);
    const std::vector<Event> audioInits = recorder.Of(Event::kInitAudio);
    ASSERT_EQ(audioInits.size(), 1u);
    EXPECT_EQ(audioInits[0].audio.compress, 6);
    EXPECT_EQ(audioInits[0].audio.samplerate, 8000);

    // Data records and empty records never reach the engine.
    const std::vector<Event> decodes = recorder.Of(Event::kDecode);
    ASSERT_EQ(decodes.size(), 100u);
    for (size_t i = 0; i < decodes.size(); ++i) {
        EXPECT_FALSE(decodes[i].data.empty());
        EXPECT_EQ(decodes[i].value, i % 25 == 0 ? 3 : 0) << i;
    }
    EXPECT_EQ(recorder.Count(Event::kAudio), 100u);
    EXPECT_EQ(recorder.Count(Event::kFlush), 0u);
    // One media-information record per decode, and the cleared bar at the end.
    EXPECT_EQ(fixture.poster.mediaInfoPosts, 101);
    const std::optional<PlayMediaInfo> last = fixture.Window().TakeMediaInfo();
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->resolution.empty());
}

TEST_F(PxnPlayLoop, FramesBeforeTheFirstKeyFrameAreNotDecoded) {
    ASSERT_TRUE(Play("lead.grec"));
    const std::vector<Event> decodes = recorder.Of(Event::kDecode);
    ASSERT_FALSE(decodes.empty());
    EXPECT_EQ(decodes.front().value, 3);
    // The file starts 7 pictures into the first group: its 18 other pictures wait for the second key frame.
    EXPECT_EQ(decodes.size(), 100u - 25u);
}

TEST_F(PxnPlayLoop, HevcWithoutFrameRateShows25) {
    PlayJobMap jobs;
    jobs.emplace(1, fixture.Job(Grec("hevc.grec")));
    fixture.Window().SetPlayFileInfo(jobs, PLAYCONTROL_STEP, false);
    ASSERT_TRUE(WaitPaused());
    const std::optional<PlayMediaInfo> info = fixture.Window().TakeMediaInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->frameRate, L"25");
    EXPECT_EQ(info->videoFormat, L"H.265");
    EXPECT_EQ(recorder.Of(Event::kInitVideo).at(0).video.videoType, 1);
    EXPECT_EQ(recorder.Count(Event::kInitAudio), 0u);
    fixture.Window().CloasPlay();
    EXPECT_TRUE(fixture.WaitIdle());
}

// After one step the window seeks; the pictures that follow start at a key frame: the first of the file
// for its start second, else the one at or before the target (a key frame every second, 25 a second).
TEST_F(PxnPlayLoop, SeeksRewindToTheStartOrToTheKeyFrameOfTheTarget) {
    struct Case {
        uint32_t offset;
        size_t decodesAfter;
    };
    for (const Case c : {Case{0, 100}, Case{1, 75}, Case{2, 50}, Case{3, 25}}) {
        SCOPED_TRACE(c.offset);
        GridFixture local;
        Recorder& events = *local.recorder;
        PlayJobMap jobs;
        jobs.emplace(1, local.Job(Grec("h264.grec")));
        local.Window().SetPlayFileInfo(jobs, PLAYCONTROL_STEP, false);
        ASSERT_TRUE(events.WaitFor([](const Recorder& r) { return r.Count(Event::kShowLast) > 0; }));
        const std::vector<Event> before = events.Of(Event::kDecode);
        ASSERT_EQ(before.size(), 1u);

        local.Window().SetSeekTime(local.state.m_sStartTime + c.offset, 0);
        ASSERT_TRUE(local.Window().ChangePlayControl(PLAYCONTROL_PLAY));
        ASSERT_TRUE(local.WaitIdle());
        const std::vector<Event> decodes = events.Of(Event::kDecode);
        ASSERT_EQ(decodes.size() - 1, c.decodesAfter);
        EXPECT_EQ(decodes[1].value, 3);
        if (c.offset == 0) {
            EXPECT_EQ(decodes[1].data, before[0].data);
        }
    }
}

TEST_F(PxnPlayLoop, DamagedAndMissingFilesEndTheJobQuietly) {
    for (const char* name : {"damaged.grec", "truncated.grec", "absent.grec"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Play(name));
    }
    EXPECT_LT(recorder.Count(Event::kDecode), 100u);
}

}  // namespace
