// Enciphered key frames: the right key, no key, a wrong key, marked plain frames.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "filelib/src/custommp4.h"
#include "filelib/tests/test_support.h"

namespace {

using namespace filelib_test;

// With the right key, or without one for frames marked plain, the reads give the plain stream.
TEST(KeyFrameDecryption, TheRightKeyOrAPlainMarkGivesThePlainStream) {
    const auto key = krdfix::FixtureKey();
    struct Case {
        const char* file;
        const uint8_t* key;
        int length;
    };
    // The second file is opened without a key, so its frames can be read only if the plain mark is
    // recognised before a key is asked for.
    for (const Case& c : {Case{"h264_enc.krd", key.data(), 32}, Case{"h264_zven.krd", nullptr, 0}}) {
        SCOPED_TRACE(c.file);
        Handle h(Open(FixtureDir() / c.file, 0, c.key, c.length));
        ASSERT_NE(h, nullptr);
        const ReadAll all = ReadEverything(h.get());
        EXPECT_EQ(all.last, 0);
        ExpectMatches(all.records, Manifest(c.file));
        ASSERT_FALSE(all.records.empty());
        // A direct check for the four-byte H.264 start code, independent of how the manifest
        // comparison works.
        EXPECT_EQ(std::memcmp(all.records[0].bytes.data(), "\0\0\0\1", 4), 0);
    }
}

TEST(KeyFrameDecryption, MissingOrWrongKeyIsRefusedAtEveryCall) {
    auto wrong = krdfix::FixtureKey();
    // One flipped bit in the last key byte is enough: AES then yields unrelated bytes for the
    // whole block.
    wrong[31] ^= 0x80;
    const struct {
        const char* name;
        const uint8_t* key;
        int length;
        int result;
    } cases[] = {{"no key", nullptr, 0, -2}, {"wrong key", wrong.data(), 32, -3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Handle h(Open(FixtureDir() / "h264_enc.krd", 0, c.key, c.length));
        // Opening succeeds even without the right key; the refusal comes only when a key frame is
        // read.
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(ReadEverything(h.get()).last, c.result);  // the first frame is a key frame
        // The second pass shows that a refused frame is not skipped: the reader stays on it and
        // gives the same result again.
        EXPECT_EQ(ReadEverything(h.get()).last, c.result);
    }
}

TEST(KeyFrameDecryption, AgreesWithOpenssl) {
    // The first key frame's stored head, deciphered by the openssl tool, equals what the library returns.
    const auto rows = Manifest("h264_enc.krd");
    const std::vector<uint8_t> file = ReadBytes(FixtureDir() / "h264_enc.krd");
    ASSERT_FALSE(rows.empty());
    // ECB deciphers each 16-byte block by itself, so these 128 bytes, eight blocks, can be cut
    // from the frame and deciphered alone.
    const std::vector<uint8_t> head(file.begin() + static_cast<long>(rows[0].offset),
                                    file.begin() + static_cast<long>(rows[0].offset) + 128);
    const auto in = WriteBytes("head.bin", head);
    const auto out = TempDir() / "plain.bin";
    std::string hex;
    for (uint8_t b : krdfix::FixtureKey()) {
        // Room for two hex digits and the terminating null; the 32 key bytes become the 64 digits
        // that -K takes for AES-256.
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    // The head is a piece of a frame and carries no padding; without -nopad openssl would take its
    // last bytes for padding and fail or shorten the output.
    const std::string cmd =
        "openssl enc -d -aes-256-ecb -nopad -K " + hex + " -in " + in.string() + " -out " + out.string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    const auto key = krdfix::FixtureKey();
    Handle h(Open(FixtureDir() / "h264_enc.krd", 0, key.data(), 32));
    const ReadAll all = ReadEverything(h.get(), 1);
    ASSERT_EQ(all.records.size(), 1u);
    const std::vector<uint8_t> ours(all.records[0].bytes.begin(), all.records[0].bytes.begin() + 128);
    EXPECT_EQ(ours, ReadBytes(out));
    // Guards against a comparison that proves nothing, where both sides merely hand back the
    // stored bytes.
    EXPECT_NE(ours, head);
}

TEST(KeyFrameDecryption, OnlyKeyFramesAreDeciphered) {
    krdfix::Spec spec;
    krdfix::Segment seg;
    seg.records = {Video(0, 2, 200), Video(40, 1, 200)};
    seg.records[0].data[0] = 0xAB;  // looks enciphered, but frame type 2 is never deciphered
    seg.records[1].data[0] = 0xCD;
    spec.segments = {seg};
    const krdfix::Built built = krdfix::Build(spec);
    // No key is given, so treating either frame as enciphered would end the reading with -2
    // instead of 0.
    Handle h(Open(WriteBytes("p.krd", built.bytes)));
    const ReadAll all = ReadEverything(h.get());
    EXPECT_EQ(all.last, 0);
    ExpectMatches(all.records, built.rows);
}

TEST(KeyFrameDecryption, InnerRoutineRules) {
    const auto key = krdfix::FixtureKey();
    std::vector<uint8_t> frame(100, 0x5A);
    // The enciphered head takes 128 bytes, so a 100-byte frame that looks enciphered is refused.
    EXPECT_EQ(zv::krd::ZV_ECBDecryptVideoBuffer(key.data(), 32, frame.data(), 100),
              -3);  // no room for the head
    frame[0] = 0;
    // A leading zero byte marks the frame as plain, and that is decided before the length: the
    // same 100 bytes now pass.
    EXPECT_EQ(zv::krd::ZV_ECBDecryptVideoBuffer(key.data(), 32, frame.data(), 100), 0);
    std::memcpy(frame.data(), "ZVEN", 4);
    // The mark is tested before the key, so a null key is accepted, and the four mark bytes are
    // replaced in place by the start code.
    EXPECT_EQ(zv::krd::ZV_ECBDecryptVideoBuffer(nullptr, 0, frame.data(), 100), 0);
    EXPECT_EQ(std::memcmp(frame.data(), "\0\0\0\1", 4), 0);
}

}  // namespace
