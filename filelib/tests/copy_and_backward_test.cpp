// The routines without exports: the time-range copy, backward reading, frame-type stepping,
// reading at a frame number and the file copy.
#include <gtest/gtest.h>

#include <cstdio>

#include "filelib/src/backward_reader.h"
#include "filelib/src/container_copy.h"
#include "filelib/src/custommp4.h"
#include "filelib/src/number_readers.h"
#include "filelib/tests/test_support.h"

namespace {

using namespace filelib_test;

// Gives the index of the first row with both this kind and this time, or -1. Callers add the
// result to rows.begin() unchecked, so the row they ask for has to exist.
long RowOf(const std::vector<krdfix::Row>& rows, krdfix::Kind kind, uint32_t time) {
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == kind && rows[i].time == time) return static_cast<long>(i);
    }
    return -1;
}

TEST(UnexportedRoutines, TimeRangeCopyMakesAContainerOfTheRange) {
    const auto rows = Manifest("h264.krd");
    const uint32_t start = 1700000000;
    const auto out = TempDir() / "range.krd";
    FILE* f = std::fopen(out.c_str(), "wb");
    ASSERT_EQ(zv::krd::custommp4_send_by_time((FixtureDir() / "h264.krd").c_str(), 0, start + 1, start + 3, f,
                                              nullptr, nullptr),
              0);
    // Closing flushes the stream's buffer, so the parse and the reopening below see the whole
    // container.
    std::fclose(f);
    ParseWritten(out);
    Handle h(Open(out));
    ASSERT_NE(h, nullptr);
    // The copied range is half open: seconds 1 to 3 become the rows from the video frame at 1000
    // ms up to, but not including, the one at 3000 ms. Rows of other kinds are taken by their
    // place between these two frames, not by their own time.
    const std::vector<krdfix::Row> expected(rows.begin() + RowOf(rows, krdfix::kVideo, 1000),
                                            rows.begin() + RowOf(rows, krdfix::kVideo, 3000));
    ExpectMatches(ReadEverything(h.get()).records, expected);

    // Cancelled after ten records: what was written stays, and the result is still 0.
    int calls = 0;
    // The first ten calls return 0 and let the copy go on; the eleventh returns 1. The count of
    // exactly 11 below also shows that the copy does not ask again once it has been told to stop.
    auto cancel = [](void* count) { return ++*static_cast<int*>(count) > 10 ? 1 : 0; };
    f = std::fopen((TempDir() / "cancelled.krd").c_str(), "wb");
    EXPECT_EQ(zv::krd::custommp4_send_by_time((FixtureDir() / "h264.krd").c_str(), 0, start + 1, start + 3, f,
                                              cancel, &calls),
              0);
    std::fclose(f);
    EXPECT_EQ(calls, 11);
    EXPECT_EQ(
        zv::krd::custommp4_send_by_time("/nonexistent.krd", 0, start, start + 1, stdout, nullptr, nullptr),
        -1);
}

// A segment without video entries has no key frame to start or end a copy at: the copy reads no entry of
// the empty video table, and copies nothing.
TEST(UnexportedRoutines, TimeRangeCopyOfASegmentWithoutVideoFindsNoPlace) {
    krdfix::Spec spec;
    krdfix::Segment a;
    a.records = {Audio(0, 10), Audio(40, 11), Audio(1000, 12), Audio(2000, 13)};
    spec.segments = {a};
    const std::string path = WriteBytes("audio-only.krd", krdfix::Build(spec).bytes).string();
    const uint32_t start = 1700000000;
    const auto out = TempDir() / "audio-range.krd";
    FILE* f = std::fopen(out.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Finding nothing to copy is no error: the result is 0 even though audio lies at the start of
    // the range. Only the result is checked here, not what the output holds.
    EXPECT_EQ(zv::krd::custommp4_send_by_time(path.c_str(), 0, start, start + 1, f, nullptr, nullptr), 0);
    std::fclose(f);
}

// A damaged index entry claims a frame or sample of 1,073,742,709 bytes: the copy takes the records before
// it, as a complete container, and never sizes a buffer by it (the sanitizer build caps allocations far
// below it).
TEST(UnexportedRoutines, TimeRangeCopyEndsBeforeALengthTheReaderRefuses) {
    krdfix::Spec spec;
    krdfix::Segment segment;
    // Six times from 0 to 2500 ms, each with a video frame and then an audio sample. Full seconds
    // get type 5 and the rest type 2, so the fourth entry of either table is the one at 1500 ms.
    for (uint32_t t = 0; t < 3000; t += 500) {
        segment.records.push_back(Video(t, t % 1000 == 0 ? 5 : 2, 300 + t / 100));
        segment.records.push_back(Audio(t, 160));
    }
    spec.segments = {segment};
    const krdfix::Layout& layout = krdfix::LayoutOf(true);
    struct Case {
        krdfix::Kind kind;
        uint64_t entry;  // of the fourth entry of its table
    } const cases[] = {{krdfix::kVideo, layout.msot + 28 * 3},
                       {krdfix::kAudio, layout.msot + layout.video_room + 24 * 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        krdfix::Built built = krdfix::Build(spec);
        // The length field lies 4 bytes into an entry. Video entries take 28 bytes, so the fourth
        // starts 84 bytes into its table; audio entries take 24, so it starts 72 bytes in, after
        // the full room kept for the video table.
        krdfix::PutU32(built.bytes, built.segment_starts[0] + c.entry + 4, 1073742709);
        const std::string path = WriteBytes("damaged-length.krd", built.bytes).string();
        const auto out = TempDir() / "damaged-range.krd";
        FILE* f = std::fopen(out.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(
            zv::krd::custommp4_send_by_time(path.c_str(), 0, 1700000000, 1700000003, f, nullptr, nullptr), 0);
        std::fclose(f);
        ParseWritten(out);
        Handle h(Open(out));
        ASSERT_NE(h, nullptr);
        // The damaged record itself is left out, but a good one just before it stays: damage to
        // the video entry leaves the six records up to 1000 ms, damage to the audio entry leaves
        // seven, as the video frame at 1500 ms comes first.
        const std::vector<krdfix::Row> expected(built.rows.begin(),
                                                built.rows.begin() + RowOf(built.rows, c.kind, 1500));
        ExpectMatches(ReadEverything(h.get()).records, expected);
    }
}

TEST(UnexportedRoutines, BackwardReadingIsForwardReadingReversed) {
    krdfix::Spec spec;
    krdfix::Segment a;
    a.records = {Video(0, 5, 50), Audio(0, 10), Video(40, 1, 60), Audio(40, 11), Video(80, 2, 70)};
    krdfix::Segment b;
    b.records = {Video(120, 5, 80), Audio(130, 12), Video(160, 1, 90)};
    // The empty middle segment makes the backward reader step over a segment without records
    // instead of taking it for the container's start.
    spec.segments = {a, krdfix::Segment{}, b};
    const krdfix::Built built = krdfix::Build(spec);
    Context file(zv::krd::custommp4_open(WriteBytes("b.krd", built.bytes).c_str(), 0, 0));
    file->current_segment = file->mvot.segment_count;  // past the end
    std::vector<uint8_t> buffer(kZvFrameBufferSize);
    std::vector<std::pair<int, int>> got;
    for (;;) {
        int time = 0;
        char bkey = 0;
        char kind = 0;
        uint64_t pts = 0;
        // Any result below 1 ends the loop, be it the container's start or an error. An early stop
        // still fails the test, because the list would then be shorter than the expected one.
        if (zv::krd::custommp4_read_one_media_frame_back(file.get(), buffer.data(), kZvFrameBufferSize, &time,
                                                         &bkey, &pts, &kind) < 1) {
            break;
        }
        got.emplace_back(kind, time);
    }
    std::vector<std::pair<int, int>> expected;
    for (auto it = built.rows.rbegin(); it != built.rows.rend(); ++it)
        expected.emplace_back(it->kind, it->time);
    // On equal times forward reading gives video first, so backward reading gives audio first.
    EXPECT_EQ(got, expected);
}

TEST(UnexportedRoutines, SteppingBetweenFrameTypes) {
    krdfix::Spec spec;
    krdfix::Segment a;
    a.records = {Video(0, 5, 50), Video(40, 5, 50), Video(80, 1, 50), Video(120, 2, 50), Video(160, 5, 50)};
    krdfix::Segment b;
    b.records = {Video(200, 2, 50), Video(240, 1, 50), Video(280, 2, 50)};
    spec.segments = {a, b};
    Context file(zv::krd::custommp4_open(WriteBytes("t.krd", krdfix::Build(spec).bytes).c_str(), 0, 0));
    uint64_t pts = 0;
    // Two adjacent type-5 frames open the run; it ends before the next type-5 frame.
    EXPECT_EQ(zv::krd::custommp4_skip_to_type5(file.get(), &pts), 4);
    // The pts handed back belongs to the run's first frame, here the one at 0 ms; the next run
    // gives 1000160 for its start at 160 ms.
    EXPECT_EQ(pts, 1000000u);
    EXPECT_EQ(file->current_video_offset, 4u);
    // This run crosses the segment boundary: entry 4 of the first segment plus the three frames of
    // the second, none of which is of type 5.
    EXPECT_EQ(zv::krd::custommp4_skip_to_type5(file.get(), &pts), 4);  // to the container's end
    EXPECT_EQ(pts, 1000160u);

    ASSERT_EQ(zv::krd::ReadmdatIndexTable(file.get(), 1), 0);
    // Offset 3 is one past the last entry of the second segment, so the search backward begins
    // with its entry 2.
    file->current_video_offset = 3;
    EXPECT_EQ(zv::krd::custommp4_step_back_key(file.get()), 1);  // 240 ms, two entries back
    EXPECT_EQ(file->current_video_offset, 1u);
    // Only type 1 ends the search: on the way to 80 ms it passes the type-5 frame at 160 ms. The
    // last call then finds just the type-5 frames at 40 and 0 ms and returns 0.
    EXPECT_EQ(zv::krd::custommp4_step_back_key(file.get()), 1);  // 80 ms, in the earlier segment
    EXPECT_EQ(file->current_segment, 0u);
    EXPECT_EQ(file->current_video_offset, 2u);
    EXPECT_EQ(zv::krd::custommp4_step_back_key(file.get()), 0);
}

TEST(UnexportedRoutines, RewindReadsAgainFromTheFirstRecord) {
    const auto rows = Manifest("h264.krd");
    Context file(zv::krd::custommp4_open((FixtureDir() / "h264.krd").c_str(), 0, 0));
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> buffer(kZvFrameBufferSize);
    int time = 0;
    char bkey = 0;
    char kind = 0;
    uint64_t pts = 0;
    auto next = [&] {
        return zv::krd::custommp4_read_one_media_frame2(file.get(), buffer.data(), kZvFrameBufferSize, &time,
                                                        &bkey, &pts, &kind);
    };
    while (file->current_segment < 2) ASSERT_GT(next(), 0);
    // By now reading has moved on to segment 2. Rewinding has to bring back the index tables of
    // segment 0 as well as the position, or the next reads would use entries of a later segment.
    zv::krd::custommp4_rewind(file.get());
    EXPECT_EQ(file->video_table_segment, 0);
    EXPECT_EQ(file->audio_table_segment, 0);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(next(), static_cast<int>(rows[i].length));
        EXPECT_EQ(kind, rows[i].kind);
        EXPECT_EQ(time, static_cast<int>(rows[i].time));
    }
}

TEST(UnexportedRoutines, FrameNumbersAndPlaces) {
    Context file(zv::krd::custommp4_open((FixtureDir() / "h264.krd").c_str(), 0, 0));
    ASSERT_NE(file, nullptr);
    uint32_t segment = 0;
    uint32_t index = 0;
    // Frame numbers start at 0 and run on across segments. The first segment holds 40 video
    // frames, so number 45 is entry 45 - 40 = 5 of segment 1.
    EXPECT_EQ(zv::krd::custommp4_number_to_place(file.get(), 0, 45, &segment, &index), 1);
    EXPECT_EQ(segment, 1u);
    EXPECT_EQ(index, 5u);
    EXPECT_EQ(zv::krd::custommp4_number_to_place(file.get(), 2, 9, &segment, &index), 0);
    std::vector<uint8_t> buffer(kZvFrameBufferSize);
    int time = 0;
    char bkey = 0;
    // Frames are 40 ms apart, so number 50 lies at 50 * 40 = 2000 ms. Reading it leaves
    // global_video_number at 50, not at the number after it.
    EXPECT_GT(zv::krd::custommp4_read_video_at(file.get(), 50, buffer.data(), &time, &bkey), 0);
    EXPECT_EQ(time, 2000);
    EXPECT_EQ(bkey, 5);
    EXPECT_EQ(file->global_video_number, 50u);
    EXPECT_EQ(zv::krd::custommp4_read_audio_at(file.get(), 99, buffer.data(), &time), 320);
    // Number 99 is the last audio sample; one past it gives 0, the same as an end of data, and not
    // a negative error.
    EXPECT_EQ(zv::krd::custommp4_read_audio_at(file.get(), 100, buffer.data(), &time), 0);
    EXPECT_EQ(zv::krd::custommp4_segment_by_time(file.get(), 2000), 1u);
    EXPECT_EQ(zv::krd::custommp4_has_video(file.get()), 1);
    EXPECT_EQ(zv::krd::custommp4_video_scale(file.get()), 1000u);
    EXPECT_EQ(zv::krd::custommp4_video_flags(file.get()), 0x00080000u);
    EXPECT_EQ(zv::krd::custommp4_video_bit_count(file.get()), 24u);
    EXPECT_EQ(zv::krd::custommp4_audio_scale(file.get()), 1000u);
    const auto state = zv::krd::custommp4_make_copy_state(file.get());
    // Capacity is the room of the segment's table, not its use: the first segment here holds only
    // 40 video frames.
    EXPECT_EQ(state->video_capacity, 3000u);
    EXPECT_EQ(state->attach_table.size(), file->attach_table_room);
    EXPECT_EQ(state->mvot.segment_count, file->mvot.segment_count);
    EXPECT_EQ(state->first_segment_start_ms, 0u);
    EXPECT_EQ(zv::krd::custommp4_end_position(file.get()),
              std::filesystem::file_size(FixtureDir() / "h264.krd"));

    const auto copy = TempDir() / "copy.krd";
    // Success is 1 and failure 0 here, unlike the time-range copy, where 0 is success and -1
    // failure.
    EXPECT_EQ(zv::krd::custommp4_copy_file((FixtureDir() / "h264.krd").c_str(), copy.c_str()), 1);
    EXPECT_EQ(ReadBytes(copy), ReadBytes(FixtureDir() / "h264.krd"));
    EXPECT_EQ(zv::krd::custommp4_copy_file("/nonexistent", copy.c_str()), 0);
}

}  // namespace
