// Readers by frame number and the attach-head reader.
#include <gtest/gtest.h>

#include "filelib/tests/test_support.h"

namespace {

using namespace filelib_test;

// A duration is the time to the next frame of the same kind, also across a segment boundary: the
// video frame at 40 lasts 80 because the next one is at 120 in the second segment. The last frame
// of each kind has no successor and still gets a duration, 40 for video and 30 for audio.
TEST(RandomAccess, ReadersByNumberGiveDurationsAndStopAtTheEnd) {
    krdfix::Spec spec;
    krdfix::Segment a;
    a.records = {Video(0, 5, 100), Video(40, 2, 110), Audio(0, 33), Audio(20, 44)};
    krdfix::Segment b;
    b.records = {Video(120, 2, 120), Audio(50, 55)};
    spec.segments = {a, b};
    spec.sample_size = 999;  // the entry's own length is what is read
    Handle h(Open(WriteBytes("n.krd", krdfix::Build(spec).bytes)));
    std::vector<uint8_t> buffer(kZvFrameBufferSize);
    int time = 0;
    int duration = 0;
    char bkey = 0;
    const struct {
        int length;
        int time;
        int duration;
    } video[] = {{100, 0, 40}, {110, 40, 80}, {120, 120, 40}},
      audio[] = {{33, 0, 20}, {44, 20, 30}, {55, 50, 30}};
    for (const auto& v : video) {
        EXPECT_EQ(ZV_FileReadOneVideoFrame(h.get(), buffer.data(), &time, &duration, &bkey), v.length);
        EXPECT_EQ(time, v.time);
        EXPECT_EQ(duration, v.duration);
    }
    EXPECT_EQ(ZV_FileReadOneVideoFrame(h.get(), buffer.data(), &time, &duration, &bkey), 0);
    // Audio still starts at its first frame after video has run to its end, so each kind keeps its
    // own place.
    for (const auto& a : audio) {
        EXPECT_EQ(ZV_FileReadOneAudioFrame(h.get(), buffer.data(), &time, &duration), a.length);
        EXPECT_EQ(time, a.time);
        EXPECT_EQ(duration, a.duration);
    }
    EXPECT_EQ(ZV_FileReadOneAudioFrame(h.get(), buffer.data(), &time, &duration), 0);
    EXPECT_EQ(ZV_FileReadOneVideoFrame(nullptr, buffer.data(), &time, &duration, &bkey), 0);
}

TEST(RandomAccess, ByNumberContinuesFromTheSoughtKeyFrame) {
    Handle h(Open(FixtureDir() / "h264.krd"));
    // One seek moves both kinds: video goes on at the key frame two seconds in, marked by a bkey
    // of 5, and audio at the same 2000 ms.
    ASSERT_EQ(ZV_FileSeekToSysTime(h.get(), ZV_FileStartTime(h.get()) + 2), 1);
    std::vector<uint8_t> buffer(kZvFrameBufferSize);
    int time = 0;
    int duration = 0;
    char bkey = 0;
    EXPECT_GT(ZV_FileReadOneVideoFrame(h.get(), buffer.data(), &time, &duration, &bkey), 0);
    EXPECT_EQ(time, 2000);
    EXPECT_EQ(bkey, 5);
    EXPECT_GT(ZV_FileReadOneAudioFrame(h.get(), buffer.data(), &time, &duration), 0);
    EXPECT_EQ(time, 2000);
}

TEST(RandomAccess, AttachHeadsWithAndWithoutFollowingSegments) {
    krdfix::Spec spec;
    krdfix::Segment a;
    a.records = {Video(0, 5, 50), Attach(0, 20), Video(100, 2, 50)};
    krdfix::Segment b;
    b.records = {Video(200, 5, 50), Attach(200, 30), Attach(210, 40), Video(300, 2, 50)};
    spec.segments = {a, b};
    Handle h(Open(WriteBytes("att.krd", krdfix::Build(spec).bytes)));
    uint64_t head = 0;
    EXPECT_EQ(ZV_FileReadOneAttachFrame(h.get(), &head, 0), 1);
    EXPECT_EQ(head, 20u);
    // With 0 as the last argument the reader stops at the end of the segment; with 1 it goes on
    // into the next one, where the first attach record is still unread.
    EXPECT_EQ(ZV_FileReadOneAttachFrame(h.get(), &head, 0), 0);
    EXPECT_EQ(ZV_FileReadOneAttachFrame(h.get(), &head, 1), 1);
    // The low half is the length and the high half the time in ms, here 30 and 200.
    EXPECT_EQ(head, 30u | (uint64_t{200} << 32));
    EXPECT_EQ(ZV_FileReadOneAttachFrame(h.get(), &head, 1), 1);
    EXPECT_EQ(head, 40u | (uint64_t{210} << 32));
    EXPECT_EQ(ZV_FileReadOneAttachFrame(h.get(), &head, 1), 0);
}

}  // namespace
