// The PXN stand-in through its exports, on files the fixture maker wrote from real H.264/H.265 and G.711
// streams.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/pxn/avfile_pxn.h"
#include "testing/pipe_without_writer.h"

namespace {

// Without the variable the path starts at the current directory.
std::string Fixture(const std::string& name) {
    const char* build = std::getenv("ZV_BUILD_DIR");
    return std::string(build ? build : ".") + "/fixtures/pxn/" + name;
}

// A file that cannot be opened gives an empty vector rather than an error.
std::vector<uint8_t> Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

struct ManifestLine {
    uint64_t pts;
    uint32_t type;
    uint32_t size;
};

// The manifest holds three numbers for each record: pts, type and size. Reading stops at the first
// thing that is not a number, and a missing manifest gives an empty list.
std::vector<ManifestLine> Manifest(const std::string& name) {
    std::vector<ManifestLine> lines;
    std::ifstream f(Fixture(name) + ".manifest");
    ManifestLine l{};
    while (f >> l.pts >> l.type >> l.size) lines.push_back(l);
    return lines;
}

// Closes the file when a test ends, also when an ASSERT leaves it early. Tests check result before
// they read, since a failed open leaves handle null.
class Opened {
public:
    explicit Opened(const std::string& name) {
        result = AVFILE_FEOpenFile(Fixture(name).c_str(), 1, 0, 0, 0, &handle);
    }
    ~Opened() {
        if (handle) AVFILE_FECloseFile(handle);
    }
    // Every frame left: pts, type and data.
    std::vector<ManifestLine> ReadAll(std::vector<uint8_t>* video = nullptr) {
        std::vector<ManifestLine> read;
        PXNFrameInfo frame{};
        PXNFrameExtra extra{};
        // The end of the file and a damaged record both end this loop, so the list holds whatever
        // was readable up to there.
        while (AVFILE_FEReadFrame(handle, &frame, &extra) == 0) {
            read.push_back({frame.ptsUs, frame.type, frame.size});
            // Types 0 and 1 are the video frames. The bytes are copied at once because the next
            // read reuses the library's buffer.
            if (video && frame.type <= 1) video->insert(video->end(), frame.data, frame.data + frame.size);
            // The interface expects a zeroed record for each call.
            frame = {};
        }
        return read;
    }
    PXNHandle handle = nullptr;
    int result = -1;
};

void ExpectSameRecords(const std::vector<ManifestLine>& read, const std::vector<ManifestLine>& written) {
    // The loop indexes both lists by one counter, so unequal lengths must stop here. ASSERT leaves
    // only this helper, and the calling test goes on.
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].pts, written[i].pts);
        EXPECT_EQ(read[i].type, written[i].type);
        EXPECT_EQ(read[i].size, written[i].size);
    }
}

TEST(AvfilePxn, FramesReadInOrderJoinToTheSourceStream) {
    for (const auto& [name, source] : {std::pair{"h264.grec", "h264.h264"}, {"hevc.grec", "hevc.hevc"}}) {
        SCOPED_TRACE(name);
        Opened file(name);
        ASSERT_EQ(file.result, 0);
        std::vector<uint8_t> video;
        ExpectSameRecords(file.ReadAll(&video), Manifest(name));
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both streams.
        EXPECT_TRUE(video == Slurp(Fixture(source)));
        // The end of the file is a failed read, again and again.
        PXNFrameInfo frame{};
        // The extra record may be null, as the export never touches it.
        EXPECT_NE(AVFILE_FEReadFrame(file.handle, &frame, nullptr), 0);
        // Back to the start, the same frames once more.
        EXPECT_EQ(AVFILE_FESeekBegin(file.handle), 0);
        // The file stood at its end before the seek, so this shows that the seek restores the
        // whole sequence and not just the first frame.
        ExpectSameRecords(file.ReadAll(), Manifest(name));
    }
}

TEST(AvfilePxn, HeaderFieldsReachTheCallersRecords) {
    Opened h264("h264.grec");
    ASSERT_EQ(h264.result, 0);
    PXNFileInfo info{};
    ASSERT_EQ(AVFILE_FEGetFileInfo(h264.handle, &info), 0);
    // The braces copy the value out of the packed record before EXPECT_EQ takes a reference to it:
    // at byte 28 the field is not aligned for 64 bits.
    EXPECT_EQ(uint64_t{info.startTimeUs}, 1700000000000000u);
    // Four seconds after the start, counted in microseconds.
    EXPECT_EQ(uint64_t{info.endTimeUs}, 1700000004000000u);
    EXPECT_EQ(info.frameRate, 25);
    EXPECT_EQ(info.streamType, 0);
    PXNWaveFormat wave{};
    int bits = 0, encoding = 0, rate = 0;
    ASSERT_EQ(AVFILE_FEGetWaveFormat(h264.handle, &wave, &bits, &encoding, &rate), 0);
    EXPECT_EQ(wave.channels, 1);
    EXPECT_EQ(uint32_t{wave.sampleRate}, 8000u);
    EXPECT_EQ(encoding, 3);
    EXPECT_EQ(rate, 1);
    PXNTerminalInfo terminal{};
    ASSERT_EQ(AVFILE_FEGetTerminalInfo(h264.handle, &terminal), 0);
    EXPECT_STREQ(terminal.text, "PXN-TEST-0001");

    Opened hevc("hevc.grec");
    ASSERT_EQ(hevc.result, 0);
    // Cleared so that values left from the first file cannot pass for those of the second.
    info = {};
    wave = {};
    ASSERT_EQ(AVFILE_FEGetFileInfo(hevc.handle, &info), 0);
    EXPECT_EQ(info.frameRate, 0);
    EXPECT_EQ(info.streamType, 3);
    ASSERT_EQ(AVFILE_FEGetWaveFormat(hevc.handle, &wave, &bits, &encoding, &rate), 0);
    // A file without audio still answers the call with success; the channel count of 0 is what
    // tells the caller.
    EXPECT_EQ(wave.channels, 0);
}

TEST(AvfilePxn, DataAndEmptyRecordsAreDeliveredAsWritten) {
    Opened file("h264.grec");
    ASSERT_EQ(file.result, 0);
    const std::vector<ManifestLine> read = file.ReadAll();
    size_t data = 0, empty = 0, audio = 0;
    for (const ManifestLine& r : read) {
        // Each comparison adds 0 or 1, so one pass counts all three kinds. A record may be counted
        // twice, for its type and for being empty.
        data += r.type == 3;
        // An empty record is a successful read of size 0, so a caller must go by the result and
        // not by the size to find the end.
        empty += r.size == 0;
        audio += r.type == 2;
    }
    EXPECT_EQ(data, 4u);    // after each of the four key frames
    EXPECT_EQ(empty, 10u);  // after every tenth picture
    EXPECT_EQ(audio, 100u);
}

TEST(AvfilePxn, SeekingFindsTheKeyFrameAtOrBeforeTheTime) {
    Opened file("h264.grec");
    ASSERT_EQ(file.result, 0);
    const uint64_t start = 1700000000000000u;
    // The cases run on one open file and jump forwards and backwards, so each seek must work from
    // wherever the last read stopped. The expected times put key frames one second apart: 1.5
    // seconds goes back to 1, exactly 2 stays at 2, and 90 seconds falls back to the last key, at
    // 3.
    struct Case {
        const char* what;
        uint64_t time;
        uint64_t keyPts;
    } const cases[] = {
        {"inside the second group", start + 1500000, start + 1000000},
        {"on a key frame", start + 2000000, start + 2000000},
        {"before the first frame", 5, start},
        {"after the last frame", start + 90000000, start + 3000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(AVFILE_FESeekIFrame(file.handle, c.time), 0);
        PXNFrameInfo frame{};
        // The seek itself reports no position; the next frame read shows where it landed.
        ASSERT_EQ(AVFILE_FEReadFrame(file.handle, &frame, nullptr), 0);
        EXPECT_EQ(uint64_t{frame.ptsUs}, c.keyPts);
        EXPECT_EQ(frame.type, 0u);
    }
}

TEST(AvfilePxn, AFileStartingInsideAGroupSeeksToItsFirstKeyFrame) {
    Opened file("lead.grec");
    ASSERT_EQ(file.result, 0);
    PXNFrameInfo frame{};
    ASSERT_EQ(AVFILE_FEReadFrame(file.handle, &frame, nullptr), 0);
    // The first record is not a key frame, and plain reading delivers it all the same; only
    // seeking skips to a key frame.
    EXPECT_EQ(frame.type, 1u);
    ASSERT_EQ(AVFILE_FESeekIFrame(file.handle, 0), 0);
    ASSERT_EQ(AVFILE_FEReadFrame(file.handle, &frame, nullptr), 0);
    EXPECT_EQ(frame.type, 0u);
    // The first key frame lies 18 pictures of 40000 microseconds in, 720000 after the base time.
    // The time 0 sought above is earlier than every key frame, so the first one is chosen.
    EXPECT_EQ(uint64_t{frame.ptsUs}, 1700000000000000u + 18 * 40000);
}

TEST(AvfilePxn, DamagedFilesFailWithoutHangingOrReadingPastTheEnd) {
    // Shared by all the failing opens, to show after them that none wrote to it.
    PXNHandle handle = nullptr;
    EXPECT_NE(AVFILE_FEOpenFile(Fixture("damaged.grec").c_str(), 1, 0, 0, 0, &handle), 0);
    EXPECT_NE(AVFILE_FEOpenFile(Fixture("absent.grec").c_str(), 1, 0, 0, 0, &handle), 0);
    // An empty name leaves the path of the folder itself, which can be opened for reading but is
    // refused as not being a regular file.
    EXPECT_NE(AVFILE_FEOpenFile(Fixture("").c_str(), 1, 0, 0, 0, &handle), 0);  // a folder
    EXPECT_EQ(handle, nullptr);

    // A pipe named like a record file fails at once instead of waiting for a writer.
    const std::string fifo = Fixture("pipe.grec");
    // A pipe left by an interrupted run would make mkfifo fail.
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Starts as success, so the check below fails unless the open really ran and returned an
    // error.
    int opened = 0;
    EXPECT_TRUE(zv::test::ReturnsWithoutWriter(
        fifo, [&] { opened = AVFILE_FEOpenFile(fifo.c_str(), 1, 0, 0, 0, &handle); }));
    EXPECT_NE(opened, 0);
    unlink(fifo.c_str());

    // The record cut by the file's end is never delivered; the whole ones before it are.
    Opened truncated("truncated.grec");
    ASSERT_EQ(truncated.result, 0);
    std::vector<ManifestLine> written = Manifest("truncated.grec");
    // The manifest also lists the record that was cut, so its line is dropped before comparing.
    written.pop_back();
    ExpectSameRecords(truncated.ReadAll(), written);

    // Calls without a handle or a record.
    PXNFrameInfo frame{};
    EXPECT_NE(AVFILE_FEReadFrame(nullptr, &frame, nullptr), 0);
    // The handle is a good one here, so it is the null record alone that makes the call fail.
    EXPECT_NE(AVFILE_FEGetFileInfo(truncated.handle, nullptr), 0);
    EXPECT_NE(AVFILE_FESeekIFrame(nullptr, 0), 0);
    EXPECT_EQ(AVFILE_Initialize(), 0);
    EXPECT_EQ(AVFILE_UnInitialize(), 0);
}

}  // namespace
