// Writing new containers, judged by the fixture maker's own parse of the file.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>

#include "filelib/src/custommp4.h"
#include "filelib/src/writer.h"
#include "filelib/tests/test_support.h"

namespace {

using namespace filelib_test;

FILEHANDLE* Create(const std::filesystem::path& path) {
    // The third argument, 1, opens for writing; Open in the test support passes 0. The caller owns
    // the handle and must close it before parsing the file.
    return ZV_OpenFile2(path.wstring().c_str(), 0, 1, nullptr, 0);
}

std::vector<uint8_t> Payload(size_t size, uint32_t seed) {
    std::vector<uint8_t> d(size);
    // The bytes count up from seed * 31 and wrap at 256, so byte 4 for seed 3 is 97. Different
    // seeds give different contents.
    for (size_t i = 0; i < size; ++i) d[i] = static_cast<uint8_t>(seed * 31 + i);
    if (size > 4) {
        d[0] = d[1] = d[2] = 0;
        d[3] = 1;
    }
    return d;
}

// Fills one kind's table completely and writes a single record more, which must open a second
// segment holding just that record.
TEST(ContainerWrite, RollOverAtEachTableCapacity) {
    struct Case {
        const char* name;
        krdfix::Kind kind;
        uint32_t capacity;
    };
    for (const Case& c : {Case{"video", krdfix::kVideo, 3000}, Case{"audio", krdfix::kAudio, 4000},
                          Case{"attach", krdfix::kAttach, 150}}) {
        SCOPED_TRACE(c.name);
        const auto path = TempDir() / (std::string(c.name) + ".krd");
        Handle h(Create(path));
        ASSERT_NE(h, nullptr);
        ZV_FileSetAttach(h.get());
        ZV_FileSetStartTime(h.get(), 1700000000);
        const std::vector<uint8_t> data = Payload(60, 1);
        for (uint32_t i = 0; i < c.capacity + 1; ++i) {
            const uint32_t t = i * 10;
            // Only the kind under test is written, so the other two tables stay empty and can't
            // cause the rollover.
            const int n = c.kind == krdfix::kVideo ? ZV_FileWriteVideoFrame(h.get(), data.data(), 60, t, 2, t)
                          : c.kind == krdfix::kAudio ? ZV_FileWriteAudioFrame(h.get(), data.data(), 60, t)
                                                     : ZV_FileWriteAttachFrame(h.get(), data.data(), 60, t);
            ASSERT_EQ(n, 60);
        }
        h.reset();
        const krdfix::Parsed p = ParseWritten(path);
        ASSERT_EQ(p.segment_count, 2u);
        // The counts are indexed by `c.kind`, so their order must follow the values of
        // krdfix::Kind.
        const uint32_t first[] = {p.segments[0].video_frames, p.segments[0].audio_frames,
                                  p.segments[0].attach_frames};
        const uint32_t second[] = {p.segments[1].video_frames, p.segments[1].audio_frames,
                                   p.segments[1].attach_frames};
        EXPECT_EQ(first[c.kind], c.capacity);
        EXPECT_EQ(second[c.kind], 1u);
        // The next segment begins right after the last frame of the full one.
        const krdfix::Row& last = p.rows[c.capacity - 1];
        // Attach data is kept in the segment's tables and not behind the frames, so the position
        // rule holds for video and audio only.
        if (c.kind != krdfix::kAttach) {
            EXPECT_EQ(p.segments[1].start, last.offset + last.length);
        }
        // The last record's time is capacity * 10 ms, cut to whole seconds: 30 for video, 40 for
        // audio, and 1 for attach, where 1500 ms loses its half second.
        EXPECT_EQ(p.end_time, 1700000000u + c.capacity * 10 / 1000);
    }
}

TEST(ContainerWrite, HeadersAfterTheCutSequence) {
    const auto path = TempDir() / "cut.krd";
    Handle h(Create(path));
    ZV_FileSetVideo(h.get(), 1920, 1080, 30.0f, 1);
    ZV_FileSetAudio(h.get(), 1, 16, 8000, 13, 320, 2);
    ZV_FileSetAttach(h.get());
    EXPECT_EQ(ZV_FileSetStartTime(h.get(), 1600000000), 1);
    // Before the first frame the end time equals the start time.
    EXPECT_EQ(ZV_GetKRDWriteEndTime(h.get()), 1600000000u);
    const std::vector<uint8_t> frame = Payload(500, 3);
    ZV_FileWriteVideoFrame(h.get(), frame.data(), 500, 0, 5, 77);
    // 61999 ms counts as 61 whole seconds, which gives the end time 1600000061 expected below.
    ZV_FileWriteVideoFrame(h.get(), frame.data(), 500, 61999, 2, 78);
    // Getters answer read handles only; writers refuse nothing of a write handle's kind.
    EXPECT_EQ(ZV_FileChnIndex(h.get()), -1);
    EXPECT_EQ(ZV_FileVideoWidth(h.get()), 0);
    EXPECT_EQ(ZV_FileTotalSize(h.get()), 0u);
    h.reset();

    const krdfix::Parsed p = ParseWritten(path);
    EXPECT_TRUE(p.v21);
    EXPECT_EQ(p.describe, "This is h.265 file ver 2.1");
    EXPECT_TRUE(p.has_attach);
    EXPECT_EQ(p.compress, "H265");
    EXPECT_EQ(p.compressor, "GRAW");
    EXPECT_EQ(p.width, 1920);
    EXPECT_EQ(p.start_time, 1600000000u);
    EXPECT_EQ(p.end_time, 1600000061u);
    EXPECT_EQ(p.file_size, std::filesystem::file_size(path));

    Handle r(Open(path));
    // The same four characters as in the parse above, read as a little-endian number: the lowest
    // byte 0x48 is H, then come 2, 6 and 5.
    EXPECT_EQ(ZV_FileVideoCompress(r.get()), 0x35363248u);
    EXPECT_EQ(ZV_FileEndTime(r.get()), 1600000061u);
}

TEST(ContainerWrite, ClosingEmptyAndJustRolledOverContainers) {
    const auto empty = TempDir() / "empty.krd";
    Handle h(Create(empty));
    ZV_FileSetStartTime(h.get(), 1700000000);
    h.reset();
    krdfix::Parsed p = ParseWritten(empty);
    EXPECT_EQ(p.segment_count, 0u);
    EXPECT_EQ(p.end_time, 1700000000u);  // never the creation second read as milliseconds

    const auto rolled = TempDir() / "rolled.krd";
    h.reset(Create(rolled));
    ZV_FileSetStartTime(h.get(), 1700000000);
    const std::vector<uint8_t> d = Payload(20, 2);
    // Exactly as many frames as the table holds, with a key frame at every 25th. The container is
    // closed at the moment of rolling over, and must neither gain an empty second segment nor lose
    // its end time, which is 119 s after the start (2999 * 40 = 119960 ms).
    for (uint32_t i = 0; i < 3000; ++i)
        ZV_FileWriteVideoFrame(h.get(), d.data(), 20, i * 40, i % 25 ? 2 : 5, i);
    h.reset();
    p = ParseWritten(rolled);
    EXPECT_EQ(p.segment_count, 1u);
    EXPECT_EQ(p.end_time, 1700000000u + 2999 * 40 / 1000);

    // 150 attach records after a video frame end the container: all of them read back.
    const auto attach = TempDir() / "attach150.krd";
    h.reset(Create(attach));
    ZV_FileSetAttach(h.get());
    ZV_FileWriteVideoFrame(h.get(), d.data(), 20, 0, 5, 0);
    for (uint32_t i = 0; i < 150; ++i) ZV_FileWriteAttachFrame(h.get(), d.data(), 20, 0);
    h.reset();
    p = ParseWritten(attach);
    EXPECT_EQ(p.segment_count, 1u);
    Handle r(Open(attach));
    // One video frame and 150 attach records make 151: a full attach table must be read to its
    // last entry.
    EXPECT_EQ(ReadEverything(r.get()).records.size(), 151u);
}

TEST(ContainerWrite, SegmentsThatBeginWithAttachRecords) {
    const auto path = TempDir() / "attach_first.krd";
    Handle h(Create(path));
    ZV_FileSetAttach(h.get());
    ZV_FileSetStartTime(h.get(), 1700000000);
    const std::vector<uint8_t> a = Payload(300, 4);
    // The first segment fills with attach records alone, the second begins with them too.
    for (uint32_t i = 0; i < 160; ++i)
        EXPECT_EQ(ZV_FileWriteAttachFrame(h.get(), a.data(), 300, 100 + i), 300);
    const std::vector<uint8_t> v = Payload(40, 5);
    ZV_FileWriteVideoFrame(h.get(), v.data(), 40, 400, 5, 1);
    ZV_FileWriteAudioFrame(h.get(), v.data(), 40, 400);
    h.reset();
    const krdfix::Parsed p =
        ParseWritten(path);  // seg_start_ms, data inside the data area, zeroed entry tails
    ASSERT_EQ(p.segment_count, 2u);
    EXPECT_EQ(p.segments[0].seg_start_ms, 100u);
    // The second segment's attach records begin at 250, yet its start is the time of its first
    // video frame. The first segment has no frames, so there the first attach record counts.
    EXPECT_EQ(p.segments[1].seg_start_ms, 400u);
    for (const krdfix::Row& r : p.rows) {
        if (r.kind == krdfix::kAttach) {
            EXPECT_EQ(r.length, 248u);
        }
    }
}

TEST(ContainerWrite, RefusesWhatTheReaderWouldRefuse) {
    const auto path = TempDir() / "big.krd";
    Handle h(Create(path));
    // One byte more than the largest frame a reader's buffer can take; the limit itself must still
    // be accepted.
    std::vector<uint8_t> big(kZvFrameBufferSize + 1, 0);
    EXPECT_EQ(ZV_FileWriteVideoFrame(h.get(), big.data(), kZvFrameBufferSize + 1, 0, 5, 0), -1);
    EXPECT_EQ(ZV_FileWriteAudioFrame(h.get(), big.data(), kZvFrameBufferSize + 1, 0), -1);
    EXPECT_EQ(ZV_FileWriteVideoFrame(h.get(), big.data(), kZvFrameBufferSize, 0, 5, 0),
              static_cast<int>(kZvFrameBufferSize));
    h.reset();

    // A container placed near the position limit (update mode) refuses data that would end past it.
    Custommp4File* file = zv::krd::custommp4_open(path.c_str(), 2, 0x0FFE0000);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(zv::krd::custommp4_write_video_frame(file, big.data(), 100, 0, 5, 0), -1);
    EXPECT_EQ(zv::krd::custommp4_write_attach_frame(file, big.data(), 100, 0), -1);
    zv::krd::custommp4_destroy(file);

    // A null handle and a read handle both give 0, which sets them apart from the -1 for refused
    // data.
    EXPECT_EQ(ZV_FileWriteVideoFrame(nullptr, big.data(), 10, 0, 5, 0), 0);
    Handle r(Open(FixtureDir() / "h264.krd"));
    EXPECT_EQ(ZV_FileWriteVideoFrame(r.get(), big.data(), 10, 0, 5, 0), 0);
    EXPECT_FALSE(std::filesystem::exists("D:\\DIAG_AUD.txt"));
}

TEST(ContainerWrite, ShortWritesAreFailures) {
    // A file size limit makes the disk refuse data past 300,000 bytes.
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit limited = saved;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
    // again at the end.
    limited.rlim_cur = 300000;
    // By default this signal ends the process when a write crosses the limit; ignored, it lets the
    // write fail with an error that the library can report.
    std::signal(SIGXFSZ, SIG_IGN);
    const auto path = TempDir() / "full.krd";
    Handle h(Create(path));
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::vector<uint8_t> frame = Payload(30000, 6);
    int result = 0;
    uint32_t i = 0;
    // Twenty frames would need 600,000 bytes, twice the limit, so the loop must end by a failure.
    // `i` is raised once more after the failing call.
    for (; i < 20 && result >= 0; ++i)
        result = ZV_FileWriteVideoFrame(h.get(), frame.data(), 30000, i * 40, 5, i);
    EXPECT_EQ(result, -1);
    EXPECT_LT(i, 20u);
    // The handle is closed while the limit still holds, so closing has to cope with a full disk as
    // well. The limit applies to the whole process and must be restored for the tests that follow.
    h.reset();
    setrlimit(RLIMIT_FSIZE, &saved);
}

TEST(ContainerWrite, AudioCodecNames) {
    const struct {
        int codec;
        // Codec 13 and the unlisted 99 get the same name as 0.
        const char* name;
    } cases[] = {{0, "GRAW"}, {3, "G726"}, {11, "711A"}, {12, "711U"}, {13, "GRAW"}, {99, "GRAW"}};
    for (const auto& c : cases) {
        const auto path = TempDir() / "a.krd";
        Handle h(Create(path));
        ZV_FileSetAudio(h.get(), 1, 16, 8000, c.codec, 320, 2);
        h.reset();
        // Uses the plain parse, so only the name is judged here; ParseWritten would also turn each
        // broken rule into a failure.
        EXPECT_EQ(krdfix::Parse(ReadBytes(path)).compressor, c.name) << c.codec;
    }
    const auto path = TempDir() / "n.krd";
    Handle h(Create(path));
    ZV_FileSetAudio(h.get(), 1, 16, 8000, -1, 320, 2);
    h.reset();
    // A negative codec leaves four zero bytes. The expected string needs an explicit length,
    // because a literal of zeros would convert to an empty string.
    EXPECT_EQ(krdfix::Parse(ReadBytes(path)).compressor, std::string(4, '\0'));
}

}  // namespace
