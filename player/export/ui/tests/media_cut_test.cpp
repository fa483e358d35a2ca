// Cuts to MP4 and AVI through the media engine's writer, judged by ffprobe and by the decoded pictures'
// checksums against those of the source stream; a range without a key frame writes nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>

#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/export/core/cut_file_path.h"
#include "player/export/core/media_frame_rate.h"
#include "player/export/core/tests/cut_test_support.h"
#include "player/export/core/tests/media_judges.h"
#include "player/export/core/tests/recorder_folder_fixture.h"
#include "player/export/ui/engine_media_writer.h"
#include "player/shell/core/system_config.h"
#include "searchlib/tests/index_fixture.h"

namespace {

constexpr uint32_t kStart = 1700000000;

std::string FixtureStream(const std::string& name) {
    return "'" + std::string(std::getenv("ZV_BUILD_DIR")) + "/fixtures/play/" + name + "." + name + "'";
}

class MediaCutTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_SysTemInfo = SystemConfigInfo{};
        zv::PublishSystemInfo();
    }
    zv::cut::EngineMediaWriters engine;
    CutJobs jobs{&engine};
};

TEST_F(MediaCutTest, Mp4AndAviHoldTheRangesPicturesAndVoice) {
    for (const bool removeAudio : {false, true}) {
        g_SysTemInfo.bConvNoAudio = removeAudio;
        zv::PublishSystemInfo();
        cuttest::CutFixture cut(1, &jobs);
        const playtest::Stream stream = playtest::LoadStream("h264");
        const std::wstring source = playtest::WriteContainer(playtest::SpecOf(stream), "media.krd");
        ASSERT_TRUE(cut.Run({cuttest::CutJob(source, zv::cut::kCutMp4, kStart, kStart + 1, cut.out),
                             cuttest::CutJob(source, zv::cut::kCutAvi, kStart, kStart + 1, cut.out)}));
        const std::vector<std::string> files = cuttest::FilesUnder(cut.out);
        ASSERT_EQ(files, (std::vector<std::string>{"car/2023-11-14/AV1_221320_221321_T0C0_221320.avi",
                                                   "car/2023-11-14/AV1_221320_221321_T0C0_221320.mp4"}));
        for (const std::string& file : files) {
            SCOPED_TRACE(file);
            const std::filesystem::path path = cut.out / file;
            EXPECT_EQ(cuttest::Probe(path, "v", "stream=codec_name,width,height"), "h264\n320\n240\n");
            EXPECT_EQ(cuttest::Probe(path, "a", "stream=codec_name"), removeAudio ? "" : "aac\n");
            const double seconds = std::stod(cuttest::Probe(path, "v", "format=duration"));
            EXPECT_NEAR(seconds, 2.0, 1.1);
            EXPECT_EQ(cuttest::PictureSums("'" + path.string() + "'"),
                      cuttest::PictureSums(FixtureStream("h264")));
        }
        EXPECT_EQ(cut.grid.grid.FilesFailed(), 0u);
    }
}

// A range of one second holds that second's pictures: from its key frame, nothing past its end.
TEST_F(MediaCutTest, ARangeHoldsItsOwnSecondsPictures) {
    const std::wstring source =
        playtest::WriteContainer(playtest::SpecOf(playtest::LoadStream("h264")), "seconds.krd");
    const std::vector<std::string> all = cuttest::PictureSums(FixtureStream("h264"));
    ASSERT_EQ(all.size(), 50u);  // two seconds, a key frame each
    for (const uint32_t second : {0u, 1u}) {
        SCOPED_TRACE(second);
        cuttest::CutFixture cut(1, &jobs);
        ASSERT_TRUE(
            cut.Run({cuttest::CutJob(source, zv::cut::kCutMp4, kStart + second, kStart + second, cut.out)}));
        const std::vector<std::string> files = cuttest::FilesUnder(cut.out);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(cuttest::PictureSums("'" + (cut.out / files[0]).string() + "'"),
                  std::vector<std::string>(all.begin() + 25 * second, all.begin() + 25 * (second + 1)));
    }
}

TEST_F(MediaCutTest, H265IntoAnAviIsTaggedAndARangeWithoutKeyFrameWritesNothing) {
    cuttest::CutFixture cut(1, &jobs);
    const playtest::Stream stream = playtest::LoadStream("hevc");
    playtest::ContainerOptions options;
    options.codec = "H265";
    const std::wstring source = playtest::WriteContainer(playtest::SpecOf(stream, options), "hevc.krd");
    krdfix::Spec keyless = playtest::SpecOf(playtest::LoadStream("h264"));
    for (krdfix::Record& record : keyless.segments[0].records)
        record.bkey = record.kind == krdfix::kVideo ? 2 : 0;
    const std::wstring noKey = playtest::WriteContainer(keyless, "keyless.krd");
    PlayJobInfo keylessJob = cuttest::CutJob(noKey, zv::cut::kCutAvi, kStart, kStart + 1, cut.out);
    keylessJob.recordfileinfo.chnno = 2;
    ASSERT_TRUE(
        cut.Run({cuttest::CutJob(source, zv::cut::kCutAvi, kStart, kStart + 1, cut.out), keylessJob}));
    const std::vector<std::string> files = cuttest::FilesUnder(cut.out);
    ASSERT_EQ(files, std::vector<std::string>{"car/2023-11-14/AV1_221320_221321_T0C0_221320.avi"});
    EXPECT_EQ(cuttest::Probe(cut.out / files[0], "v", "stream=codec_name,codec_tag_string"), "hevc\nhvc1\n");
    EXPECT_EQ(cuttest::PictureSums("'" + (cut.out / files[0]).string() + "'"),
              cuttest::PictureSums(FixtureStream("hevc")));
    EXPECT_EQ(cut.grid.grid.FilesFailed(), 1u);
}

// A cut from a second inside a GOP of a recording on a card: the file starts at the key frame before the
// range and holds the asked start and end, each picture at its recorder time, and the voice clicks with its
// key frames at the start and at the end, in an MP4 and in the AVI remuxed from one.
TEST_F(MediaCutTest, ACutStartsAtTheKeyFrameBeforeItsRangeWithItsVoiceInStep) {
    const cuttest::RecorderFolder folder =
        cuttest::WriteRecorderFolder(cuttest::TempFolder("cut_card"), cuttest::StandardDay());
    const cuttest::WrittenRecording& recording = folder.At(1, cuttest::RecorderTime(7, 13, 20));
    const uint32_t start = cuttest::RecorderTime(7, 13, 22), end = cuttest::RecorderTime(7, 13, 38);
    for (const uint8_t type : {zv::cut::kCutMp4, zv::cut::kCutAvi}) {
        SCOPED_TRACE(int{type});
        cuttest::CutFixture cut(1, &jobs);
        const std::filesystem::path file =
            cut.RunToOneFile(cuttest::CutJobOf(recording, type, start, end, cut.out));
        ASSERT_FALSE(file.empty());
        // The AVI holds its first picture while its sound's priming plays (up to a picture interval).
        cuttest::ExpectRecorderPictures(file, start, end, type == zv::cut::kCutAvi ? 0.5 : 0);
        // Clicks at 07:13:20, :25, :30 and :35.
        cuttest::ExpectSoundInStep(cuttest::ShownPictures(file), cuttest::Clicks(file), 4);
    }
}

// A recording whose reading stops in its middle: a stretch of its file zeroed (the reader ends there), or an
// index entry that points past the file's end (the reader's -1 for a frame it lists). The MP4 and the
// container copy keep what was read up to there, completed and playable, and their rows say they are
// incomplete up to the last second read; nothing counts as failed.
TEST_F(MediaCutTest, AnOutputWhoseRecordingCannotBeReadToItsEndIsKeptAsIncomplete) {
    const uint32_t start = cuttest::RecorderTime(7, 13, 0), end = cuttest::RecorderTime(7, 22, 35);
    const uint32_t askedStart = cuttest::RecorderTime(7, 13, 10), askedEnd = cuttest::RecorderTime(7, 22, 30);
    const krdfix::Layout& layout = krdfix::LayoutOf(true);
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&, const krdfix::Built&)> damage;
    } const cases[] = {
        {"a zeroed middle",
         [](std::vector<uint8_t>& bytes, const krdfix::Built&) {
             std::fill(bytes.begin() + static_cast<ptrdiff_t>(bytes.size() * 4 / 10),
                       bytes.begin() + static_cast<ptrdiff_t>(bytes.size() * 6 / 10), 0);
         }},
        {"a frame past the file's end",
         [&](std::vector<uint8_t>& bytes, const krdfix::Built& built) {
             // The 50th picture of the fifth segment (a minute each) lies far past the end.
             krdfix::PutU32(bytes, built.segment_starts[4] + layout.msot + 28 * 50, 0x0FFFFF00);
         }},
    };
    for (const Case& c : cases) {
        for (const uint8_t type : {zv::cut::kCutMp4, zv::cut::kCutKrd}) {
            SCOPED_TRACE(std::string(c.name) + (type == zv::cut::kCutMp4 ? " mp4" : " krd"));
            const cuttest::RecorderFolder folder =
                cuttest::WriteRecorderFolder(cuttest::TempFolder("unreadable_card"), {{1, start, end, true}});
            const cuttest::WrittenRecording& recording = folder.recordings[0];
            std::vector<uint8_t> bytes = recording.built.bytes;
            c.damage(bytes, recording.built);
            zvtest::WriteBytes(recording.file.string(), bytes);

            cuttest::CutFixture cut(1, &jobs);
            const std::filesystem::path file =
                cut.RunToOneFile(cuttest::CutJobOf(recording, type, askedStart, askedEnd, cut.out));
            ASSERT_FALSE(file.empty());
            EXPECT_EQ(cut.grid.grid.FilesFailed(), 0u);
            std::vector<BatchProgressInfo> notes;
            for (const BatchProgressInfo& report : cut.Reports())
                if (report.fileNote != BatchFileNote::kNone) notes.push_back(report);
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_EQ(notes[0].fileNote, BatchFileNote::kIncomplete);
            const uint32_t reaches = notes[0].fileReaches;
            EXPECT_GT(reaches, askedStart + 60);
            EXPECT_LT(reaches, askedEnd - 60);

            // The pictures from the key frame of the asked start to the last one read, each once.
            const int first = cuttest::PictureAt(uint64_t{askedStart} * 1000);
            std::vector<std::string> sums = cuttest::PictureSums("'" + file.string() + "'");
            if (type == zv::cut::kCutKrd) {
                // The container copy, read by the test's own parser: whole, and its pictures the source's.
                const krdfix::Parsed parsed = krdfix::Parse(cuttest::ReadBytes(file));
                EXPECT_TRUE(parsed.errors.empty()) << testing::PrintToString(parsed.errors);
                EXPECT_EQ(parsed.start_time, askedStart);
                std::vector<uint64_t> copied, source;
                for (const krdfix::Row& row : parsed.rows)
                    if (row.kind == krdfix::kVideo) copied.push_back(row.hash);
                for (const krdfix::Row& row : recording.built.rows)
                    if (row.kind == krdfix::kVideo && row.time >= (askedStart - start) * 1000 &&
                        row.time < (reaches + 1 - start) * 1000)
                        source.push_back(row.hash);
                EXPECT_EQ(copied, source);
                continue;
            }
            EXPECT_EQ(cuttest::Probe(file, "v", "stream=codec_name"), "h264\n");
            ASSERT_FALSE(sums.empty());
            const int last = first + static_cast<int>(sums.size()) - 1;
            EXPECT_EQ(sums, cuttest::SourcePictureSums(first, last));
            EXPECT_EQ(cuttest::PictureTimeMs(last) / 1000, reaches);
        }
    }
}

// With the re-encode on, an H.265 recording becomes H.264 only when the settings ask for H.264; the file's
// percent stays below 100 until the re-encoded file stands under its name.
TEST_F(MediaCutTest, TheReencodeTurnsARecordingIntoTheOtherCodecOnly) {
    playtest::ContainerOptions options;
    options.codec = "H265";
    const std::wstring source =
        playtest::WriteContainer(playtest::SpecOf(playtest::LoadStream("hevc"), options), "reencode.krd");
    const size_t pictures = cuttest::PictureSums(FixtureStream("hevc")).size();
    for (const auto& [codec, expected] : {std::pair{1, "hevc\n"}, std::pair{0, "h264\n"}}) {
        SCOPED_TRACE(codec);
        g_SysTemInfo.bBackUpConvCompType = 1;
        g_SysTemInfo.backUpCompType = codec;
        zv::PublishSystemInfo();
        cuttest::CutFixture cut(1, &jobs);
        ASSERT_TRUE(cut.Run({cuttest::CutJob(source, zv::cut::kCutMp4, kStart, kStart + 1, cut.out)}));
        const std::vector<std::string> files = cuttest::FilesUnder(cut.out);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(cuttest::Probe(cut.out / files[0], "v", "stream=codec_name"), expected);
        EXPECT_EQ(cuttest::PictureSums("'" + (cut.out / files[0]).string() + "'").size(), pictures);
        std::vector<int> percents;
        for (const BatchProgressInfo& report : cut.Reports()) {
            if (!report.fileName.empty()) percents.push_back(report.filePercent);
        }
        ASSERT_FALSE(percents.empty());
        EXPECT_EQ(percents.back(), 100);
        for (size_t i = 0; i + 1 < percents.size(); ++i) EXPECT_LE(percents[i], 99) << i;
        EXPECT_EQ(cut.grid.grid.FilesFailed(), 0u);
    }
}

// A re-encode that fails (ffmpeg failing, or a job of no length) keeps the cut as the writer made it under
// its final name: the file's row says it was not re-encoded, and nothing counts as failed.
TEST_F(MediaCutTest, AFailedReencodeKeepsTheCutAsWritten) {
    playtest::ContainerOptions options;
    options.codec = "H265";
    const std::wstring source =
        playtest::WriteContainer(playtest::SpecOf(playtest::LoadStream("hevc"), options), "kept.krd");
    const std::vector<std::string> all = cuttest::PictureSums(FixtureStream("hevc"));
    g_SysTemInfo.bBackUpConvCompType = 1;
    g_SysTemInfo.backUpCompType = 0;
    zv::PublishSystemInfo();
    struct Case {
        const char* ffmpeg;  // a fake's script, or the real one
        uint32_t second;     // the last second of the range from kStart
        const char* file;
        size_t pictures;
    } const cases[] = {
        {"printf partial > \"$out\"; exit 1", 1, "car/2023-11-14/AV1_221320_221321_T0C0_221320.mp4", 50},
        {nullptr, 0, "car/2023-11-14/AV1_221320_221320_T0C0_221320.mp4", 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ffmpeg ? c.ffmpeg : "no length");
        std::optional<cuttest::FakeFfmpeg> ffmpeg;
        if (c.ffmpeg) ffmpeg.emplace(c.ffmpeg);
        cuttest::CutFixture cut(1, &jobs);
        ASSERT_TRUE(cut.Run({cuttest::CutJob(source, zv::cut::kCutMp4, kStart, kStart + c.second, cut.out)}));
        ASSERT_EQ(cuttest::FilesUnder(cut.out), std::vector<std::string>{c.file});
        const std::filesystem::path kept = cut.out / c.file;
        EXPECT_EQ(cuttest::Probe(kept, "v", "stream=codec_name"), "hevc\n");
        EXPECT_EQ(cuttest::PictureSums("'" + kept.string() + "'"),
                  std::vector<std::string>(all.begin(), all.begin() + static_cast<ptrdiff_t>(c.pictures)));
        EXPECT_EQ(cut.grid.grid.FilesFailed(), 0u);
        std::vector<BatchFileNote> notes;
        for (const BatchProgressInfo& report : cut.Reports())
            if (report.fileNote != BatchFileNote::kNone) notes.push_back(report.fileNote);
        EXPECT_EQ(notes, std::vector<BatchFileNote>{BatchFileNote::kNotConverted});
    }
}

// A PXN file is cut from its first picture even when the range begins later; its A-law voice becomes AAC;
// a header without a rate takes the rate its pictures' times give.
TEST_F(MediaCutTest, APxnFileIsCutFromItsBeginning) {
    const std::string build = std::getenv("ZV_BUILD_DIR");
    const std::string pxn = build + "/fixtures/pxn/";
    const std::filesystem::path alaw = cuttest::TempFolder("grec") / "alaw.grec";
    ASSERT_EQ(std::system((build + "/bin/grec_fixture_maker out='" + alaw.string() + "' video=" + pxn +
                           "h264.h264 packets=" + pxn + "h264.packets audio=" + pxn +
                           "audio.alaw encoding=6 rate_code=1")
                              .c_str()),
              0);
    const std::wstring previous = zv::GetProgramFolder();
    zv::SetProgramFolder(StringToWString(build + "/bin"));  // where the PXN library is
    cuttest::CutFixture cut(1, &jobs);
    PlayJobInfo hevc = cuttest::CutJob(StringToWString(pxn + "hevc.grec"), zv::cut::kCutAvi, kStart + 100,
                                       0xFFFFFFF0u, cut.out);
    hevc.recordfileinfo.chnno = 2;
    ASSERT_TRUE(cut.Run({cuttest::CutJob(StringToWString(alaw.string()), zv::cut::kCutMp4, kStart + 100,
                                         0xFFFFFFF0u, cut.out),
                         hevc}));
    zv::SetProgramFolder(previous);
    const std::vector<std::string> files = cuttest::FilesUnder(cut.out);
    ASSERT_EQ(files.size(), 2u);
    const bool aviFirst = files[0].ends_with(".avi");
    const std::filesystem::path avi = cut.out / files[aviFirst ? 0 : 1];
    const std::filesystem::path mp4 = cut.out / files[aviFirst ? 1 : 0];
    ASSERT_TRUE(mp4.string().ends_with(".mp4"));
    EXPECT_EQ(cuttest::Probe(mp4, "v", "stream=codec_name,width,height,r_frame_rate"),
              "h264\n320\n240\n25/1\n");
    EXPECT_EQ(cuttest::Probe(mp4, "a", "stream=codec_name"), "aac\n");
    EXPECT_EQ(cuttest::PictureSums("'" + mp4.string() + "'"), cuttest::PictureSums("'" + pxn + "h264.h264'"));
    EXPECT_EQ(cuttest::Probe(avi, "v", "stream=codec_name,r_frame_rate"), "hevc\n25/1\n");
    EXPECT_EQ(cuttest::PictureSums("'" + avi.string() + "'"), cuttest::PictureSums("'" + pxn + "hevc.hevc'"));
    EXPECT_EQ(cut.grid.grid.FilesFailed(), 0u);
}

TEST(MediaCutRates, FrameRatesOfRecordingsAndPxnFiles) {
    EXPECT_EQ(zv::cut::CutFrameRate(15003, 36000, 36600, 0), 25);
    EXPECT_EQ(zv::cut::CutFrameRate(15300, 36000, 36600, 0), 26);
    EXPECT_EQ(zv::cut::CutFrameRate(100, 10, 10, 12.7f), 12);
    EXPECT_EQ(zv::cut::MeasuredFrameRate(1000000, 1040000, 0), 25);
    EXPECT_EQ(zv::cut::MeasuredFrameRate(1000000, 1033366, 0), 30);
    EXPECT_EQ(zv::cut::MeasuredFrameRate(1000000, 1000000, 0), 25);
    EXPECT_EQ(zv::cut::MeasuredFrameRate(1000000, 1005000, 15), 15);  // 200 a second is no rate
}

}  // namespace
