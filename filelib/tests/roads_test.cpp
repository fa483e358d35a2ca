// The roads the player takes through the exports: read with a seek, time play moving one handle
// from container to container, cut into a new container, byte copy, structure reading; and many
// handles read at once on their own threads.
#include <gtest/gtest.h>

#include <thread>

#include "filelib/tests/test_support.h"

namespace {

using namespace filelib_test;

// Cuts from the second key frame on, repeats that cut until the video table overflows, closes the
// new container and reads it back record by record. The `written` list is the oracle: each entry
// is a source record with its new time, so only kind, time and hash are compared at the end.
TEST(ExportRoads, CutIntoANewContainerAndReadItBack) {
    // Source: the real stream; the cut starts at its second key frame, times relative to it.
    Handle src(Open(FixtureDir() / "h264.krd"));
    ASSERT_EQ(ZV_FileSeekToSysTime(src.get(), ZV_FileStartTime(src.get()) + 1), 1);
    const auto out = TempDir() / "cut.krd";
    Handle dst(ZV_OpenFile2(out.wstring().c_str(), 0, 1, nullptr, 0));
    ASSERT_NE(dst, nullptr);
    ZV_FileSetVideo(dst.get(), ZV_FileVideoWidth(src.get()), ZV_FileVideoHeight(src.get()),
                    ZV_FileVideoFrameRate(src.get()), 0);
    ZV_FileSetAudio(dst.get(), 1, ZV_FileAudioBits(src.get()), ZV_FileAudioSampleRate(src.get()), 12, 320,
                    40);
    ZV_FileSetAttach(dst.get());
    ZV_FileSetStartTime(dst.get(), ZV_FileStartTime(src.get()) + 1);

    std::vector<Got> written;
    const ReadAll all = ReadEverything(src.get());
    ASSERT_FALSE(all.records.empty());
    const int first = all.records[0].time;
    // Repeat the source so that the video table rolls over (3,001 frames) and attach records fill one.
    int frames = 0;
    // Each round shifts the cut by 4000 ms so that times keep rising: a record 500 ms into the cut
    // gets 8500 in round 2. The inner break fires at the video frame after number 3001, so audio
    // and attach records standing before it are still written; the outer condition then ends the
    // loop.
    for (int round = 0; frames < 3001; ++round) {
        for (const Got& g : all.records) {
            const uint32_t t = static_cast<uint32_t>(g.time - first + round * 4000);
            Got w = g;
            w.time = static_cast<int>(t);
            if (g.kind == krdfix::kVideo) {
                if (frames == 3001) break;
                ++frames;
                ASSERT_EQ(ZV_FileWriteVideoFrame(dst.get(), g.bytes.data(), g.length, t, g.bkey, g.pts),
                          g.length);
            } else if (g.kind == krdfix::kAudio) {
                ASSERT_EQ(ZV_FileWriteAudioFrame(dst.get(), g.bytes.data(), g.length, t), g.length);
            } else {
                ASSERT_EQ(ZV_FileWriteAttachFrame(dst.get(), g.bytes.data(), g.length, t), g.length);
            }
            written.push_back(w);
        }
    }
    // A 249-byte attach record ends the container, stored as 248 bytes.
    const uint32_t lastTime = static_cast<uint32_t>(written.back().time);
    std::vector<uint8_t> attach(249, 0x5A);
    EXPECT_EQ(ZV_FileWriteAttachFrame(dst.get(), attach.data(), 249, lastTime), 249);
    // The write reports all 249 bytes as taken, yet the container keeps 248, so the expected bytes
    // and hash are cut to that size.
    attach.resize(248);
    written.push_back(Got{krdfix::kAttach, static_cast<int>(lastTime), 0, 0, 248,
                          krdfix::Fnv1a(attach.data(), 248), attach});
    // The container must be closed before its file is parsed and opened again below.
    dst.reset();

    // Of the 3001 frames, 3000 fill the first segment's table and the last one opens the next
    // segment.
    EXPECT_EQ(ParseWritten(out).segments.at(0).video_frames, 3000u);

    Handle back(Open(out));
    ASSERT_NE(back, nullptr);
    const ReadAll again = ReadEverything(back.get());
    EXPECT_EQ(again.last, 0);
    ASSERT_EQ(again.records.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(again.records[i].kind, written[i].kind);
        EXPECT_EQ(again.records[i].time, written[i].time);
        EXPECT_EQ(again.records[i].hash, written[i].hash);
        if (testing::Test::HasFailure()) break;
    }
}

TEST(ExportRoads, ByteCopyOfAContainerInsideItsFile) {
    const auto containers = MultiContainers();
    ASSERT_EQ(containers.size(), 3u);
    const auto [offset, start] = containers[1];
    Handle h(Open(FixtureDir() / "multi.bin", offset));
    const uint32_t size = ZV_FileTotalSize(h.get());
    ZV_SetFileOffset(h.get(), offset);
    std::vector<uint8_t> copy;
    std::vector<uint8_t> block(65536);
    // The last request is clipped to what remains, so the copy ends exactly at the container's
    // end: 150000 bytes would be read as 65536, 65536 and 18928.
    while (copy.size() < size) {
        const int n = ZV_ReadNeededBuffer(
            h.get(), block.data(), static_cast<uint32_t>(std::min<size_t>(block.size(), size - copy.size())));
        // A result of 0 would keep this loop running for ever, and -1 would make an invalid range
        // for the insert below.
        ASSERT_GT(n, 0);
        copy.insert(copy.end(), block.begin(), block.begin() + n);
    }
    EXPECT_EQ(ZV_ReadNeededBuffer(nullptr, block.data(), 10), -1);
    const std::vector<uint8_t> file = ReadBytes(FixtureDir() / "multi.bin");
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), file.begin() + offset));
    // The copy is a container of its own.
    Handle c(Open(WriteBytes("copy.krd", copy)));
    EXPECT_EQ(ZV_FileStartTime(c.get()), start);
    ExpectMatches(ReadEverything(c.get()).records, Manifest("multi.bin.1"));
}

TEST(ExportRoads, HandlesOnThreadsReadWhatOneThreadReads) {
    const auto path = FixtureDir() / "h264_enc.krd";
    const auto key = krdfix::FixtureKey();
    // Every call opens its own handle; the threads share only the path and the key, which they
    // just read.
    auto digest = [&] {
        Handle h(Open(path, 0, key.data(), 32));
        uint64_t d = 0;
        for (int pass = 0; pass < 2; ++pass) {
            ZV_FileSeekToSysTime(h.get(), ZV_FileStartTime(h.get()) + pass);
            // Multiplying by 31 before adding makes the digest depend on the order of records: a
            // then b gives a * 31 + b. Overflow wraps, which is well defined for unsigned values.
            for (const Got& g : ReadEverything(h.get()).records) d = d * 31 + g.hash + uint64_t(g.time);
        }
        return d;
    };
    const uint64_t alone = digest();
    std::vector<uint64_t> results(8);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot and the vector is never resized, so no lock is needed.
    // `i` is captured by value because the loop goes on changing it.
    for (size_t i = 0; i < results.size(); ++i) threads.emplace_back([&, i] { results[i] = digest(); });
    // All threads must be joined before the results are read, and before the locals they refer to
    // go away.
    for (auto& t : threads) t.join();
    for (uint64_t r : results) EXPECT_EQ(r, alone);
}

}  // namespace
