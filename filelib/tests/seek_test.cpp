// Seeking, judged by an oracle computed from the fixture manifests.
#include <gtest/gtest.h>

#include "filelib/src/custommp4.h"
#include "filelib/src/seek.h"
#include "filelib/tests/test_support.h"

namespace {

using namespace filelib_test;

// Reads up to `n` records with the inner reader.
std::vector<Got> ReadSome(Custommp4File* file, size_t n) {
    std::vector<Got> got;
    std::vector<uint8_t> buffer(kZvFrameBufferSize);
    for (size_t i = 0; i < n; ++i) {
        int time = 0;
        char bkey = 0;
        char kind = 0;
        uint64_t pts = 0;
        const int r = zv::krd::custommp4_read_one_media_frame2(file, buffer.data(), kZvFrameBufferSize, &time,
                                                               &bkey, &pts, &kind);
        // Both the end (0) and a failure (-1) stop the reading, so the caller sees them only as a
        // shorter list.
        if (r < 1) break;
        // The byte vector stays empty here; comparisons go by length and hash.
        got.push_back(Got{static_cast<krdfix::Kind>(kind),
                          time,
                          static_cast<uint8_t>(bkey),
                          pts,
                          r,
                          krdfix::Fnv1a(buffer.data(), static_cast<size_t>(r)),
                          {}});
    }
    return got;
}

// The manifest row of the key frame at or before `target`; the reader must continue from it.
long KeyAtOrBefore(const std::vector<krdfix::Row>& rows, uint32_t target) {
    // The scan doesn't stop at the first match, so the last matching row wins. In the gap
    // container, target 5079 gives the row at 80 and target 5080 the row at 5080. With no match
    // the result is -1, and since callers add it to `rows.begin()`, their targets must have a key
    // frame at or before them.
    long found = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == krdfix::kVideo && (rows[i].bkey == 3 || rows[i].bkey == 5) &&
            rows[i].time <= target) {
            found = static_cast<long>(i);
        }
    }
    return found;
}

// One context serves all targets of a file, so each seek must also undo the position that the
// previous reads left behind.
TEST(ContainerSeek, KeyFrameAtOrBeforeEveryTarget) {
    for (const char* name : {"h264.krd", "h264_old.krd", "hevc.krd"}) {
        SCOPED_TRACE(name);
        const auto rows = Manifest(name);
        Context file(zv::krd::custommp4_open((FixtureDir() / name).c_str(), 0, 0));
        ASSERT_NE(file, nullptr);
        // Every 20 ms: inside each GOP, on segment boundaries, inside the first GOP, at 0.
        for (uint32_t target = 0; target <= 3960; target += 20) {
            SCOPED_TRACE(target);
            const long key = KeyAtOrBefore(rows, target);
            ASSERT_EQ(zv::krd::custommp4_seek_to_time_stamp2(file.get(), target), 1);
            // Twelve records from the key frame on are enough to show that video, audio and attach
            // positions agree after the seek; near the end of the file the window shrinks to the
            // rows that are left.
            const std::vector<krdfix::Row> expected(rows.begin() + key,
                                                    rows.begin() + std::min<long>(key + 12, rows.size()));
            ExpectMatches(ReadSome(file.get(), expected.size()), expected);
            // Stops at the first bad target, as the remaining ones would mostly repeat the same
            // failure.
            if (testing::Test::HasFailure()) return;
        }
        EXPECT_EQ(zv::krd::custommp4_seek_to_time_stamp2(file.get(), 3961), 0);  // after the last record
    }
}

TEST(ContainerSeek, WallClockSeconds) {
    const auto rows = Manifest("h264.krd");
    Handle h(Open(FixtureDir() / "h264.krd"));
    const uint32_t start = ZV_FileStartTime(h.get());
    FrameReader r;
    for (uint32_t s : {start - 100, start, start + 1, start + 2, start + 3}) {
        EXPECT_EQ(ZV_FileSeekToSysTime(h.get(), s), 1);
        ASSERT_GT(r.Next(h.get()), 0);
        EXPECT_EQ(r.kind, 0);
        EXPECT_EQ(r.bkey, 5);
        // A second before the start lands on the first frame, at 0, and start + 2 lands on 2000.
        // The comparison keeps the unsigned subtraction from wrapping for start - 100.
        EXPECT_EQ(static_cast<uint32_t>(r.time), s > start ? (s - start) * 1000 : 0);
    }
    // After the end: 0, and the reader goes on from where it was.
    r.Next(h.get());
    // One more record has been read since the last seek, so a failed seek that rewound to an
    // earlier place would show as a smaller time below. Equal times are accepted because records
    // of different kinds may share one.
    const int before = r.time;
    EXPECT_EQ(ZV_FileSeekToSysTime(h.get(), start + 100000), 0);
    EXPECT_EQ(ZV_FileSeekToSystemTime(h.get(), 0xFFFFFFFF), 0);
    ASSERT_GT(r.Next(h.get()), 0);
    EXPECT_GE(r.time, before);
    EXPECT_EQ(ZV_FileSeekToSysTime(nullptr, start), -1);

    int16_t height = 0;
    int16_t width = 0;
    // The height comes before the width in the argument list.
    EXPECT_EQ(ZV_GetResolutionBySPS(h.get(), start + 2, 0, &height, &width), 1);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    EXPECT_EQ(ZV_GetResolutionBySPS(h.get(), start + 100000, 0, &height, &width), 0);
}

// Three segments with long gaps between them. Key frames stand at 0 and 80 in the first and at
// 5080 in the second, which starts with frames that are not key frames; the third has none. A
// search for a key frame must therefore be able to leave the segment that holds the target.
krdfix::Built GapContainer() {
    krdfix::Spec spec;
    krdfix::Segment a;
    a.records = {Video(0, 5, 50), Audio(0, 10),   Video(40, 1, 50), Video(80, 3, 50),
                 Audio(80, 10),   Attach(80, 10), Video(120, 2, 50)};
    krdfix::Segment b;
    b.records = {Audio(4990, 10),    Video(5000, 2, 50), Video(5040, 1, 50),
                 Video(5080, 5, 50), Audio(5080, 10),    Video(5120, 2, 50)};
    krdfix::Segment c;
    c.records = {Video(9000, 2, 50), Video(9040, 1, 50)};
    spec.segments = {a, b, c};
    return krdfix::Build(spec);
}

TEST(ContainerSeek, GapsAndSegmentsWithoutKeyFrames) {
    const krdfix::Built built = GapContainer();
    const auto path = WriteBytes("gap.krd", built.bytes);
    Context file(zv::krd::custommp4_open(path.c_str(), 0, 0));
    const struct {
        uint32_t target;
        uint32_t key_time;
    } cases[] = {{3000, 80}, {5000, 80}, {5079, 80}, {5080, 5080}, {9040, 5080}, {60, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        ASSERT_EQ(zv::krd::custommp4_seek_to_time_stamp2(file.get(), c.target), 1);
        const long key = KeyAtOrBefore(built.rows, c.target);
        // Checks the oracle itself against the time written by hand, so that a mistake in
        // KeyAtOrBefore can't hide one in the seek.
        ASSERT_EQ(built.rows[key].time, c.key_time);
        const std::vector<krdfix::Row> expected(built.rows.begin() + key, built.rows.end());
        // The container has 15 records, so asking for 100 reads to its end, across the segment
        // borders.
        ExpectMatches(ReadSome(file.get(), 100), expected);
    }
    // The first key frame at or after a target; audio from strictly later, attach from the segment's start.
    ASSERT_EQ(zv::krd::custommp4_seek_to_time_stamp(file.get(), 100), 1);
    std::vector<Got> got = ReadSome(file.get(), 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].time, 5080);
    EXPECT_EQ(got[1].kind, krdfix::kVideo);  // the audio at 5080 is not later than the key frame
    EXPECT_EQ(zv::krd::custommp4_seek_to_time_stamp(file.get(), 5081), 0);
}

TEST(ContainerSeek, NextAndPreviousSegment) {
    const auto path = WriteBytes("gap.krd", GapContainer().bytes);
    Handle h(Open(path));
    FrameReader r;
    // Skips audio and attach records; -1 means that the reader ended before another video frame
    // came.
    auto nextVideoTime = [&] {
        do {
            if (r.Next(h.get()) < 1) return -1;
        } while (r.kind != 0);
        return r.time;
    };
    EXPECT_EQ(ZV_FileSeekToNextSeg(h.get()), 1);
    // After a segment seek the first video handed out is the segment's second frame: 5040 and not
    // 5000, and likewise 9040 and 40 below.
    EXPECT_EQ(nextVideoTime(), 5040);
    EXPECT_EQ(ZV_FileSeekToNextSeg(h.get()), 1);
    EXPECT_EQ(nextVideoTime(), 9040);
    EXPECT_EQ(ZV_FileSeekToNextSeg(h.get()), 0);
    // The refused step before this one must leave the handle in the last segment, since going back
    // once from there has to reach the second.
    EXPECT_EQ(ZV_FileSeekToPrevSeg(h.get()), 1);
    EXPECT_EQ(nextVideoTime(), 5040);
    EXPECT_EQ(ZV_FileSeekToPrevSeg(h.get()), 1);
    EXPECT_EQ(nextVideoTime(), 40);
    EXPECT_EQ(ZV_FileSeekToPrevSeg(h.get()), 0);
}

TEST(ContainerSeek, RetargetingAcrossContainersInOneFile) {
    const auto containers = MultiContainers();
    ASSERT_EQ(containers.size(), 3u);

    Handle h(Open(FixtureDir() / "multi.bin", containers[0].first));
    // Moves the handle into the first container, so that the retargeting has a used position to
    // replace.
    ReadEverything(h.get(), 30);
    // Goes forward past a container and then back, so the result can't depend on the containers
    // being visited in file order.
    for (int k : {2, 1}) {
        EXPECT_EQ(ZV_SeekToOffsetPosition(h.get(), containers[k].first, 0), 1);
        EXPECT_EQ(ZV_FileStartTime(h.get()), containers[k].second);
        EXPECT_EQ(ZV_FileVideoFrameNum(h.get()), 100);
        ExpectMatches(ReadEverything(h.get()).records, Manifest("multi.bin." + std::to_string(k)));
    }
    // No container there: the handle keeps no context and is fit only for closing.
    EXPECT_EQ(ZV_SeekToOffsetPosition(h.get(), containers[1].first + 7, 0), -1);
    EXPECT_EQ(h->context, nullptr);
    EXPECT_EQ(ZV_FileVideoFrameNum(h.get()), 0);
    // Even an offset that worked before is refused now, because the failed attempt left no
    // context.
    EXPECT_EQ(ZV_SeekToOffsetPosition(h.get(), containers[1].first, 0), -1);
    EXPECT_EQ(ZV_SeekToOffsetPosition(nullptr, 0, 0), -1);
}

}  // namespace
