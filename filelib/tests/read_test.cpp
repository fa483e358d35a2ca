// Reading containers in time order, judged against the fixture maker's manifests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "filelib/tests/test_support.h"

namespace {

using namespace filelib_test;

// Each stream is checked from two sides: record by record through a handle against its manifest,
// and then through ZV_Custommp4Open to see how many segments it was cut into.
TEST(ContainerRead, RealStreamsMatchTheirManifests) {
    struct Case {
        const char* file;
        uint32_t compress;
        size_t segments;
        uint32_t second_start_ms;
    };
    // The codes are four characters with the first in the lowest byte: 0x34363248 is H264 and
    // 0x35363248 is H265.
    const Case cases[] = {{"h264.krd", 0x34363248, 3, 1600},
                          {"h264_old.krd", 0x34363248, 4, 1200},
                          {"hevc.krd", 0x35363248, 2, 2400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Handle h(Open(FixtureDir() / c.file));
        ASSERT_NE(h, nullptr);
        const auto rows = Manifest(c.file);
        ReadAll all = ReadEverything(h.get());
        EXPECT_EQ(all.last, 0);
        ExpectMatches(all.records, rows);
        EXPECT_EQ(ZV_FileVideoWidth(h.get()), 320);
        EXPECT_EQ(ZV_FileVideoHeight(h.get()), 240);
        EXPECT_EQ(ZV_FileVideoCompress(h.get()), c.compress);
        EXPECT_EQ(ZV_FileVideoFrameNum(h.get()), 100);
        EXPECT_EQ(ZV_FileAudioFrameNum(h.get()), 100);
        EXPECT_EQ(ZV_FileHasAudio(h.get()), 1);
        EXPECT_EQ(ZV_FileAudioSampleSize(h.get()), 320u);
        EXPECT_EQ(ZV_FileAudioCompressor(h.get()), 0x55313137u);  // "711U"
        // 100 frames 40 ms apart span 99 gaps, 3960 ms. The end time below counts whole seconds,
        // so it lies 3 and not 4 after the start.
        EXPECT_EQ(ZV_FileTotalTime(h.get()), 99 * 40);
        EXPECT_EQ(ZV_FileEndTime(h.get()), ZV_FileStartTime(h.get()) + 3);
        EXPECT_FLOAT_EQ(ZV_FileVideoFrameRate(h.get()), 25.0f);
        EXPECT_EQ(ZV_FileTotalSize(h.get()), std::filesystem::file_size(FixtureDir() / c.file));

        // ZV_Custommp4Open hands back a bare context, which no Handle owns here, so the test
        // closes it itself.
        Custommp4File* context = nullptr;
        EXPECT_EQ(ZV_Custommp4Open(&context, (FixtureDir() / c.file).c_str(), 0, 0), 0);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->mvot.segment_count, c.segments);
        // The analysis page reads each 512-byte slot's start and end times at bytes 4 and 8.
        uint32_t start = 0;
        uint32_t end = 0;
        // The first 512 skips the slot of segment 0, so these are the times of the second segment.
        std::memcpy(&start, context->segment_table + 512 + 4, 4);
        std::memcpy(&end, context->segment_table + 512 + 8, 4);
        EXPECT_EQ(start, c.second_start_ms);
        EXPECT_GT(end, start);
        EXPECT_EQ(ZV_Custommp4Close(context), 0);
    }
}

// Video payloads put end to end in reading order must give the elementary stream byte for byte, so
// the container neither adds to a frame nor drops or reorders one.
TEST(ContainerRead, VideoFramesJoinedEqualTheElementaryStream) {
    for (const auto& [krd, es] : {std::pair{"h264.krd", "h264.h264"}, std::pair{"hevc.krd", "hevc.hevc"}}) {
        SCOPED_TRACE(krd);
        Handle h(Open(FixtureDir() / krd));
        ASSERT_NE(h, nullptr);
        std::vector<uint8_t> joined;
        for (const Got& g : ReadEverything(h.get()).records) {
            if (g.kind == krdfix::kVideo) joined.insert(joined.end(), g.bytes.begin(), g.bytes.end());
        }
        EXPECT_TRUE(joined == ReadBytes(FixtureDir() / es));
        if (std::string(krd) == "h264.krd") {
            const auto out = WriteBytes("joined.h264", joined);
            const std::string md5a = (TempDir() / "a.framemd5").string();
            // framemd5 writes one hash for each decoded frame, so equal lists mean equal pictures.
            // The two runs are joined by &&, so a status of 0 says that both succeeded; ffmpeg
            // must be on the path.
            const std::string cmd = "ffmpeg -v error -y -i " + out.string() + " -f framemd5 " + md5a +
                                    " && ffmpeg -v error -y -i " + (FixtureDir() / es).string() +
                                    " -f framemd5 " + md5a + ".ref";
            ASSERT_EQ(std::system(cmd.c_str()), 0);
            EXPECT_EQ(ReadBytes(md5a), ReadBytes(md5a + ".ref"));
        }
    }
}

TEST(ContainerRead, ContainersBackToBackAreReadAtTheirOffsets) {
    const auto containers = MultiContainers();
    for (size_t k = 0; k < containers.size(); ++k) {
        SCOPED_TRACE(k);
        // An entry gives the byte offset at which a container begins and its start time; the
        // channel number expected below is the container's place in the row.
        const auto [offset, start] = containers[k];
        Handle h(Open(FixtureDir() / "multi.bin", offset));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(ZV_FileStartTime(h.get()), start);
        EXPECT_EQ(ZV_FileChnIndex(h.get()), static_cast<int>(k));
        ExpectMatches(ReadEverything(h.get()).records, Manifest("multi.bin." + std::to_string(k)));
    }
    EXPECT_EQ(containers.size(), 3u);
    // 1000 is not the start of a container, and the open fails instead of searching for the next
    // one.
    EXPECT_EQ(Open(FixtureDir() / "multi.bin", 1000), nullptr);
}

// Two equal segments of three video, three audio and two attach records, the second 1000 ms later,
// so times run 0 to 80 and 1000 to 1080. At time 0 attach and audio are listed before video, the
// reverse of the order in which they are read.
krdfix::Spec Mixed() {
    krdfix::Spec spec;
    krdfix::Segment seg;
    seg.records = {Attach(0, 40),  Audio(0, 30),  Video(0, 5, 200), Video(40, 2, 180),
                   Attach(40, 50), Audio(40, 30), Audio(80, 30),    Video(80, 2, 170)};
    spec.segments = {seg, seg};
    for (auto& r : spec.segments[1].records) r.time += 1000;
    return spec;
}

// By these cases the text has to end in ver 2.1 with a terminator behind it: a different wording
// before it does no harm, while one more letter after it gives the older layout. Each container is
// built in the layout its row expects, so a wrong choice shows up as records that do not match.
TEST(ContainerRead, DescribeTextChoosesTheLayout) {
    struct Case {
        const char* describe;
        bool v21;
    };
    const Case cases[] = {
        {"This is h.264 file ver 2.1", true},        {"This is h.265 file ver 2.1", true},
        {"This is h.264 file ver 2.0", false},       {"This is h.264 file", false},
        {"This is h.264 file ver 2.1x", false},      {"This is an h.264 file..ver 2.1", true},
        {"This is h.264 file ver 2.1 ABCDE", false},  // 32 bytes, no terminator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.describe);
        krdfix::Spec spec = Mixed();
        spec.v21 = c.v21;
        // The last text is 26 + 6 = 32 bytes and leaves no room for a terminator; it is the one
        // case built with has_attach off.
        spec.has_attach = std::strlen(c.describe) < 32;
        spec.SetDescribe(c.describe);
        const krdfix::Built built = krdfix::Build(spec);
        Handle h(Open(WriteBytes("c.krd", built.bytes)));
        ASSERT_NE(h, nullptr);
        ExpectMatches(ReadEverything(h.get()).records, built.rows);
    }
}

TEST(ContainerRead, EqualTimesComeOutVideoThenAudioThenAttach) {
    const krdfix::Built built = krdfix::Build(Mixed());
    Handle h(Open(WriteBytes("c.krd", built.bytes)));
    const ReadAll all = ReadEverything(h.get());
    ExpectMatches(all.records, built.rows);
    ASSERT_GE(all.records.size(), 3u);
    EXPECT_EQ(all.records[0].kind, krdfix::kVideo);
    EXPECT_EQ(all.records[1].kind, krdfix::kAudio);
    EXPECT_EQ(all.records[2].kind, krdfix::kAttach);
}

TEST(ContainerRead, EmptyContainersAndEmptySegments) {
    krdfix::Spec none;
    Handle empty(Open(WriteBytes("none.krd", krdfix::Build(none).bytes)));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(ReadEverything(empty.get()).last, 0);
    // The end is a lasting state: a second pass gives 0 again rather than an error.
    EXPECT_EQ(ReadEverything(empty.get()).last, 0);
    EXPECT_EQ(ZV_FileTotalTime(empty.get()), 0);
    EXPECT_EQ(ZV_FileHasAudio(empty.get()), 0);

    // An empty segment in the middle is passed over in the same call.
    krdfix::Spec gap = Mixed();
    // Both inserts go to index 1, so the order is full, empty, empty, full, and the reader has to
    // step over two empty segments in a row.
    gap.segments.insert(gap.segments.begin() + 1, krdfix::Segment{});
    gap.segments.insert(gap.segments.begin() + 1, krdfix::Segment{});
    const krdfix::Built built = krdfix::Build(gap);
    Handle h(Open(WriteBytes("gap.krd", built.bytes)));
    ASSERT_NE(h, nullptr);
    const ReadAll all = ReadEverything(h.get());
    ExpectMatches(all.records, built.rows);
    EXPECT_EQ(all.last, 0);
}

TEST(ContainerRead, FrameSizeLimitOfTheBuffer) {
    krdfix::Spec spec;
    krdfix::Segment seg;
    // The first frame fills the buffer exactly and is returned whole; one byte more is refused
    // with -1. The small frame at 80 ms shows that the refused one is not skipped: a reader that
    // went past it would return 100.
    seg.records = {Video(0, 5, kZvFrameBufferSize), Video(40, 2, kZvFrameBufferSize + 1), Video(80, 2, 100)};
    spec.segments = {seg};
    const krdfix::Built built = krdfix::Build(spec);
    Handle h(Open(WriteBytes("big.krd", built.bytes)));
    FrameReader r;
    EXPECT_EQ(r.Next(h.get()), static_cast<int>(kZvFrameBufferSize));
    for (int i = 0; i < 2; ++i) {  // the reader stays on the frame it refused
        EXPECT_EQ(r.Next(h.get()), -1);
    }
}

// How much of an attach payload survives depends on the layout: at most 248 bytes in ver 2.1 and
// 120 in the older one. So 249 comes out as 248 in the first, and 121, 248 and 249 all come out as
// 120 in the second. The length reported is the cut one.
TEST(ContainerRead, AttachPayloadsAreCutToTheirEntry) {
    for (bool v21 : {true, false}) {
        SCOPED_TRACE(v21 ? "ver 2.1" : "older");
        krdfix::Spec spec;
        spec.v21 = v21;
        if (!v21) spec.SetDescribe("This is h.264 file");
        krdfix::Segment seg;
        seg.records = {Video(0, 5, 100),   Attach(0, 120, 1),  Attach(10, 121, 2),
                       Attach(20, 248, 3), Attach(30, 249, 4), Video(40, 2, 100)};
        spec.segments = {seg};
        const krdfix::Built built = krdfix::Build(spec);
        Handle h(Open(WriteBytes("attach.krd", built.bytes)));
        const ReadAll all = ReadEverything(h.get());
        ExpectMatches(all.records, built.rows);
        std::vector<int> lengths;
        for (const Got& g : all.records) {
            if (g.kind == krdfix::kAttach) lengths.push_back(g.length);
        }
        EXPECT_EQ(lengths,
                  v21 ? std::vector<int>({120, 121, 248, 248}) : std::vector<int>({120, 120, 120, 120}));
    }
}

TEST(ContainerRead, AttachRecordsAfterTheLastVideoFrameAreDropped) {
    krdfix::Spec spec;
    krdfix::Segment withVideo;
    // The last video frame is at 40 ms. The attach record at 41 is past it and is dropped, and so
    // is the one at 20 that follows it in the list, though its own time is early enough.
    withVideo.records = {Video(0, 5, 100), Attach(0, 20), Video(40, 2, 100), Attach(41, 20), Attach(20, 20)};
    krdfix::Segment audioOnly;
    // With no video frame in the segment there is no limit to measure against, so both attach
    // records stay, even seconds after the audio.
    audioOnly.records = {Audio(1000, 30), Attach(5000, 20), Attach(6000, 20)};
    spec.segments = {withVideo, audioOnly};
    const krdfix::Built built = krdfix::Build(spec);
    Handle h(Open(WriteBytes("late.krd", built.bytes)));
    const ReadAll all = ReadEverything(h.get());
    ExpectMatches(all.records, built.rows);
    int attach = 0;
    for (const Got& g : all.records) attach += g.kind == krdfix::kAttach;
    EXPECT_EQ(attach, 3);  // one of the first segment (the later ones dropped), both of the second
}

TEST(ContainerRead, GettersAndTheirHandleRules) {
    krdfix::Spec spec = Mixed();
    spec.nchn = 7;
    spec.tz_byte = 0x42;
    const auto path = WriteBytes("g.krd", krdfix::Build(spec).bytes);
    Handle h(Open(path));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ZV_FileChnIndex(h.get()), 7);
    EXPECT_EQ(ZV_FileChnIndex(nullptr), -1);
    EXPECT_EQ(ZV_FileVideoWidth(nullptr), 0);
    EXPECT_EQ(ZV_FileStartTime(nullptr), 0u);
    EXPECT_EQ(ZV_FileTotalSize(nullptr), 0u);
    EXPECT_EQ(ZV_OpenFile2(path.wstring().c_str(), 0, 2, nullptr, 0), nullptr);
    // pts and duration are optional outputs; the others are required.
    FrameReader r;
    EXPECT_GT(
        ZV_FileReadOneMediaFrame2(h.get(), r.buffer.data(), &r.time, nullptr, nullptr, &r.bkey, &r.kind), 0);
    EXPECT_EQ(
        ZV_FileReadOneMediaFrame2(h.get(), r.buffer.data(), nullptr, &r.pts, &r.duration, &r.bkey, &r.kind),
        0);
    ZV_CloseFile(nullptr);

    uint8_t object[512];
    int length = 0;
    EXPECT_FALSE(ZV_GetCustommp4FileProperty(h.get(), 5, object, &length));
    ASSERT_TRUE(ZV_GetCustommp4FileProperty(h.get(), 1, object, &length));
    EXPECT_EQ(length, 512);
    // Byte 66 holds the channel number set as nchn, and the describe text starts at byte 20; 26 is
    // its length without the terminator.
    EXPECT_EQ(object[66], 7);
    EXPECT_EQ(std::memcmp(object + 20, "This is h.264 file ver 2.1", 26), 0);

    // The top bit is the sign, the next four bits are hours and the low three are quarter hours.
    // 0x42 is 8 hours and 2 quarters, 8 * 3600 + 2 * 900 = 30600; 0xC2 is the same with the sign
    // set, and 0xFF gives 15 hours and 7 quarters below zero.
    const struct {
        uint8_t tz;
        int seconds;
    } zones[] = {{0x42, 30600}, {0xC2, -30600}, {0x00, 0}, {0xFF, -(15 * 3600 + 7 * 900)}};
    for (const auto& z : zones) {
        spec.tz_byte = z.tz;
        Handle zoned(Open(WriteBytes("z.krd", krdfix::Build(spec).bytes)));
        EXPECT_EQ(ZV_GpsTimezoneOffset(zoned.get()), z.seconds) << int(z.tz);
    }
    EXPECT_EQ(ZV_GpsTimezoneOffset(nullptr), 0);
}

// Every export answers only the handles it serves: a null handle, a handle left without context by
// a failed re-target, and a handle of the other mode get the failure value of its row.
TEST(ContainerRead, EachExportRefusesTheHandlesItDoesNotServe) {
    const auto path = WriteBytes("rules.krd", krdfix::Build(Mixed()).bytes);
    Handle read(Open(path));
    Handle emptied(Open(path));
    // No container starts at byte 7. The failed move drops the old context but leaves the handle
    // itself alive, which is the middle state that the rows need.
    ASSERT_EQ(ZV_SeekToOffsetPosition(emptied.get(), 7, 0), -1);
    ASSERT_EQ(emptied->context, nullptr);
    Handle write(ZV_OpenFile2((TempDir() / "w.krd").wstring().c_str(), 0, 1, nullptr, 0));
    ASSERT_NE(write, nullptr);

    FrameReader r;
    int duration = 0;
    uint64_t head = 0;
    int16_t height = 0;
    int16_t width = 0;
    uint8_t object[512];
    int length = 0;
    const uint8_t frame[8] = {0, 0, 0, 1, 0x65, 1, 2, 3};
    enum : int64_t { kSkip = INT64_MIN };  // the row says nothing for that handle
    // Wraps one export so that its result, whatever its own type, comes back as int64_t and can be
    // compared in one loop. The lambdas write their outputs to the locals above, whose contents
    // are not looked at.
    struct Row {
        const char* name;
        std::function<int64_t(FILEHANDLE*)> call;
        int64_t none;   // null handle and handle without context
        int64_t other;  // handle of the other mode
        bool writes = false;
    };
    // Of the rows that give both values, only ZV_ReadNeededBuffer has different ones: -1 without a
    // context and 0 for a write handle. That is why a row keeps the two apart.
    const Row rows[] = {
        {"ZV_FileStartTime", [](FILEHANDLE* h) { return ZV_FileStartTime(h); }, 0, 0},
        {"ZV_FileEndTime", [](FILEHANDLE* h) { return ZV_FileEndTime(h); }, 0, 0},
        {"ZV_FileTotalTime", [](FILEHANDLE* h) { return ZV_FileTotalTime(h); }, 0, 0},
        {"ZV_FileTotalSize", [](FILEHANDLE* h) { return ZV_FileTotalSize(h); }, 0, 0},
        {"ZV_FileChnIndex", [](FILEHANDLE* h) { return ZV_FileChnIndex(h); }, -1, -1},
        {"ZV_FileHasAudio", [](FILEHANDLE* h) { return ZV_FileHasAudio(h); }, 0, 0},
        {"ZV_FileAudioFrameNum", [](FILEHANDLE* h) { return ZV_FileAudioFrameNum(h); }, 0, 0},
        {"ZV_FileVideoFrameNum", [](FILEHANDLE* h) { return ZV_FileVideoFrameNum(h); }, 0, 0},
        {"ZV_FileVideoWidth", [](FILEHANDLE* h) { return ZV_FileVideoWidth(h); }, 0, 0},
        {"ZV_FileVideoHeight", [](FILEHANDLE* h) { return ZV_FileVideoHeight(h); }, 0, 0},
        {"ZV_FileVideoFrameRate", [](FILEHANDLE* h) { return int64_t(ZV_FileVideoFrameRate(h)); }, 0, 0},
        {"ZV_FileVideoCompress", [](FILEHANDLE* h) { return ZV_FileVideoCompress(h); }, 0, 0},
        {"ZV_FileAudioBits", [](FILEHANDLE* h) { return ZV_FileAudioBits(h); }, 0, 0},
        {"ZV_FileAudioSampleRate", [](FILEHANDLE* h) { return ZV_FileAudioSampleRate(h); }, 0, 0},
        {"ZV_FileAudioCompressor", [](FILEHANDLE* h) { return ZV_FileAudioCompressor(h); }, 0, 0},
        {"ZV_FileAudioSampleSize", [](FILEHANDLE* h) { return ZV_FileAudioSampleSize(h); }, 0, 0},
        {"ZV_FileReadOneMediaFrame2", [&](FILEHANDLE* h) { return r.Next(h); }, 0, 0},
        {"ZV_FileReadOneMediaFrame",
         [&](FILEHANDLE* h) {
             return ZV_FileReadOneMediaFrame(h, r.buffer.data(), &r.time, &r.bkey, &r.kind);
         },
         0, 0},
        {"ZV_FileReadOneVideoFrame",
         [&](FILEHANDLE* h) {
             return ZV_FileReadOneVideoFrame(h, r.buffer.data(), &r.time, &duration, &r.bkey);
         },
         0, 0},
        {"ZV_FileReadOneAudioFrame",
         [&](FILEHANDLE* h) { return ZV_FileReadOneAudioFrame(h, r.buffer.data(), &r.time, &duration); }, 0,
         0},
        {"ZV_FileReadOneAttachFrame", [&](FILEHANDLE* h) { return ZV_FileReadOneAttachFrame(h, &head, 1); },
         0, 0},
        {"ZV_FileSeekToSystemTime", [](FILEHANDLE* h) { return ZV_FileSeekToSystemTime(h, 1700000000); }, -1,
         -1},
        {"ZV_GetFileOffset", [](FILEHANDLE* h) { return ZV_GetFileOffset(h); }, 0, 0},
        {"ZV_SetFileOffset", [](FILEHANDLE* h) { return ZV_SetFileOffset(h, 0); }, 0, 0},
        {"ZV_ReadNeededBuffer", [&](FILEHANDLE* h) { return ZV_ReadNeededBuffer(h, r.buffer.data(), 16); },
         -1, 0},
        {"ZV_FileSetPosition", [](FILEHANDLE* h) { return ZV_FileSetPosition(h, 2048); }, -1, kSkip},
        {"ZV_FileSetStartTime", [](FILEHANDLE* h) { return ZV_FileSetStartTime(h, 1700000000); }, -1, kSkip},
        {"ZV_FileWriteVideoFrame",
         [&](FILEHANDLE* h) { return ZV_FileWriteVideoFrame(h, frame, sizeof frame, 0, 5, 0); }, 0, 0, true},
        {"ZV_FileWriteAudioFrame", [&](FILEHANDLE* h) { return ZV_FileWriteAudioFrame(h, frame, 4, 0); }, 0,
         0, true},
        {"ZV_FileWriteAttachFrame", [&](FILEHANDLE* h) { return ZV_FileWriteAttachFrame(h, frame, 4, 0); }, 0,
         0, true},
        {"ZV_GetKRDWriteEndTime", [](FILEHANDLE* h) { return ZV_GetKRDWriteEndTime(h); }, 0, kSkip},
        {"ZV_GetCustommp4FileProperty",
         [&](FILEHANDLE* h) { return ZV_GetCustommp4FileProperty(h, 1, object, &length) ? 1 : 0; }, 0, kSkip},
        {"ZV_GetResolutionBySPS",
         [&](FILEHANDLE* h) { return ZV_GetResolutionBySPS(h, 1700000000, 0, &height, &width); }, 0, 0},
        {"ZV_GpsTimezoneOffset", [](FILEHANDLE* h) { return ZV_GpsTimezoneOffset(h); }, 0, kSkip},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.call(nullptr), row.none) << "null handle";
        EXPECT_EQ(row.call(emptied.get()), row.none) << "handle without context";
        if (row.other != kSkip) {
            // The rows marked as writes are served by the write handle, so for them the other mode
            // is the read handle.
            EXPECT_EQ(row.call(row.writes ? read.get() : write.get()), row.other)
                << "handle of the other mode";
        }
    }

    // The setters leave a read handle's container as it was; the write handle took no frame.
    ZV_FileSetVideo(read.get(), 1920, 1080, 30.0f, 1);
    ZV_FileSetAudio(read.get(), 2, 16, 16000, 3, 640, 1);
    ZV_FileSetChnIndex(read.get());
    // The cast gives the list one element type, which a bare nullptr would not allow. Nothing is
    // compared in the loop: the calls must simply return on a handle without context.
    for (FILEHANDLE* h : {static_cast<FILEHANDLE*>(nullptr), emptied.get()}) {
        ZV_FileSetVideo(h, 1920, 1080, 30.0f, 1);
        ZV_FileSetAudio(h, 2, 16, 16000, 3, 640, 1);
        ZV_FileSetAttach(h);
        ZV_FileSetChnIndex(h);
    }
    EXPECT_EQ(ZV_FileVideoWidth(read.get()), 320);
    EXPECT_EQ(ZV_FileAudioSampleRate(read.get()), 8000u);
    // The rows above also sent frames to this read handle. Building the same spec again gives the
    // bytes to compare with, and the file must still equal them.
    EXPECT_EQ(ReadBytes(path), krdfix::Build(Mixed()).bytes);
    EXPECT_FALSE(ZV_GetCustommp4SegmentInfo(nullptr, 0, nullptr, nullptr));
}

TEST(ContainerRead, EndTimeRepairAtOpening) {
    // Builds the container, opens it and takes the end time from bytes 56 to 59 of property 1, so
    // the value returned is the one that stands after any repair at opening.
    auto storedEnd = [](const krdfix::Spec& spec) {
        Handle h(Open(WriteBytes("e.krd", krdfix::Build(spec).bytes)));
        uint8_t fpot[512];
        int length = 0;
        EXPECT_TRUE(ZV_GetCustommp4FileProperty(h.get(), 1, fpot, &length));
        uint32_t end = 0;
        std::memcpy(&end, fpot + 56, 4);
        return end;
    };
    krdfix::Spec spec = Mixed();  // 0 .. 1080 ms
    spec.segments[1].records.push_back(Audio(5000, 30));
    // An end equal to the start counts as not yet known, and the records decide: the last one, at
    // 5000 ms, puts the end 5 seconds after the start.
    spec.end_time = spec.start_time;
    EXPECT_EQ(storedEnd(spec), spec.start_time + 5);
    spec.end_time = spec.start_time + 100;  // a stored end is kept
    EXPECT_EQ(storedEnd(spec), spec.start_time + 100);

    // Segments whose last end lies before the first start are not used to repair the end.
    krdfix::Spec backwards;
    krdfix::Segment late;
    late.records = {Video(9000, 5, 50)};
    krdfix::Segment early;
    early.records = {Video(1000, 5, 50)};
    backwards.segments = {late, early};
    backwards.end_time = backwards.start_time;
    // The first segment starts at 9000 ms and the last one holds a single frame at 1000, so the
    // stored end stays equal to the start.
    EXPECT_EQ(storedEnd(backwards), backwards.start_time);
}

}  // namespace
