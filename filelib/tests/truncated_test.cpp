// Recordings cut short, as a power loss leaves them: every reader hands out the records the file holds
// whole, then -1 at the first record it does not, at that call and every later one; never part of a record.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "filelib/src/backward_reader.h"
#include "filelib/src/custommp4.h"
#include "filelib/src/number_readers.h"
#include "filelib/tests/test_support.h"

namespace {

using namespace filelib_test;

// One record as a reader handed it out: its length and the hash of its bytes.
using Record = std::pair<int, uint64_t>;

struct Drained {
    std::vector<Record> records;
    int last = 0;   // the result that ended the reading
    int again = 0;  // the next call's result
};

// Calls `read` (one record into the buffer: its length, or the result below 1) until a result below 1.
Drained Drain(const std::function<int(uint8_t*)>& read) {
    std::vector<uint8_t> buffer(kZvFrameBufferSize);
    Drained d;
    for (size_t i = 0; i < 10000; ++i) {
        d.last = read(buffer.data());
        if (d.last < 1) break;
        d.records.emplace_back(d.last, krdfix::Fnv1a(buffer.data(), static_cast<size_t>(d.last)));
    }
    d.again = read(buffer.data());
    return d;
}

// What a reader of the `wanted` kinds, taking `rows` in this order, must give from a file that ends at
// `end`: the rows up to the first one the file does not hold whole (attach records live in the tables).
Drained Expected(const std::vector<krdfix::Row>& rows, uint64_t end,
                 const std::function<bool(krdfix::Kind)>& wanted) {
    Drained d;
    for (const krdfix::Row& r : rows) {
        if (!wanted(r.kind)) continue;
        if (r.kind != krdfix::kAttach && r.offset + r.length > end) {
            d.last = d.again = -1;
            break;
        }
        d.records.emplace_back(static_cast<int>(r.length), r.hash);
    }
    return d;
}

// The manifest hashes the plain bytes; a reader that does not decipher gives enciphered key frames as
// stored, so with `as_stored` only the lengths are compared.
void ExpectSame(const Drained& got, const Drained& expected, bool as_stored = false) {
    EXPECT_EQ(got.last, expected.last);
    EXPECT_EQ(got.again, expected.again);
    ASSERT_EQ(got.records.size(), expected.records.size());
    for (size_t i = 0; i < got.records.size(); ++i) {
        if (as_stored) {
            EXPECT_EQ(got.records[i].first, expected.records[i].first) << "record " << i;
        } else {
            EXPECT_EQ(got.records[i], expected.records[i]) << "record " << i;
        }
    }
}

bool Any(krdfix::Kind) {
    return true;
}
bool Frames(krdfix::Kind k) {
    return k != krdfix::kAttach;
}
bool VideoOnly(krdfix::Kind k) {
    return k == krdfix::kVideo;
}
bool AudioOnly(krdfix::Kind k) {
    return k == krdfix::kAudio;
}

struct Cut {
    const char* name;
    const char* fixture;
    krdfix::Kind kind;  // the file ends `into` bytes into the data of this record
    uint32_t time;
    uint32_t into;
    bool enciphered;
    bool with_key;
};

const Cut kCuts[] = {
    {"inside a key frame", "h264.krd", krdfix::kVideo, 2000, 2304, false, false},
    {"at the start of a frame", "h264.krd", krdfix::kVideo, 3960, 0, false, false},
    {"inside an audio frame", "h264.krd", krdfix::kAudio, 3960, 100, false, false},
    {"inside an enciphered key frame, opened without the key", "h264_enc.krd", krdfix::kVideo, 0, 64, true,
     false},
    {"inside an enciphered key frame, opened with the key", "h264_enc.krd", krdfix::kVideo, 1000, 2304, true,
     true},
};

TEST(TruncatedRecording, EveryReaderStopsAtTheFirstRecordCutShort) {
    const auto key = krdfix::FixtureKey();
    for (const Cut& cut : kCuts) {
        SCOPED_TRACE(cut.name);
        const std::vector<krdfix::Row> rows = Manifest(cut.fixture);
        uint64_t end = 0;
        for (const krdfix::Row& r : rows)
            if (r.kind == cut.kind && r.time == cut.time) end = r.offset + cut.into;
        ASSERT_GT(end, 0u);
        std::vector<uint8_t> bytes = ReadBytes(FixtureDir() / cut.fixture);
        bytes.resize(end);
        const auto path = WriteBytes("cut.krd", bytes);
        auto open = [&] {
            return Handle(Open(path, 0, cut.with_key ? key.data() : nullptr, cut.with_key ? 32 : 0));
        };
        auto context = [&] {
            Custommp4File* c = nullptr;
            ZV_Custommp4Open(&c, path.c_str(), 0, 0);
            return Context(c);
        };
        int time = 0;
        int duration = 0;
        uint64_t pts = 0;
        char bkey = 0;
        char kind = 0;
        {
            SCOPED_TRACE("time order");
            Handle h = open();
            ExpectSame(Drain([&](uint8_t* b) {
                           return ZV_FileReadOneMediaFrame2(h.get(), b, &time, &pts, &duration, &bkey, &kind);
                       }),
                       Expected(rows, end, Any));
        }
        {
            SCOPED_TRACE("time order, video and audio");
            Handle h = open();
            ExpectSame(
                Drain([&](uint8_t* b) { return ZV_FileReadOneMediaFrame(h.get(), b, &time, &bkey, &kind); }),
                Expected(rows, end, Frames), cut.enciphered);
        }
        {
            SCOPED_TRACE("video by number");
            Handle h = open();
            ExpectSame(Drain([&](uint8_t* b) {
                           return ZV_FileReadOneVideoFrame(h.get(), b, &time, &duration, &bkey);
                       }),
                       Expected(rows, end, VideoOnly), cut.enciphered);
        }
        {
            SCOPED_TRACE("audio by number");
            Handle h = open();
            ExpectSame(
                Drain([&](uint8_t* b) { return ZV_FileReadOneAudioFrame(h.get(), b, &time, &duration); }),
                Expected(rows, end, AudioOnly));
        }
        {
            SCOPED_TRACE("video alone");
            Context c = context();
            ASSERT_NE(c, nullptr);
            ExpectSame(Drain([&](uint8_t* b) {
                           return zv::krd::custommp4_read_one_video_frame2(c.get(), b, kZvFrameBufferSize,
                                                                           &pts, &bkey);
                       }),
                       Expected(rows, end, VideoOnly), cut.enciphered);
        }
        {
            SCOPED_TRACE("audio alone");
            Context c = context();
            ExpectSame(Drain([&](uint8_t* b) {
                           return zv::krd::custommp4_read_one_audio_frame2(c.get(), b, kZvFrameBufferSize,
                                                                           &time);
                       }),
                       Expected(rows, end, AudioOnly));
        }
        {
            SCOPED_TRACE("backwards from the end");
            Context c = context();
            c->current_segment = c->mvot.segment_count;
            ExpectSame(Drain([&](uint8_t* b) {
                           return zv::krd::custommp4_read_one_media_frame_back(c.get(), b, kZvFrameBufferSize,
                                                                               &time, &bkey, &pts, &kind);
                       }),
                       Expected(std::vector<krdfix::Row>(rows.rbegin(), rows.rend()), end, Frames),
                       cut.enciphered);
        }
    }
}

TEST(TruncatedRecording, EmptyEntriesAreStillPassedOver) {
    krdfix::Spec spec;
    krdfix::Segment seg;
    seg.records = {Video(0, 5, 200), Audio(0, 0), Video(40, 2, 0), Audio(20, 40), Video(80, 2, 300)};
    spec.segments = {seg};
    const krdfix::Built built = krdfix::Build(spec);
    Handle h(Open(WriteBytes("empty.krd", built.bytes)));
    const ReadAll all = ReadEverything(h.get());
    EXPECT_EQ(all.last, 0);
    ASSERT_EQ(all.records.size(), 3u);
    EXPECT_EQ(all.records[1].length, 40);
    EXPECT_EQ(all.records[2].length, 300);
}

TEST(TruncatedRecording, TablesCutShortEndTheTimeOrderAndAttachReaders) {
    // Each segment holds an attach record; the file ends inside the last segment's tables.
    krdfix::Spec spec;
    for (uint32_t s = 0; s < 3; ++s) {
        krdfix::Segment seg;
        seg.records = {Video(s * 1000, 5, 300), Attach(s * 1000, 20), Video(s * 1000 + 40, 2, 300)};
        spec.segments.push_back(seg);
    }
    const krdfix::Built built = krdfix::Build(spec);
    std::vector<uint8_t> bytes = built.bytes;
    bytes.resize(built.segment_starts[2] + 512 + 28);
    const auto path = WriteBytes("tables.krd", bytes);

    Handle h(Open(path));
    ASSERT_NE(h, nullptr);
    const ReadAll all = ReadEverything(h.get());
    EXPECT_EQ(all.last, -1);
    EXPECT_EQ(all.records.size(), 6u);

    Handle a(Open(path));
    uint64_t head = 0;
    EXPECT_EQ(ZV_FileReadOneAttachFrame(a.get(), &head, 1), 1);
    EXPECT_EQ(ZV_FileReadOneAttachFrame(a.get(), &head, 1), 1);
    EXPECT_EQ(head, 20u | (uint64_t{1000} << 32));
    EXPECT_EQ(ZV_FileReadOneAttachFrame(a.get(), &head, 1), -1);
}

}  // namespace
