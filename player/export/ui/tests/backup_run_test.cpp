// Backup runs through the media engine's writer: each channel's MP4 judged by ffprobe and by its decoded
// pictures against the source stream's, a recording of another codec in a file of its own, existing
// outputs kept, stops and refused writes leaving no file; grid videos made by the real ffmpeg judged by the
// colours at the cells' centres, and fake ffmpegs that fail, hang or run past their limit.
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "player/base/core/child_processes.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/export/core/backup_run.h"
#include "player/export/core/backup_search.h"
#include "player/export/core/tests/cut_test_support.h"
#include "player/export/core/tests/media_judges.h"
#include "player/export/core/tests/recorder_folder_fixture.h"
#include "player/export/ui/engine_media_writer.h"
#include "testing/wait_until.h"

namespace zv::backup {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kStart = 1700000000;  // 2023-11-14 22:13:20

// Sums of the raw fixture stream itself, the reference for what an MP4 must decode to: equal lists
// mean the same pictures in the same order. The name serves as folder entry and extension, so
// "h264" reads h264.h264. ZV_BUILD_DIR has to be set, since a null from getenv cannot become a
// std::string.
std::vector<std::string> StreamSums(const std::string& name) {
    return cuttest::PictureSums("'" + std::string(std::getenv("ZV_BUILD_DIR")) + "/fixtures/play/" + name +
                                "." + name + "'");
}

// A recording of the stream starting offset seconds after kStart, as an item of the search's results; its
// pictures carry no pts unless timed.
BackupFileItem Recording(const std::string& stream, uint32_t offset, int channel, bool audio = true,
                         bool timed = true) {
    playtest::ContainerOptions options;
    // A name other than "hevc" counts as H264, which covers both "h264" and "h264hd".
    options.codec = stream == "hevc" ? "H265" : "H264";
    options.audio = audio;
    krdfix::Spec spec = playtest::SpecOf(playtest::LoadStream(stream), options);
    spec.start_time = kStart + offset;
    // The HD stream needs its own size in the container's spec; the other streams keep the size
    // that SpecOf gives them.
    if (stream == "h264hd") {
        spec.width = 1280;
        spec.height = 720;
    }
    // Moves the pictures' times, in microseconds, by the recording's offset, so an offset of 2
    // adds 2000000 and the second recording follows the first. The multiplication is done in 64
    // bits because 32 bits would overflow from an offset of 4295 seconds. A pts of 0 stands for no
    // time.
    for (krdfix::Record& record : spec.segments[0].records)
        if (record.kind == krdfix::kVideo) record.pts = timed ? record.pts + uint64_t{offset} * 1000000 : 0;
    BackupFileItem item;
    item.nChannel = channel;
    item.nStartTime = kStart + offset;
    // A recording is filed as two seconds long, so offsets 0 and 2 join without a gap. The output
    // names in the tests follow from these bounds.
    item.nEndTime = kStart + offset + 2;
    // Channel, offset and stream tell the containers apart. Calls that differ only in audio or
    // timed write the same name, so such recordings cannot be used side by side.
    item.strRecordPath = playtest::WriteContainer(
        spec, "ch" + std::to_string(channel) + "_" + std::to_string(offset) + "_" + stream + ".krd");
    return item;
}

// Keys the items by start time, the form in which the backup takes a channel's recordings. The
// list comes by value so that its items can be moved into the map.
FileItemMap Channel(std::vector<BackupFileItem> items) {
    FileItemMap map;
    for (BackupFileItem& item : items) map.emplace(item.nStartTime, std::move(item));
    return map;
}

// Wires a backup context to the real media engine and to a progress queue the test can read. The
// context only points at engine and progress, so they are declared before it and outlive it. The
// backup folder is handed over with a slash at its end.
class BackupRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        out = cuttest::TempFolder("backup_out");
        context.media = &engine;
        context.progress = &progress;
        context.backupDir = StringToWString(out.string()) + L"/";
    }
    // Empties the queue: a second call returns only what was reported since the first. Tests rely
    // on this to count the events of one run.
    std::vector<BackupProgressEvent> Events() {
        std::vector<BackupProgressEvent> events;
        while (const auto event = progress.Take()) events.push_back(*event);
        return events;
    }

    cut::EngineMediaWriters engine;
    BackupProgress progress;
    ChannelBackupContext context;
    fs::path out;
};

// Two recordings of one codec and size must come out as a single MP4 with the pictures of both,
// once with the voice and once without it.
TEST_F(BackupRunTest, AChannelsRecordingsGoIntoOneMp4WithTheirPicturesAndVoice) {
    for (const bool removeAudio : {false, true}) {
        SCOPED_TRACE(removeAudio);
        // Both passes produce the same file name, and an existing output is kept. Without this
        // removal the second pass would be judged by the first pass's MP4, which still has the
        // voice.
        fs::remove_all(out);
        context.removeAudio = removeAudio;
        const FileItemMap channel = Channel({Recording("h264", 0, 1), Recording("h264", 2, 1)});
        // The last three arguments are the id that the progress event carries, the number of
        // channels in the row and this channel's place among them. The first of two channels done
        // gives 50 percent, as checked below.
        const ChannelBackupResult result = CombinMultibyteKrdToMp4(context, channel, L"S1", L"car", 4, 2, 1);
        ASSERT_TRUE(result.done);
        // The name joins the first recording's start and the last one's end: 22:13:20, and
        // 22:13:20 plus 2 plus 2 seconds, 22:13:24.
        EXPECT_EQ(cuttest::FilesUnder(out),
                  std::vector<std::string>{"car/2023-11-14/AV1/AV1_20231114221320_20231114221324.mp4"});
        const fs::path mp4 = out / "car/2023-11-14/AV1/AV1_20231114221320_20231114221324.mp4";
        EXPECT_EQ(result.files, std::vector<std::wstring>{StringToWString(mp4.string())});
        EXPECT_EQ(cuttest::Probe(mp4, "v", "stream=codec_name,width,height"), "h264\n320\n240\n");
        EXPECT_EQ(cuttest::Probe(mp4, "a", "stream=codec_name"), removeAudio ? "" : "aac\n");
        EXPECT_NEAR(std::stod(cuttest::Probe(mp4, "v", "format=duration")), 4.0,
                    1.0 + 1.0);  // a second and a GOP
        std::vector<std::string> twice = StreamSums("h264");
        // A copy is needed because a vector must not be given a range of its own elements to
        // insert: growing it could invalidate the iterators being read.
        const std::vector<std::string> once = twice;
        twice.insert(twice.end(), once.begin(), once.end());
        EXPECT_EQ(cuttest::PictureSums("'" + mp4.string() + "'"), twice);
        EXPECT_EQ(result.info.width, 320);
        EXPECT_GT(result.info.frameRate, 0);
        EXPECT_EQ(result.info.firstFrameTime, uint64_t{kStart} * 1000000);
        // Draining the queue here also keeps this pass's event out of the next pass's count.
        const std::vector<BackupProgressEvent> events = Events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].id, 4);
        EXPECT_EQ(events[0].percent, 50);
        EXPECT_TRUE(progress.Failures().empty());
    }
}

// Pictures without a pts are taken where they lie, with the voice beside them.
TEST_F(BackupRunTest, PicturesWithoutTimesAreTakenWhereTheyLie) {
    const FileItemMap channel =
        Channel({Recording("h264", 0, 1, true, false), Recording("h264", 2, 1, true, false)});
    const ChannelBackupResult result = CombinMultibyteKrdToMp4(context, channel, L"", L"car", 0, 1, 1);
    ASSERT_TRUE(result.done);
    ASSERT_EQ(result.files.size(), 1u);
    const fs::path mp4 = WStringToString(result.files[0]);
    const std::vector<std::string> once = StreamSums("h264");
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(cuttest::PictureSums("'" + mp4.string() + "'"), twice);
    // The sound has to last as long as both recordings together, so neither one's voice may be
    // dropped or laid over the other's. Half a second either way is allowed.
    EXPECT_NEAR(std::stod(cuttest::Probe(mp4, "a", "stream=duration")), 4.0, 0.5);
}

// The two H264 recordings, 22:13:20 to 22:13:24, share one file and the HEVC one, 22:13:24 to
// 22:13:26, gets the second. The same backup is then run again over its own outputs.
TEST_F(BackupRunTest, ARecordingOfAnotherCodecStartsAFileOfItsOwnAndAnExistingOutputIsKept) {
    const FileItemMap channel = Channel(
        {Recording("h264", 0, 2, false), Recording("h264", 2, 2, false), Recording("hevc", 4, 2, false)});
    const ChannelBackupResult result = CombinMultibyteKrdToMp4(context, channel, L"S1", L"car", 0, 1, 1);
    ASSERT_TRUE(result.done);
    const std::vector<std::string> files = cuttest::FilesUnder(out);
    ASSERT_EQ(files, (std::vector<std::string>{"car/2023-11-14/AV2/AV2_20231114221320_20231114221324.mp4",
                                               "car/2023-11-14/AV2/AV2_20231114221324_20231114221326.mp4"}));
    EXPECT_EQ(cuttest::Probe(out / files[1], "v", "stream=codec_name"), "hevc\n");
    EXPECT_EQ(cuttest::PictureSums("'" + (out / files[1]).string() + "'"), StreamSums("hevc"));
    EXPECT_EQ(result.files.size(), 2u);
    EXPECT_EQ(result.info.videoType, 0);

    // Puts plain text in place of the first MP4, so that any rewriting by the second run would
    // show in the file's content.
    std::ofstream(out / files[0], std::ios::trunc) << "kept";
    // Drops the first run's event, so that the count below is the second run's alone.
    Events();
    const ChannelBackupResult again = CombinMultibyteKrdToMp4(context, channel, L"S1", L"car", 3, 1, 1);
    EXPECT_TRUE(again.done);
    EXPECT_EQ(cuttest::ReadText(out / files[0]), "kept");
    // The kept file now holds only text, so the width and the first picture's time cannot have
    // been read from it; a kept output must still leave the info filled.
    EXPECT_EQ(again.info.width, 320);
    EXPECT_EQ(again.info.firstFrameTime, uint64_t{kStart} * 1000000);
    const std::vector<BackupProgressEvent> events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].percent, 100);
}

// Here the codec stays H264 and only the size changes, from 320x240 to 1280x720, which alone must
// split the output.
TEST_F(BackupRunTest, APictureSizeChangeStartsAFileOfItsOwnAndABlockedFolderFailsOnce) {
    const FileItemMap channel = Channel({Recording("h264", 0, 3, false), Recording("h264hd", 2, 3, false)});
    const ChannelBackupResult result = CombinMultibyteKrdToMp4(context, channel, L"", L"car", 0, 1, 1);
    ASSERT_TRUE(result.done);
    const std::vector<std::string> files = cuttest::FilesUnder(out);
    ASSERT_EQ(files, (std::vector<std::string>{"car/2023-11-14/AV3/AV3_20231114221320_20231114221322.mp4",
                                               "car/2023-11-14/AV3/AV3_20231114221322_20231114221324.mp4"}));
    EXPECT_EQ(cuttest::Probe(out / files[1], "v", "stream=width,height"), "1280\n720\n");
    EXPECT_EQ(cuttest::PictureSums("'" + (out / files[1]).string() + "'"), StreamSums("h264hd"));

    fs::remove_all(out);
    // A plain file at the folder's path makes creating anything below it fail, whatever rights the
    // tests run with. Removing write permission would not stop a run as root.
    std::ofstream(out) << "a file where the backup folder goes";
    for (int channel = 1; channel <= 2; ++channel)
        EXPECT_FALSE(CombinMultibyteKrdToMp4(context, Channel({Recording("h264", 0, channel)}), L"", L"car",
                                             0, 2, channel)
                         .done);
    // Both channels fail for the same reason, yet the user is to be told once, not once a channel.
    EXPECT_EQ(progress.Failures().size(), 1u);
    fs::remove(out);
}

TEST_F(BackupRunTest, AStopMidChannelAndARefusedWriteLeaveNoFile) {
    const FileItemMap channel = Channel({Recording("h264", 0, 1), Recording("h264", 2, 1)});
    int checks = 0;
    // The predicate counts its own calls: the first 60 answer no and the 61st answers stop. The
    // test depends on the backup asking often while it copies frames, not just between recordings.
    context.stopped = [&] { return ++checks > 60; };  // within the first recording's frames
    EXPECT_FALSE(CombinMultibyteKrdToMp4(context, channel, L"", L"car", 0, 1, 1).done);
    EXPECT_TRUE(cuttest::FilesUnder(out).empty());
    EXPECT_TRUE(Events().empty());
    // A stop asked for by the user is told neither as progress nor as a failure.
    EXPECT_TRUE(progress.Failures().empty());

    // The counter is already past 60, so the old predicate would stop the next run at its first
    // question.
    context.stopped = {};
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // Writing beyond the file size limit raises SIGXFSZ, which ends the process by default. With
    // the signal ignored the write fails with an error instead, which is the case under test.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be set
    // again without special rights.
    small.rlim_cur = 20000;
    setrlimit(RLIMIT_FSIZE, &small);
    const ChannelBackupResult refused = CombinMultibyteKrdToMp4(context, channel, L"", L"car", 0, 1, 1);
    // The limit applies to the whole process and is inherited by children, so it is lifted before
    // the checks and before anything else writes a file.
    setrlimit(RLIMIT_FSIZE, &previous);
    EXPECT_FALSE(refused.done);
    EXPECT_TRUE(cuttest::FilesUnder(out).empty());
    ASSERT_EQ(progress.Failures().size(), 1u);
    // The failure names the MP4 that could not be written, with the bounds of the whole channel.
    EXPECT_NE(progress.Failures()[0].find(L"AV1_20231114221320_20231114221324.mp4"), std::wstring::npos);
}

// The evidence folder's channels in a window, as the page's search files them.
ChannelFileMap SearchEvidence(
    const fs::path& base, uint32_t start, uint32_t end, uint16_t mask,
    const std::vector<cuttest::FolderRecording>& recordings = cuttest::StandardDay()) {
    // Lays the recordings down as a recorder's folder and runs the real search over it, so the
    // backup gets items as the search makes them and not ones built by hand.
    cuttest::WriteRecorderFolder(base / "card", recordings);
    BackupSearchCondition condition;
    // Bit 0 stands for channel 1: 0x1 asks for that channel alone and 0xF for channels 1 to 4.
    condition.wChannelMask = mask;
    TimeToSystemTime(start, condition.stStart);
    TimeToSystemTime(end, condition.stEnd);
    BackupSearch search({condition}, {condition.stStart, condition.stEnd, mask},
                        [](const HardDiskInfo&, const BackupListRow&, int, int) {});
    search.SearchLocalDiskFolder(base.string());
    // The at() calls throw when the search found nothing for the car, which fails the test at once
    // instead of backing up an empty map. The channels are returned by value, as the search ends
    // with this function.
    return search.Results().at(0).at(L"CAR");
}

// A backup of channel 1 from a second inside a GOP across two joins of recordings (07:13:20 and 07:13:40).
TEST_F(BackupRunTest, AChannelStartsAtTheKeyFrameBeforeItsWindowAndKeepsItsTimesAcrossJoins) {
    // The window opens at 07:13:07, two seconds after the key frame of 07:13:05. Pictures inside a
    // GOP cannot be decoded without their key frame, so the MP4 has to begin at 07:13:05, as the
    // last check confirms.
    const uint32_t start = cuttest::RecorderTime(7, 13, 7), end = cuttest::RecorderTime(7, 13, 55);
    const ChannelFileMap channels = SearchEvidence(cuttest::TempFolder("evidence_card"), start, end, 0x1);
    const ChannelBackupResult result = CombinMultibyteKrdToMp4(context, channels.at(1), L"", L"car", 0, 1, 1);
    ASSERT_TRUE(result.done);
    ASSERT_EQ(result.files.size(), 1u);
    const fs::path mp4 = WStringToString(result.files[0]);
    cuttest::ExpectRecorderPictures(mp4, start, end);
    // A click every 5 s from 07:13:05 to 07:13:55.
    cuttest::ExpectSoundInStep(cuttest::ShownPictures(mp4), cuttest::Clicks(mp4), 11);
    EXPECT_EQ(result.info.firstFrameTime, uint64_t{cuttest::RecorderTime(7, 13, 5)} * 1000000);
}

// The standard day's four channels in one grid, channel 1 (with the voice) from 07:13:10 on: the channels'
// joins lie at different times, and their cells still show the same recorder picture after channel 1 begins,
// between the joins and at the end; channel 1's voice clicks with its cell's key frames.
TEST_F(BackupRunTest, AGridsCellsShowTheSameRecorderTimeAcrossTheirJoins) {
    std::vector<cuttest::FolderRecording> recordings = cuttest::StandardDay();
    // Delays the first recording of the day, channel 1's, so that one cell has to wait while the
    // other three already run.
    recordings.front().start = cuttest::RecorderTime(7, 13, 10);
    const uint32_t start = cuttest::RecorderTime(7, 13, 7), end = cuttest::RecorderTime(7, 13, 55);
    const ChannelFileMap channels =
        SearchEvidence(cuttest::TempFolder("evidence_grid"), start, end, 0xF, recordings);
    CombineContext combine;
    combine.channels = context;
    combine.choice.optionsFound = true;
    combine.choice.useDefault = true;
    combine.infoDir = StringToWString(cuttest::TempFolder("evidence_info").string()) + L"/";
    ASSERT_TRUE(CombineMp4FilesToOne(combine, channels, L"", L"car", 0));
    // The name carries the bounds of the searched window, 07:13:07 and 07:13:55, although the
    // pictures begin at the key frame before it.
    const fs::path grid = out / "car/2024-02-29/AVALL/AVALL_20240229071307_20240229071355.mp4";
    ASSERT_TRUE(fs::exists(grid)) << testing::PrintToString(cuttest::FilesUnder(out));
    const std::vector<std::vector<cuttest::ShownPicture>> cells = cuttest::ShownPicturesInCells(grid, 2);
    // The grid's time zero is the others' key frame at 07:13:05, so channel 1, starting at
    // 07:13:10, appears 5 seconds in. A picture number of -1 means that none is shown.
    EXPECT_EQ(cuttest::PictureShownAt(cells[0], 4.9).picture, -1);  // black until channel 1 begins
    // Samples the moment channel 1 appears, a time between its joins (24 s is 07:13:29, between
    // 07:13:20 and 07:13:40) and one close to the end. A drift added at a join would show in the
    // later two.
    for (const double at : {5.0, 24.0, 48.0}) {
        SCOPED_TRACE(at);
        const int first = cuttest::PictureShownAt(cells[0], at).picture;
        EXPECT_GE(first, 0);
        for (int cell = 1; cell < 4; ++cell)
            EXPECT_LE(std::abs(cuttest::PictureShownAt(cells[static_cast<size_t>(cell)], at).picture - first),
                      1)
                << "cell " << cell;
    }
    // Channel 1 misses the click of 07:13:05, so ten remain, from 07:13:10 to 07:13:55 in steps of
    // 5 seconds.
    cuttest::ExpectSoundInStep(cells[0], cuttest::Clicks(grid), 10);
}

// Whether the centre of each cell of the grid video's picture at the time is lit (not black).
std::vector<bool> LitCells(const fs::path& video, int width, int height, int grid, const char* at = "0") {
    // Placed after the input, -ss makes ffmpeg decode up to the time, so the picture is the one
    // shown then. The gray output has one byte per pixel, row after row, which the index below
    // relies on.
    const std::string raw = cuttest::CommandOutput("ffmpeg -v error -i '" + video.string() + "' -ss " + at +
                                                   " -frames:v 1 -f rawvideo -pix_fmt gray -");
    std::vector<bool> lit;
    for (int c = 0; c < grid * grid; ++c) {
        // Centre of the cell in whole pixels. Cell 1 of a 2x2 grid at 640x480 gives x = 320 + 160
        // = 480 and y = 120, so byte 120 * 640 + 480 = 77280.
        const int x = (c % grid) * (width / grid) + width / grid / 2;
        const int y = (c / grid) * (height / grid) + height / grid / 2;
        const size_t at = static_cast<size_t>(y * width + x);
        // Output that is too short, as when ffmpeg fails, counts as unlit and is not read past its
        // end. The threshold of 40 lies above video black, which is 16 in limited range, and far
        // below white.
        lit.push_back(at < raw.size() && static_cast<unsigned char>(raw[at]) > 40);
    }
    return lit;
}

// A channel MP4 of one colour made by ffmpeg itself.
std::wstring ColourMp4(const fs::path& folder, int channel, int seconds = 3) {
    const fs::path path = folder / ("c" + std::to_string(channel) + ".mp4");
    // White fills the picture, so a cell's centre is lit wherever the channel is shown. The -y
    // lets a later case make the same channel's file again.
    cuttest::CommandOutput(
        "ffmpeg -v error -y -f lavfi -i color=c=white:s=320x240:r=25:d=" + std::to_string(seconds) +
        " -c:v libx264 -pix_fmt yuv420p '" + path.string() + "'");
    return StringToWString(path.string());
}

// The grid's side follows the highest channel number, not the number of channels: 4 gives 2x2, 5
// gives 3x3 and 10 gives 4x4. Cells run left to right and then down, so channel 5 has index 4, the
// middle of the 3x3 grid.
TEST(BackupCombineGraph, ChannelsSitInTheirCellsOfTheGrid) {
    const fs::path folder = cuttest::TempFolder("combine_graph");
    struct Case {
        std::vector<int> channels;
        int width, height, grid;
    } const cases[] = {
        {{1, 2, 3, 4}, 640, 480, 2},
        {{1, 5}, 1280, 720, 3},
        {{10}, 640, 480, 4},
    };
    for (const Case& c : cases) {
        CombineSlots slots{};
        for (const int channel : c.channels) {
            // A channel's slot is fixed at its number less one; slots of absent channels stay
            // zeroed and their cells black.
            CombineSlot& slot = slots[static_cast<size_t>(channel - 1)];
            slot.channel = channel;
            slot.path = ColourMp4(folder, channel);
            slot.start = kStart;
        }
        CombineSettings settings;
        settings.width = c.width;
        settings.height = c.height;
        CombineCommand command;
        command.rangeStart = kStart;
        command.duration = 2;
        command.encoder = "libx264";
        const fs::path video = folder / "grid.mp4";
        std::vector<std::string> args =
            CombineArguments(slots, settings, command, StringToWString(video.string()));
        // The arguments go through a shell here, and the single quotes keep the filter graph's
        // brackets and semicolons from being read by it.
        std::string line = "ffmpeg -v error";
        for (const std::string& arg : args) line += " '" + arg + "'";
        ASSERT_EQ(std::system(line.c_str()), 0);
        EXPECT_EQ(cuttest::Probe(video, "v", "stream=width,height"),
                  std::to_string(c.width) + "\n" + std::to_string(c.height) + "\n");
        // The colour files have no sound, so the grid must hold the video stream and nothing else.
        EXPECT_EQ(cuttest::CommandOutput("ffprobe -v error -show_entries stream=index -of csv=p=0 '" +
                                         video.string() + "'"),
                  "0\n");
        // The sources last 3 seconds and the command asks for 2, so the length must come from the
        // command.
        EXPECT_NEAR(std::stod(cuttest::Probe(video, "v", "format=duration")), 2.0, 0.1);
        std::vector<bool> expected(static_cast<size_t>(c.grid * c.grid), false);
        for (const int channel : c.channels) expected[static_cast<size_t>(channel - 1)] = true;
        EXPECT_EQ(LitCells(video, c.width, c.height, c.grid), expected);
    }
    CombineSlots slots{};
    slots[0] = {1, 320, 240, kStart, L"/a.mp4", 0};
    CombineSettings settings{1280, 720, 0, 25, 1};
    CombineCommand command{kStart, 0, 10, "libx264"};
    // 1280 / 3 is cut to 426 whole pixels, so the third column starts at 2 * 426 = 852.
    EXPECT_NE(CombineFilterGraph(slots, settings, command, 3).find("overlay=x=852:y=0"), std::string::npos);
    // A channel whose first picture comes a second later waits a second in its cell.
    slots[0] = {1, 320, 240, kStart, ColourMp4(folder, 1), uint64_t{kStart + 1} * 1000000};
    slots[1] = {2, 320, 240, kStart, ColourMp4(folder, 2), uint64_t{kStart} * 1000000};
    // Time zero of the grid: a channel's delay is its first picture's time less this one.
    command.baseTime = uint64_t{kStart} * 1000000;
    EXPECT_NE(CombineFilterGraph(slots, settings, command, 2).find("[0:v]setpts=PTS-STARTPTS+1/TB"),
              std::string::npos);
    // Half a second later, to the microsecond; the sound (channel 1's) keeps its place beside its pictures.
    slots[0].firstFrameTime = uint64_t{kStart} * 1000000 + 500001;
    EXPECT_NE(CombineFilterGraph(slots, settings, command, 2).find("[0:v]setpts=PTS-STARTPTS+0.500001/TB"),
              std::string::npos);
    const std::vector<std::string> args = CombineArguments(slots, settings, command, L"/grid.mp4");
    // An -itsoffset acts on the input that follows it, so it has to stand before channel 1's -i.
    // Channel 2 starts at the base time and gets none.
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 7),
              (std::vector<std::string>{"-y", "-itsoffset", "0.500001", "-i", WStringToString(slots[0].path),
                                        "-i", WStringToString(slots[1].path)}));
    // Inside single quotes a shell has no escape, so a quote in an argument closes the string,
    // adds an escaped quote and opens it again. The exec lets ffmpeg take over the shell's
    // process, so whoever watches or ends that process deals with ffmpeg itself.
    EXPECT_EQ(CombineScriptText("/usr/bin/ffmpeg", {"-i", "it's"}),
              "#!/bin/sh\nexec '/usr/bin/ffmpeg' '-i' 'it'\\''s'\n");
}

// Runs of two rows (channels 1 and 2 of car "A"; channel 1 of car "B") with the combine on.
class BackupRunnerTest : public BackupRunTest {
protected:
    void SetUp() override {
        BackupRunTest::SetUp();
        info = cuttest::TempFolder("backup_info");
        // Car A's channels run from 22:13:20 to 22:13:22 and from 22:13:21 to 22:13:23, so its row
        // spans 3 seconds; car B's spans 2. The names and length limits in the tests build on
        // these spans.
        results[0][L"A"][1] = Channel({Recording("h264", 0, 1)});
        results[0][L"A"][2] = Channel({Recording("h264", 1, 2)});
        results[0][L"B"][1] = Channel({Recording("h264", 0, 1)});
        settings.backupDir = context.backupDir;
        settings.infoDir = StringToWString(info.string()) + L"/";
        settings.combine = true;
        settings.combineChoice.optionsFound = true;
        settings.combineChoice.useDefault = true;
        rows = {{0, 0, L"S1", L"A", L"1,2"}, {1, 0, L"S1", L"B", L"1"}};
    }
    // Runs to its end; the events of the rows' final states.
    std::vector<BackupProgressEvent> RunToEnd(BackupRunner& runner,
                                              const std::function<void()>& whileRunning = {}) {
        // Atomic because the run goes on after Start returns, and its callbacks may come from
        // another thread than the one waiting here.
        std::atomic<bool> finished{false};
        // EXPECT and not ASSERT, since an ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(
            runner.Start(rows, results, settings, {[&] { finished = true; }, [&] { exceeded = true; }}));
        if (whileRunning) whileRunning();
        EXPECT_TRUE(test::WaitUntil([&] { return finished.load(); }));
        all = Events();
        std::vector<BackupProgressEvent> finals;
        // 100 and kRowFailed close a row; other percentages are steps on the way.
        for (const BackupProgressEvent& event : all)
            if (event.percent == 100 || event.percent == kRowFailed) finals.push_back(event);
        return finals;
    }
    static std::vector<std::pair<int, int>> Pairs(const std::vector<BackupProgressEvent>& events) {
        std::vector<std::pair<int, int>> pairs;
        for (const BackupProgressEvent& event : events) pairs.emplace_back(event.id, event.percent);
        return pairs;
    }
    // The Info folder is separate from the output folder, so any file found in it is one that a
    // run left behind.
    bool CommandFileLeft() const { return !cuttest::FilesUnder(info).empty(); }

    fs::path info;
    BackupResultMap results;
    BackupRunSettings settings;
    std::vector<BackupRowJob> rows;
    // Nothing clears this between runs, so in a test with two runs the one that must leave it
    // false has to come first.
    std::atomic<bool> exceeded{false};
    std::vector<BackupProgressEvent> all;  // every event of the last run, in order
};

TEST_F(BackupRunnerTest, EachRowsChannelsMergeIntoOneGridVideo) {
    BackupRunner runner(progress, &engine);
    const std::vector<BackupProgressEvent> finals = RunToEnd(runner);
    EXPECT_EQ(Pairs(finals), (std::vector<std::pair<int, int>>{{0, 100}, {1, 100}}));
    // A row's bar rises through its channels' copies and then the grid's encoding, and shows 100 only once
    // the grid video is made.
    for (const int row : {0, 1}) {
        std::vector<int> percents;
        for (const BackupProgressEvent& event : all)
            if (event.id == row) percents.push_back(event.percent);
        ASSERT_GE(percents.size(), 2u) << row;
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << testing::PrintToString(percents);
        EXPECT_EQ(std::count(percents.begin(), percents.end(), 100), 1) << testing::PrintToString(percents);
        EXPECT_EQ(percents.back(), 100);
    }
    // The grid runs from the earliest start to the latest end of the row's channels, 22:13:20 to
    // 22:13:23, a span that neither channel covers alone.
    const fs::path grid = out / "A/2023-11-14/AVALL/AVALL_20231114221320_20231114221323.mp4";
    ASSERT_TRUE(fs::exists(grid)) << testing::PrintToString(cuttest::FilesUnder(out));
    EXPECT_EQ(cuttest::Probe(grid, "v", "stream=width,height"), "320\n240\n");
    // Both channels carry a voice, but the grid video must have a single audio stream.
    EXPECT_EQ(cuttest::CommandOutput("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 '" +
                                     grid.string() + "'"),
              "video\naudio\n");
    EXPECT_TRUE(fs::exists(out / "B/2023-11-14/AVALL/AVALL_20231114221320_20231114221322.mp4"));
    // Channel 2 begins a second after channel 1: black in its cell until then.
    EXPECT_EQ(LitCells(grid, 320, 240, 2), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(LitCells(grid, 320, 240, 2, "1.5"), (std::vector<bool>{true, true, false, false}));
    EXPECT_FALSE(CommandFileLeft());
    EXPECT_TRUE(progress.Failures().empty());
    EXPECT_FALSE(exceeded);
}

TEST_F(BackupRunnerTest, AFailingOrLateFfmpegFailsItsRowAndKeepsAnEarlierGridVideo) {
    // This is the very path that the row's grid video would get. The fake ffmpeg leaves a partial
    // output, which must neither replace this file nor stay beside it as .part.mp4.
    const fs::path earlier = out / "A/2023-11-14/AVALL/AVALL_20231114221320_20231114221323.mp4";
    fs::create_directories(earlier.parent_path());
    std::ofstream(earlier) << "earlier";
    // Leaves car A's row only, so the last event and the single failure below belong to it.
    rows.pop_back();
    struct Case {
        const char* script;
        std::chrono::milliseconds limit;
    } const cases[] = {
        {"printf partial > \"$out\"; exit 1", std::chrono::milliseconds(0)},
        {"printf partial > \"$out\"; sleep 30", std::chrono::milliseconds(300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A new script for the pass: the first exits with an error, the second sleeps far beyond
        // its 300 ms limit, so only the limit can end it in time.
        cuttest::FakeFfmpeg ffmpeg(c.script);
        settings.combineLimit = c.limit;
        BackupRunner runner(progress, &engine);
        const std::vector<BackupProgressEvent> finals = RunToEnd(runner);
        ASSERT_FALSE(finals.empty());
        EXPECT_EQ(Pairs({finals.back()}), (std::vector<std::pair<int, int>>{{0, kRowFailed}}));
        EXPECT_EQ(cuttest::ReadText(earlier), "earlier");
        EXPECT_FALSE(fs::exists(out / "A/2023-11-14/AVALL/AVALL_20231114221320_20231114221323.part.mp4"));
        EXPECT_FALSE(CommandFileLeft());
        // The progress object outlives the runner, so a count of one in the second pass also shows
        // that the first pass's failure is not added to it.
        ASSERT_EQ(progress.Failures().size(), 1u);
        EXPECT_NE(progress.Failures()[0].find(L"AVALL_"), std::wstring::npos);
        // Polls, because the end of the run may be told a moment before the child is struck from
        // the list.
        EXPECT_TRUE(
            test::WaitUntil([] { return ChildProcesses::Instance().CountOfTag(ChildTag::kBackup) == 0; }));
    }
}

TEST_F(BackupRunnerTest, TheEndButtonEndsAHangingFfmpegAndItsGroup) {
    const fs::path helper = cuttest::TempFolder("helper") / "pid";
    // The sleep is a child of the script, and its pid is noted so the test can look for it. Ending
    // only the script's process would leave the sleep running, so this shows that the whole group
    // is ended.
    cuttest::FakeFfmpeg ffmpeg("sleep 30 & echo $! > '" + helper.string() + "'; wait");
    BackupRunner runner(progress, &engine);
    const std::vector<BackupProgressEvent> finals = RunToEnd(runner, [&] {
        // The shell creates the file before echo writes to it, so existence alone could leave an
        // empty pid to read later.
        ASSERT_TRUE(test::WaitUntil([&] { return fs::exists(helper) && fs::file_size(helper) > 0; }));
        EXPECT_TRUE(CommandFileLeft());  // the command lies in the Info folder while ffmpeg runs
        runner.EndBackUp();
    });
    ASSERT_FALSE(finals.empty());
    EXPECT_EQ(Pairs({finals.back()}), (std::vector<std::pair<int, int>>{{0, kRowFailed}}));
    const pid_t sleeper = std::stoi(cuttest::ReadText(helper));
    // Signal 0 sends nothing and only asks whether the process exists. A process that has ended
    // still counts until it is reaped, hence the wait.
    EXPECT_TRUE(test::WaitUntil([&] { return ::kill(sleeper, 0) != 0; }));
    EXPECT_EQ(ChildProcesses::Instance().CountOfTag(ChildTag::kBackup), 0);
    EXPECT_FALSE(CommandFileLeft());
    EXPECT_TRUE(progress.Failures().empty());  // a stop is no failure
    EXPECT_FALSE(fs::exists(out / "B"));       // the next row never started
}

TEST_F(BackupRunnerTest, ACombineOfTheLongestLengthRunsAndOneSecondMoreEndsTheRun) {
    // Whether the grid succeeds does not matter here, so ffmpeg fails at once; only the length
    // check before it is judged.
    cuttest::FakeFfmpeg ffmpeg("exit 1");
    settings.maxCombineSeconds = 3;  // row A spans 3 s
    {
        BackupRunner runner(progress, &engine);
        RunToEnd(runner);
        EXPECT_FALSE(exceeded);
        // Channel 2's folder exists only if the row got past the length check and its copies were
        // made.
        EXPECT_TRUE(fs::exists(out / "A/2023-11-14/AV2"));
    }
    fs::remove_all(out);
    settings.maxCombineSeconds = 2;
    BackupRunner runner(progress, &engine);
    // Car B's 2 seconds would fit the limit, yet neither row reaches a final state: one row that
    // is too long ends the whole run. The finish callback still comes, as RunToEnd waits for it.
    EXPECT_TRUE(RunToEnd(runner).empty());
    EXPECT_TRUE(exceeded);
    EXPECT_FALSE(fs::exists(out / "A"));
}

TEST_F(BackupRunnerTest, WithoutCombineEveryChannelIsBackedUpAndASecondStartWaitsForTheFirst) {
    settings.combine = false;
    BackupRunner runner(progress, &engine);
    std::atomic<bool> finished{false};
    ASSERT_TRUE(runner.Start(rows, results, settings, {[&] { finished = true; }, {}}));
    // Has to follow the first Start directly, while that run is still at work; a runner refuses a
    // second run until then.
    EXPECT_FALSE(runner.Start(rows, results, settings, {}));
    ASSERT_TRUE(test::WaitUntil([&] { return finished.load(); }));
    // The list is compared whole, so a grid video made in spite of the setting would fail the test
    // too.
    EXPECT_EQ(cuttest::FilesUnder(out),
              (std::vector<std::string>{"A/2023-11-14/AV1/AV1_20231114221320_20231114221322.mp4",
                                        "A/2023-11-14/AV2/AV2_20231114221321_20231114221323.mp4",
                                        "B/2023-11-14/AV1/AV1_20231114221320_20231114221322.mp4"}));
}

}  // namespace
}  // namespace zv::backup
