// Damaged and hostile containers: the failure values of the format's rules, never a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "filelib/tests/test_support.h"

namespace {

using namespace filelib_test;

// Three segments of video, audio and attach records, ver 2.1 layout.
krdfix::Built ThreeSegments() {
    krdfix::Spec spec;
    for (uint32_t s = 0; s < 3; ++s) {
        krdfix::Segment seg;
        for (uint32_t i = 0; i < 4; ++i) {
            const uint32_t t = s * 1000 + i * 40;
            seg.records.push_back(Video(t, i == 0 ? 5 : 2, 300 + i));
            seg.records.push_back(Audio(t, 40));
        }
        seg.records.push_back(Attach(s * 1000, 30));
        spec.segments.push_back(seg);
    }
    return krdfix::Build(spec);
}

constexpr uint64_t kMsotVideoFrames = 28;
constexpr uint64_t kMsotAttachFrames = 44;

size_t RowsOfFirstSegments(const krdfix::Built& b, size_t segments) {
    size_t n = 0;
    for (const auto& r : b.rows)
        n += r.offset < (segments < b.segment_starts.size() ? b.segment_starts[segments] : ~0ull);
    return n;
}

TEST(DamagedContainer, LaterSegmentDamageEndsTheSegmentList) {
    const krdfix::Built good = ThreeSegments();
    const uint64_t third = good.segment_starts[2];
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"identifier", [&](auto& b) { b[third] ^= 0xFF; }},
        {"size below the header", [&](auto& b) { krdfix::PutU32(b, third + 16, 100); }},
        {"video count above capacity", [&](auto& b) { krdfix::PutU32(b, third + kMsotVideoFrames, 3001); }},
        {"attach count above capacity", [&](auto& b) { krdfix::PutU32(b, third + kMsotAttachFrames, 151); }},
        {"header cut short", [&](auto& b) { b.resize(third + 100); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good.bytes;
        c.damage(bytes);
        const auto path = WriteBytes("d.krd", bytes);
        Custommp4File* context = nullptr;
        ZV_Custommp4Open(&context, path.c_str(), 0, 0);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->mvot.segment_count, 2u);
        ZV_Custommp4Close(context);

        Handle h(Open(path));
        const ReadAll all = ReadEverything(h.get());
        EXPECT_EQ(all.last, 0);
        std::vector<krdfix::Row> rows(good.rows.begin(), good.rows.begin() + RowsOfFirstSegments(good, 2));
        ExpectMatches(all.records, rows);
    }
}

TEST(DamagedContainer, BrokenHeadersFailTheOpen) {
    const krdfix::Built good = ThreeSegments();
    const uint64_t first = good.segment_starts[0];
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"empty file", [](auto& b) { b.clear(); }},
        {"fpot cut short", [](auto& b) { b.resize(60); }},
        {"fpot identifier", [](auto& b) { b[0] ^= 1; }},
        {"fpot size", [](auto& b) { krdfix::PutU32(b, 16, 68); }},
        {"video properties size", [](auto& b) { krdfix::PutU32(b, 512 + 16, 56); }},
        {"audio properties identifier", [](auto& b) { b[1024] ^= 1; }},
        {"mvot cut short", [](auto& b) { b.resize(1600); }},
        {"first segment identifier", [&](auto& b) { b[first] ^= 0xFF; }},
        {"first segment count above capacity", [&](auto& b) { krdfix::PutU32(b, first + 32, 4001); }},
        {"first segment's tables cut short", [&](auto& b) { b.resize(first + 512 + 28 * 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good.bytes;
        c.damage(bytes);
        EXPECT_EQ(Open(WriteBytes("d.krd", bytes)), nullptr);
    }
}

TEST(DamagedContainer, SegmentCountIsBoundedByTheFile) {
    krdfix::Built b = ThreeSegments();
    krdfix::PutU32(b.bytes, 1536 + 20, 0xFFFFFFFF);
    Custommp4File* context = nullptr;
    ZV_Custommp4Open(&context, WriteBytes("huge.krd", b.bytes).c_str(), 0, 0);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->mvot.segment_count, 3u);
    ZV_Custommp4Close(context);
}

TEST(DamagedContainer, BadFrameEntries) {
    const krdfix::Built good = ThreeSegments();
    const uint64_t table = good.segment_starts[1] + 512;  // video entries of segment 2
    FrameReader r;

    // An offset past the end of the file is refused at every call, like a frame the file ends inside.
    std::vector<uint8_t> past = good.bytes;
    krdfix::PutU32(past, table, static_cast<uint32_t>(past.size() + 1000));
    Handle h(Open(WriteBytes("past.krd", past)));
    ReadAll all = ReadEverything(h.get());
    EXPECT_EQ(all.last, -1);
    EXPECT_EQ(all.records.size(), RowsOfFirstSegments(good, 1));
    EXPECT_EQ(r.Next(h.get()), -1);

    // An offset at the position limit is refused at every call.
    std::vector<uint8_t> limit = good.bytes;
    krdfix::PutU32(limit, table, 0x10000001);
    Handle l(Open(WriteBytes("limit.krd", limit)));
    all = ReadEverything(l.get());
    EXPECT_EQ(all.last, -1);
    EXPECT_EQ(all.records.size(), RowsOfFirstSegments(good, 1));
    EXPECT_EQ(r.Next(l.get()), -1);

    // A last frame the file ends inside is never handed out in part.
    std::vector<uint8_t> cut = good.bytes;
    const krdfix::Row last = good.rows.back();
    ASSERT_EQ(last.kind, krdfix::kAudio);
    cut.resize(last.offset + 10);
    Handle t(Open(WriteBytes("cut.krd", cut)));
    all = ReadEverything(t.get());
    EXPECT_EQ(all.last, -1);
    EXPECT_EQ(all.records.size(), good.rows.size() - 1);

    // A table of a later segment that cannot be read is an error, not stale entries.
    std::vector<uint8_t> shortTable = good.bytes;
    krdfix::PutU32(shortTable, good.segment_starts[2] + 16, 512 + 28 * 2);  // segment ends inside its table
    shortTable.resize(good.segment_starts[2] + 512 + 28 * 2);
    Handle s(Open(WriteBytes("short.krd", shortTable)));
    ASSERT_NE(s, nullptr);
    all = ReadEverything(s.get());
    EXPECT_EQ(all.last, -1);
    EXPECT_EQ(all.records.size(), RowsOfFirstSegments(good, 2));
}

// Garbage gives the format's failure values: an open refused, or reads of records of a known kind that end
// with the end of the file (0) or an error (-1), never a key failure of a plain container.
TEST(DamagedContainer, GarbageAfterValidHeadersGivesDefinedFailures) {
    const krdfix::Built good = ThreeSegments();
    uint32_t seed = 12345;
    int opened = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        std::vector<uint8_t> bytes = good.bytes;
        for (int k = 0; k < 8; ++k) {
            seed = seed * 1103515245 + 12345;
            const size_t at = 2048 + seed % (bytes.size() - 2048);
            bytes[at] = static_cast<uint8_t>(seed >> 16);
        }
        Handle h(Open(WriteBytes("g.krd", bytes)));
        if (h == nullptr) continue;
        ++opened;
        const ReadAll all = ReadEverything(h.get(), 10000);
        EXPECT_TRUE(all.last == 0 || all.last == -1) << all.last;
        for (const Got& g : all.records) {
            EXPECT_TRUE(g.kind == krdfix::kVideo || g.kind == krdfix::kAudio || g.kind == krdfix::kAttach);
        }
    }
    EXPECT_GT(opened, 0);
}

}  // namespace
