// The file combiner through the engine's exports, judged by ffprobe and ffmpeg.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "zvgpu/include/zvgpu.h"
#include "zvgpu/tests/video_fixture.h"

namespace {

namespace fs = std::filesystem;
using zvgpu::test::CommandOutput;

// Falls back to the working directory when ZV_BUILD_DIR is unset. The extension is added here, so
// callers pass bare names such as "red".
std::string Input(const std::string& name) {
    const char* build = std::getenv("ZV_BUILD_DIR");
    return std::string(build ? build : ".") + "/fixtures/combine/" + name + ".mp4";
}

// Takes the full file name, extension included, because the extension decides the container. A
// file left by an earlier run is removed first, so a combine that writes nothing cannot pass on
// old output.
std::string Output(const std::string& name) {
    const char* build = std::getenv("ZV_BUILD_DIR");
    const fs::path folder = fs::path(build ? build : ".") / "combine-out";
    fs::create_directories(folder);
    fs::remove(folder / name);
    return (folder / name).string();
}

// The defaults give a 2 by 2 grid on a 1280x720 canvas, so a test that changes neither works with
// cells of 640x360.
struct Combine {
    int grid = 4;
    int width = 1280;
    int height = 720;
    int rate = 25;
    std::vector<std::pair<std::string, int>> inputs;  // path and cell
};

// Runs a whole combine: the result of DIRADERU_StartCombin.
int RunCombine(const std::string& output, const Combine& c) {
    // The first call fills this handle and the later calls take its address, so that the last one
    // can set it back to null.
    EngineHandle slot = nullptr;
    const VideoDecodeParam video{c.width, c.height, 0, c.rate, 0};
    CombineGridParam grid{};
    // The count is announced here, before any file is named. DIRADERU_StartCombin fails with 1
    // when it differs from the number of files handed over later.
    grid.inputCount = static_cast<int32_t>(c.inputs.size());
    grid.gridCount = c.grid;
    EXPECT_EQ(DIRADERU_InitOutputAviParam(&slot, output.c_str(), &video, &grid), 0);
    std::vector<CombineInputFile> files(c.inputs.size());
    for (size_t i = 0; i < c.inputs.size(); ++i) {
        // The vector's elements start zeroed and at most size minus one bytes are copied, so the
        // path keeps its terminating zero even when it is cut.
        std::strncpy(files[i].path, c.inputs[i].first.c_str(), sizeof files[i].path - 1);
        files[i].cell = c.inputs[i].second;
    }
    EXPECT_EQ(DIRADERU_InitInputAvisParam(&slot, files.data(), static_cast<int32_t>(files.size())), 0);
    // The result is kept, not asserted, because some callers expect a failure. The handle is
    // released below in either case.
    const int result = DIRADERU_StartCombin(&slot);
    EXPECT_EQ(DIRADERU_EndCombin(&slot), 0);
    EXPECT_EQ(slot, nullptr);
    return result;
}

// With -count_frames ffprobe decodes the stream, so nb_read_frames is the number of pictures that
// really decode, not a figure from the header. Each entry comes back as a key=value line.
std::string Probe(const std::string& path, const std::string& entries) {
    return CommandOutput("ffprobe -v error -select_streams v:0 -count_frames -show_entries " + entries +
                         " -of default=nw=1 '" + path + "'");
}

// Picture n of a file, decoded by ffmpeg.
zvgpu::test::RgbImage Picture(const std::string& path, int n) {
    // The number goes into the name, so picture 12 of four.mp4 lands in four.mp4.12.png and
    // pictures of one file do not overwrite each other.
    const std::string png = path + "." + std::to_string(n) + ".png";
    // The backslash keeps the comma inside eq(n,12) from being read as the separator between two
    // filters. Pictures count from 0.
    CommandOutput("ffmpeg -v error -y -i '" + path + "' -vf 'select=eq(n\\," + std::to_string(n) +
                  ")' -frames:v 1 '" + png + "'");
    return zvgpu::test::DecodeImage(png);
}

struct Rgb {
    int r, g, b;
};
// Pixels are packed row by row, three bytes each: (320, 180) in a picture 1280 wide starts at (180
// * 1280 + 320) * 3 = 692160. The at() calls throw for an offset past the end.
Rgb PixelAt(const zvgpu::test::RgbImage& image, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * image.width + x) * 3;
    return {image.rgb.at(at), image.rgb.at(at + 1), image.rgb.at(at + 2)};
}
// Colour conversion and lossy encoding shift the values a little, so each channel may differ by up
// to 24.
void ExpectColour(const Rgb& pixel, const Rgb& want) {
    EXPECT_NEAR(pixel.r, want.r, 24);
    EXPECT_NEAR(pixel.g, want.g, 24);
    EXPECT_NEAR(pixel.b, want.b, 24);
}

// Green is 128, not 255, as in the named colour "green" of CSS and ffmpeg.
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 128, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0}, kBlack{0, 0, 0};

// Cells count left to right, then top to bottom. The four points sampled are the centres of the
// 640x360 cells, for example (960, 180) for cell 1, whose corner is at (640, 0).
TEST(FileCombine, FourInputsFillTheirCellsOfTheGrid) {
    const std::string out = Output("four.mp4");
    Combine c;
    c.inputs = {{Input("red"), 0}, {Input("green"), 1}, {Input("blue"), 2}, {Input("yellow"), 3}};
    ASSERT_EQ(RunCombine(out, c), 0);
    EXPECT_EQ(Probe(out, "stream=codec_name,width,height,nb_read_frames"),
              "codec_name=h264\nwidth=1280\nheight=720\nnb_read_frames=25");
    const auto picture = Picture(out, 12);
    // The pixel offsets depend on the width, so a wrong size stops the test before any colour is
    // read.
    ASSERT_EQ(picture.width, 1280);
    ExpectColour(PixelAt(picture, 320, 180), kRed);
    ExpectColour(PixelAt(picture, 960, 180), kGreen);
    ExpectColour(PixelAt(picture, 320, 540), kBlue);
    ExpectColour(PixelAt(picture, 960, 540), kYellow);
}

// Cells are 1920 / 3 = 640 by 1080 / 3 = 360. Cell 5 sits in column 5 % 3 = 2 and row 5 / 3 = 1,
// so its corner is at (1280, 360).
TEST(FileCombine, CellFiveOfNinePlacesItsInputAndLeavesTheOthersBlack) {
    const std::string out = Output("nine.mp4");
    Combine c;
    c.grid = 9;
    c.width = 1920;
    c.height = 1080;
    c.inputs = {{Input("green"), 5}};
    ASSERT_EQ(RunCombine(out, c), 0);
    const auto picture = Picture(out, 3);
    ASSERT_EQ(picture.width, 1920);
    ExpectColour(PixelAt(picture, 1280 + 320, 360 + 180), kGreen);
    // Five pixels either side of the cell's left edge must differ, which catches a shifted or
    // oversized picture that the centre point would miss.
    ExpectColour(PixelAt(picture, 1285, 365), kGreen);
    ExpectColour(PixelAt(picture, 1275, 365), kBlack);
    ExpectColour(PixelAt(picture, 320, 180), kBlack);
    // This is the centre of cell 7, in the row below, while the point before it is the centre of
    // cell 0.
    ExpectColour(PixelAt(picture, 960, 900), kBlack);
}

// The canvas asked for is still 1280x720, yet the file must have the input's own 320x240: with one
// cell the picture size comes from the input.
TEST(FileCombine, OneCellPassesThePicturesThroughUnscaledInOrder) {
    const std::string out = Output("one.mp4");
    Combine c;
    c.grid = 1;
    c.inputs = {{Input("moving_b"), 0}};
    ASSERT_EQ(RunCombine(out, c), 0);
    EXPECT_EQ(Probe(out, "stream=width,height,nb_read_frames"), "width=320\nheight=240\nnb_read_frames=50");
    // Every output picture matches the input picture of the same number (B-frames on both sides).
    const std::string psnr =
        CommandOutput("ffmpeg -v error -i '" + out + "' -i '" + Input("moving_b") +
                      "' -lavfi '[0:v][1:v]psnr=stats_file=-' -f null - | "
                      "sed -n 's/.*psnr_avg:\\([0-9.inf]*\\).*/\\1/p' | sort -g | head -1");
    // std::stod throws on an empty string, so a failed command must stop the test here. The
    // pipeline leaves the lowest value of all pictures, so a single lost or swapped picture is
    // enough to fail; "inf", for identical pictures, still parses.
    ASSERT_FALSE(psnr.empty());
    EXPECT_GT(std::stod(psnr), 30.0);
    // Picture times rise by one frame interval.
    std::istringstream times(
        CommandOutput("ffprobe -v error -select_streams v:0 -show_entries frame=pts_time "
                      "-of default=nw=1:nk=1 '" +
                      out + "'"));
    // A negative value means no picture was read yet, so the first time is not compared. The step
    // expected is 1 / 25 = 0.04 seconds.
    double previous = -1, time = 0;
    int count = 0;
    while (times >> time) {
        if (previous >= 0) {
            EXPECT_NEAR(time - previous, 0.04, 0.001) << "picture " << count;
        }
        previous = time;
        ++count;
    }
    // Without this count an empty listing would skip the loop and pass.
    EXPECT_EQ(count, 50);
}

TEST(FileCombine, MovingCellMatchesTheScaledInputPictureByPicture) {
    const std::string out = Output("moving_grid.mp4");
    Combine c;
    c.inputs = {{Input("moving_b"), 0}, {Input("moving_nob"), 3}};
    ASSERT_EQ(RunCombine(out, c), 0);
    EXPECT_EQ(Probe(out, "stream=nb_read_frames"), "nb_read_frames=50");
    // Cell 0 is cut out of the canvas and compared with the input stretched to 640x360. The scale
    // ignores the 4:3 shape of the 320x240 input, as the grid does.
    const std::string psnr = CommandOutput(
        "ffmpeg -v error -i '" + out + "' -i '" + Input("moving_b") +
        "' -lavfi '[0:v]crop=640:360:0:0[c];[1:v]scale=640:360[s];[c][s]psnr=stats_file=-' -f null - | "
        "sed -n 's/.*psnr_avg:\\([0-9.inf]*\\).*/\\1/p' | sort -g | head -1");
    ASSERT_FALSE(psnr.empty());
    EXPECT_GT(std::stod(psnr), 28.0);
}

// Thirty pictures at 15 a second last 2.0 seconds, and the duration may be off by one picture
// interval.
TEST(FileCombine, TheOutputRunsAtItsInputsRateAndLastsAsLong) {
    const std::string out = Output("slow.mp4");
    Combine c;
    c.rate = 15;
    c.inputs = {{Input("red15"), 0}, {Input("blue15"), 1}};
    ASSERT_EQ(RunCombine(out, c), 0);
    EXPECT_EQ(Probe(out, "stream=r_frame_rate,nb_read_frames"), "r_frame_rate=15/1\nnb_read_frames=30");
    const double duration =
        std::stod(CommandOutput("ffprobe -v error -show_entries format=duration "
                                "-of default=nw=1:nk=1 '" +
                                out + "'"));
    EXPECT_NEAR(duration, 2.0, 1.0 / 15);
}

// The upper-case AVI must act like the lower-case one, and an unknown extension must fall back to
// an MPEG program stream. "matroska,webm" is the single name ffprobe gives to the reader of both
// formats.
TEST(FileCombine, TheExtensionChoosesTheContainer) {
    struct Case {
        const char* name;
        const char* format;
    } const cases[] = {
        {"grid.avi", "avi"}, {"grid.AVI", "avi"}, {"grid.xyz", "mpeg"}, {"grid.mkv", "matroska,webm"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string out = Output(k.name);
        Combine c;
        c.inputs = {{Input("red"), 0}, {Input("green"), 3}};
        ASSERT_EQ(RunCombine(out, c), 0);
        EXPECT_EQ(CommandOutput("ffprobe -v error -show_entries format=format_name -of default=nw=1:nk=1 '" +
                                out + "'"),
                  k.format);
    }
}

// RunCombine expects both set-up calls to succeed, so these faults must surface as result 1 from
// the start call and not earlier. A grid of 4 takes cells 0 to 3, which makes 4 the first one
// outside.
TEST(FileCombine, BadCountsAndPathsFailWithoutOutput) {
    struct Case {
        const char* what;
        int grid;
        std::vector<std::pair<std::string, int>> inputs;
    } const cases[] = {
        {"grid of 5", 5, {{Input("red"), 0}}},       {"grid of 0", 0, {{Input("red"), 0}}},
        {"cell outside", 4, {{Input("red"), 4}}},    {"negative cell", 4, {{Input("red"), -1}}},
        {"missing file", 4, {{Input("absent"), 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string out = Output("bad.mp4");
        Combine c;
        c.grid = k.grid;
        c.inputs = k.inputs;
        EXPECT_EQ(RunCombine(out, c), 1);
        // A small file holding no more than a header is tolerated. The size is asked for after the
        // existence check because file_size throws when the file is missing.
        EXPECT_FALSE(fs::exists(out) && fs::file_size(out) > 4096);
    }

    EngineHandle slot = nullptr;
    const VideoDecodeParam video{1280, 720, 0, 25, 0};
    CombineGridParam grid{};
    grid.inputCount = 2;
    grid.gridCount = 4;
    ASSERT_EQ(DIRADERU_InitOutputAviParam(&slot, Output("bad.mp4").c_str(), &video, &grid), 0);
    // Seventeen entries exist so that the call with a count of 17 stays inside the array even if
    // it reads them all.
    std::vector<CombineInputFile> files(17);
    EXPECT_EQ(DIRADERU_InitInputAvisParam(&slot, files.data(), 0), -1);
    EXPECT_EQ(DIRADERU_InitInputAvisParam(&slot, files.data(), 17), -1);
    std::memset(files[0].path, 'a', sizeof files[0].path);  // no end within its 520 bytes
    EXPECT_EQ(DIRADERU_InitInputAvisParam(&slot, files.data(), 1), -1);
    std::strcpy(files[0].path, Input("red").c_str());
    // The three refused calls must leave the handle usable, so a correct list is still accepted
    // afterwards.
    ASSERT_EQ(DIRADERU_InitInputAvisParam(&slot, files.data(), 1), 0);
    EXPECT_EQ(DIRADERU_StartCombin(&slot), 1);  // the grid names two inputs, one was given
    EXPECT_EQ(DIRADERU_EndCombin(&slot), 0);
    EXPECT_EQ(DIRADERU_InitOutputAviParam(&slot, nullptr, &video, &grid), -1);
}

}  // namespace
