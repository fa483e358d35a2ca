// The MP4/AVI writer through its exports, on ffmpeg-made H.264 and H.265 streams, judged by ffprobe and
// ffmpeg's own decode.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "zvgpu/include/zvgpu.h"
#include "zvgpu/tests/video_fixture.h"
#include "zvgpu/writer/tests/probe.h"

namespace {

namespace fs = std::filesystem;
using zvgpu::test::AccessUnit;
using zvgpu::test::FrameMd5;
using zvgpu::test::ProbePackets;
using zvgpu::test::ProbeStream;
using zvgpu::test::ReadAccessUnits;
using zvgpu::test::ReadFrameMd5;

fs::path OutputDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("zvgpu-writer-" + std::to_string(getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// One writer in a caller's slot, closed at the end of its scope.
class Writer {
public:
    Writer(const fs::path& path, const VideoDecodeParam& param)
        : created_(DIRADERU_CreateMp4FileInit(&slot_, &param, path.c_str(), 0)) {}
    ~Writer() { Close(); }
    int created() const { return created_; }
    int Video(const AccessUnit& unit, uint64_t microseconds) {
        return DIRADERU_WriteMp4VideoData(&slot_, unit.data.data(), static_cast<uint32_t>(unit.data.size()),
                                          unit.key ? 5 : 1, microseconds, 0);
    }
    int Audio(const std::vector<uint8_t>& frame) {
        return DIRADERU_WriteMp4AudioData(&slot_, frame.data(), static_cast<uint32_t>(frame.size()), 0, 0);
    }
    EngineHandleSlot slot() { return &slot_; }
    void Close() {
        if (slot_) {
            EXPECT_EQ(DIRADERU_CloseMp4File(&slot_), 0);
            slot_ = nullptr;
        }
    }

private:
    void* slot_ = nullptr;
    int created_;
};

VideoDecodeParam Param(int videoType, int framerate) {
    return {1280, 720, videoType, framerate, 0};
}

std::vector<double> Column(const std::vector<std::string>& rows, size_t column) {
    std::vector<double> values;
    for (const std::string& row : rows) {
        size_t begin = 0;
        for (size_t i = 0; i < column; ++i) begin = row.find(',', begin) + 1;
        values.push_back(std::stod(row.substr(begin, row.find(',', begin) - begin)));
    }
    return values;
}

void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << "at " << i;
}

struct ContainerCase {
    const char* stream;
    int videoType;
    const char* output;
    const char* codec;
    const char* tag;
};

// Both codecs in both containers (".AVI" too, and a UTF-8 name): the tag, every frame, 40 ms steps, and
// pictures identical to the source's.
TEST(Mp4Writer, WritesEachCodecIntoEachContainerWhole) {
    const ContainerCase cases[] = {
        {"h264_720", 0, "h264.mp4", "h264", "avc1"},
        {"h264_720", 0, "h264.AVI", "h264", "H264"},
        {"h265_720", 1, "通道1.mp4", "hevc", "hvc1"},
        {"h265_720", 1, "h265.avi", "hevc", "HEVC"},
    };
    for (const ContainerCase& c : cases) {
        SCOPED_TRACE(c.output);
        const fs::path out = OutputDir() / c.output;
        const auto units = ReadAccessUnits(std::string(c.stream) + (c.videoType ? ".hevc" : ".h264"));
        {
            Writer writer(out, Param(c.videoType, 25));
            ASSERT_GE(writer.created(), 0);
            for (size_t i = 0; i < units.size(); ++i)
                ASSERT_GE(writer.Video(units[i], 1000000 + i * 40000), 0);
        }
        const auto stream = ProbeStream(out, "v", "codec_name,codec_tag_string,nb_read_frames");
        EXPECT_EQ(stream.at("codec_name"), c.codec);
        EXPECT_EQ(stream.at("codec_tag_string"), c.tag);
        EXPECT_EQ(stream.at("nb_read_frames"), std::to_string(units.size()));

        const auto packets = ProbePackets(out, "v", "dts_time,duration_time");
        std::vector<double> times, durations;
        for (size_t i = 0; i < units.size(); ++i) {
            times.push_back(0.04 * i);
            durations.push_back(0.04);
        }
        ExpectNear(Column(packets, 0), times);
        ExpectNear(Column(packets, 1), durations);
        EXPECT_EQ(FrameMd5(out), ReadFrameMd5(std::string(c.stream) + ".md5"));
    }
}

struct TimingCase {
    const char* name;
    int framerate;
    std::vector<uint64_t> written;  // microseconds
    std::vector<double> times;      // seconds: the packets' timestamps
    std::vector<double> durations;
};

// Each frame is shown at its own time from the first frame on and lasts until the next one; a frame whose
// time does not come after the one before follows it at the last step (the frame rate's duration at first,
// after snapping the rate to the recorders' rates), and the last frame lasts the last step up to a second.
TEST(Mp4Writer, FramesLastAsTheCallersTimesSay) {
    const TimingCase cases[] = {
        {"steady", 25, {0, 40000, 80000}, {0, 0.04, 0.08}, {0.04, 0.04, 0.04}},
        {"uneven", 25, {1000000, 1060000, 1080000}, {0, 0.06, 0.08}, {0.06, 0.02, 0.02}},
        {"half a second at 2 a second", 2, {1000000, 1500000, 2000000}, {0, 0.5, 1}, {0.5, 0.5, 0.5}},
        {"two second gap", 25, {1000000, 3000000, 3040000}, {0, 2, 2.04}, {2, 0.04, 0.04}},
        {"gap at the end", 25, {1000000, 1040000, 3040000}, {0, 0.04, 2.04}, {0.04, 2, 0.04}},
        {"time going back",
         25,
         {1000000, 1060000, 900000, 940000},
         {0, 0.06, 0.12, 0.16},
         {0.06, 0.06, 0.04, 0.04}},
        {"24 written as 25", 24, {5000000, 5000000, 5000000}, {0, 0.04, 0.08}, {0.04, 0.04, 0.04}},
        {"50 stays", 50, {5000000, 5000000, 5000000}, {0, 0.02, 0.04}, {0.02, 0.02, 0.02}},
        {"0 as 1", 0, {5000000, 5000000, 5000000}, {0, 1, 2}, {1, 1, 1}},
        {"negative as 1", -7, {5000000, 5000000, 5000000}, {0, 1, 2}, {1, 1, 1}},
    };
    const auto units = ReadAccessUnits("h264_720.h264");
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = OutputDir() / "timing.mp4";
        {
            Writer writer(out, Param(0, c.framerate));
            ASSERT_GE(writer.created(), 0);
            for (size_t i = 0; i < c.written.size(); ++i) ASSERT_GE(writer.Video(units[i], c.written[i]), 0);
        }
        const auto packets = ProbePackets(out, "v", "dts_time,duration_time");
        ExpectNear(Column(packets, 0), c.times);
        ExpectNear(Column(packets, 1), c.durations);
    }
}

// Frames before the first key frame, and audio offered before it, are dropped with -1; the key frame is the
// file's first picture.
TEST(Mp4Writer, NothingIsWrittenBeforeTheFirstKeyFrame) {
    const auto units = ReadAccessUnits("h264_720.h264");
    ASSERT_TRUE(units[5].key);
    ASSERT_FALSE(units[1].key || units[2].key);
    const fs::path out = OutputDir() / "late_key.mp4";
    {
        Writer writer(out, Param(0, 25));
        ASSERT_GE(writer.created(), 0);
        EXPECT_EQ(writer.Video(units[1], 0), -1);
        EXPECT_EQ(writer.Video(units[2], 40000), -1);
        EXPECT_EQ(writer.Audio(std::vector<uint8_t>(100, 0x21)), -1);
        for (size_t i = 5; i < units.size(); ++i) ASSERT_GE(writer.Video(units[i], i * 40000), 0);
    }
    const auto md5 = ReadFrameMd5("h264_720.md5");
    EXPECT_EQ(FrameMd5(out), std::vector<std::string>(md5.begin() + 5, md5.end()));
    const auto flags = ProbePackets(out, "v", "flags");
    ASSERT_FALSE(flags.empty());
    EXPECT_EQ(flags.front()[0], 'K');
}

std::vector<uint8_t> Concat(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    std::vector<uint8_t> joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
}

// Audio starts where the video stands (2.5 s: sample 20,000) and counts 1,024 samples a frame; ADTS headers,
// with and without checksum, are taken off, other frames are written as they are.
TEST(Mp4Writer, AudioFollowsTheVideoTimeLineWithoutAdtsHeaders) {
    const auto units = ReadAccessUnits("h264_720.h264");
    const std::vector<uint8_t> payload(100, 0x21);
    const std::vector<uint8_t> adts = {0xFF, 0xF1, 0x58, 0x40, 0x0D, 0x7F, 0xFC};
    const std::vector<uint8_t> adtsCrc = {0xFF, 0xF0, 0x58, 0x40, 0x0D, 0x7F, 0xFC, 0x12, 0x34};
    const std::vector<uint8_t> shortFrame = {0xFF, 0xF1, 0x58, 0x40, 0x0D};  // no room for a header
    const std::vector<std::vector<uint8_t>> frames = {Concat(adts, payload), Concat(adtsCrc, payload),
                                                      payload, shortFrame};
    const fs::path out = OutputDir() / "audio.mp4";
    {
        Writer writer(out, Param(0, 10));
        ASSERT_GE(writer.created(), 0);
        for (int i = 0; i < 25; ++i) ASSERT_GE(writer.Video(units[i % units.size()], 0), 0);
        for (const auto& frame : frames) ASSERT_GE(writer.Audio(frame), 0);
    }
    const auto packets = ProbePackets(out, "a", "pts,size");
    ExpectNear(Column(packets, 0), {20000, 21024, 22048, 23072});
    ExpectNear(Column(packets, 1), {100, 100, 100, 5});
    const std::vector<uint8_t> data = zvgpu::test::CommandBytes(
        "ffmpeg -v error -i " + zvgpu::test::Quoted(out) + " -map 0:a -c copy -f data -");
    const std::vector<uint8_t> expected = Concat(Concat(Concat(payload, payload), payload), shortFrame);
    EXPECT_EQ(data, expected);
}

// Audio frames given times sound at them on the pictures' time line: the encoder's priming before the first
// picture is cut by the MP4's edit list, a frame that would overlap the one before follows it, a gap stays.
TEST(Mp4Writer, TimedAudioSoundsAtItsTimesOnThePicturesTimeLine) {
    const auto units = ReadAccessUnits("h264_720.h264");
    const std::vector<uint8_t> frame(100, 0x21);
    const fs::path out = OutputDir() / "timed_audio.mp4";
    {
        Writer writer(out, Param(0, 25));
        ASSERT_GE(writer.created(), 0);
        for (size_t i = 0; i < units.size(); ++i) ASSERT_GE(writer.Video(units[i], 5000000 + i * 40000), 0);
        for (const uint64_t t : {4872000, 5000000, 5128000, 5200000, 6000000})
            ASSERT_GE(DIRADERU_WriteMp4AudioData(writer.slot(), frame.data(), 100, t, 0), 0);
    }
    ExpectNear(Column(ProbePackets(out, "a", "pts"), 0), {-1024, 0, 1024, 2048, 8000});
    EXPECT_EQ(ProbeStream(out, "a", "start_time").at("start_time"), "0.000000");
}

// Jittering frame times that round onto one AVI timestamp still give strictly increasing timestamps, and the
// whole stream decodes.
TEST(Mp4Writer, JitteredAviStaysMonotonicAndDecodesWhole) {
    const auto units = ReadAccessUnits("h264_720.h264");
    const uint64_t times[] = {1000000, 1040000, 1055000, 1070000, 1110000,
                              1125000, 1140000, 1180000, 1195000, 1210000};
    ASSERT_EQ(units.size(), std::size(times));
    const fs::path out = OutputDir() / "jitter.avi";
    {
        Writer writer(out, Param(0, 25));
        ASSERT_GE(writer.created(), 0);
        for (size_t i = 0; i < units.size(); ++i) ASSERT_GE(writer.Video(units[i], times[i]), 0) << i;
    }
    const auto dts = Column(ProbePackets(out, "v", "dts"), 0);
    ASSERT_EQ(dts.size(), units.size());
    for (size_t i = 1; i < dts.size(); ++i) EXPECT_GT(dts[i], dts[i - 1]);
    EXPECT_EQ(FrameMd5(out), ReadFrameMd5("h264_720.md5"));
}

// A path the writer cannot take leaves a writer in the slot that refuses frames and still closes.
TEST(Mp4Writer, RefusesPathsItCannotOpen) {
    const auto units = ReadAccessUnits("h264_720.h264");
    const std::string tooLong = (OutputDir() / std::string(520, 'a')).string().substr(0, 520);
    const struct {
        const char* name;
        std::string path;
    } cases[] = {{"520 bytes", tooLong}, {"missing folder", (OutputDir() / "none" / "x.mp4").string()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Writer writer(c.path, Param(0, 25));
        EXPECT_EQ(writer.created(), -1);
        EXPECT_EQ(writer.Video(units[0], 0), -1);
        EXPECT_EQ(writer.Audio(std::vector<uint8_t>(10, 1)), -1);
    }
    void* slot = nullptr;
    const VideoDecodeParam param = Param(0, 25);
    EXPECT_EQ(DIRADERU_CreateMp4FileInit(&slot, &param, nullptr, 0), -1);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(DIRADERU_CloseMp4File(&slot), 0);
}

// Writes frames into a file that may grow to 64 KiB only, until a write fails: exits with 0 when one gave a
// negative result.
void WriteUntilRefused(const fs::path& out, const std::vector<AccessUnit>& units) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    Writer writer(out, Param(0, 25));
    int result = writer.created();
    for (int i = 0; result >= 0 && i < 2000; ++i) {
        result = writer.Video(units[i % units.size()], 40000ull * i);
        if (result >= 0) result = writer.Audio(std::vector<uint8_t>(200, 0x21));
    }
    std::_Exit(result < 0 ? 0 : 1);
}

// A file that may not grow (a full disk) makes a write fail with a negative result, in both containers.
TEST(Mp4WriterDeathTest, WriteRefusedByTheSystemGivesANegativeResult) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto units = ReadAccessUnits("h264_720.h264");
    for (const char* name : {"limited.mp4", "limited.avi"}) {
        SCOPED_TRACE(name);
        EXPECT_EXIT(WriteUntilRefused(OutputDir() / name, units), testing::ExitedWithCode(0), "");
    }
}

// Writes a few frames, then lets the file grow no further (the disk is full) and closes it: exits with 0
// when the close answered the failed completion with a negative result.
void CloseOnAFullDisk(const fs::path& out, const std::vector<AccessUnit>& units) {
    std::signal(SIGXFSZ, SIG_IGN);
    void* slot = nullptr;
    const VideoDecodeParam param = Param(0, 25);
    if (DIRADERU_CreateMp4FileInit(&slot, &param, out.c_str(), 0) < 0) std::_Exit(2);
    for (int i = 0; i < 10; ++i) {
        const AccessUnit& unit = units[i % units.size()];
        if (DIRADERU_WriteMp4VideoData(&slot, unit.data.data(), static_cast<uint32_t>(unit.data.size()),
                                       unit.key ? 5 : 1, 40000ull * i, 0) < 0)
            std::_Exit(3);
    }
    const rlimit limit{static_cast<rlim_t>(fs::file_size(out)), static_cast<rlim_t>(fs::file_size(out))};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::_Exit(DIRADERU_CloseMp4File(&slot) < 0 ? 0 : 1);
}

// A file whose index and last frames cannot be written is not reported as complete.
TEST(Mp4WriterDeathTest, ACloseThatCannotCompleteTheFileFails) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto units = ReadAccessUnits("h264_720.h264");
    for (const char* name : {"unfinished.mp4", "unfinished.avi"}) {
        SCOPED_TRACE(name);
        EXPECT_EXIT(CloseOnAFullDisk(OutputDir() / name, units), testing::ExitedWithCode(0), "");
    }
}

}  // namespace
