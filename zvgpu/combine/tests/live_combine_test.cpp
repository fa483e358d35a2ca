// The live-stream combiner through the engine's exports: real H.264/H.265 access units pushed one by one,
// the output judged by ffprobe and ffmpeg.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "zvgpu/include/zvgpu.h"
#include "zvgpu/tests/video_fixture.h"

namespace {

namespace fs = std::filesystem;
using zvgpu::test::AccessUnit;
using zvgpu::test::CommandOutput;

std::string BuildDir() {
    const char* build = std::getenv("ZV_BUILD_DIR");
    return build ? build : ".";
}

// Removes the file of an earlier run, so old output cannot satisfy a test.
std::string Output(const std::string& name) {
    const fs::path folder = fs::path(BuildDir()) / "combine-out";
    fs::create_directories(folder);
    fs::remove(folder / name);
    return (folder / name).string();
}

// Carries one combiner's handle through its life: the constructor opens the output and the inputs,
// Push and Encode alternate as a test likes, and Finish writes the end of the file. There is no
// destructor, so the handle is released by Finish alone.
struct Live {
    EngineHandle slot = nullptr;
    Live(const std::string& out, int grid, const std::vector<CombineInputStream>& inputs) {
        const VideoDecodeParam video{1280, 720, 0, 25, 0};
        CombineGridParam param{};
        param.inputCount = static_cast<int32_t>(inputs.size());
        param.gridCount = grid;
        // This call must come first, because it creates the object in the slot that the next call
        // gives its inputs to.
        EXPECT_EQ(DIRADERU_InitMultiVideoParam(&slot, out.c_str(), &video, &param), 0);
        EXPECT_EQ(DIRADERU_InitDecodeMutex(&slot, inputs.data(), static_cast<int32_t>(inputs.size())), 0);
    }
    // Returns the engine's code unchanged: 0 when the unit gave a picture to the grid, -1 when the
    // input is not open.
    int Push(int input, const AccessUnit& unit) {
        return DIRADERU_DecodeMultiVideoFrame(&slot, nullptr, input, unit.data.data(),
                                              static_cast<int32_t>(unit.data.size()), unit.key ? 3 : 0, 0);
    }
    int Encode() { return DIRADERU_EncodeToMultiVideo(&slot); }
    // The handle must be null afterwards, so nothing may be pushed or encoded through it once this
    // returns.
    int Finish() {
        const int result = DIRADERU_UnitMultiVideo(&slot);
        EXPECT_EQ(slot, nullptr);
        return result;
    }
};

// Type 0 goes with the H.264 units in these tests and type 1 with the H.265 ones.
CombineInputStream Stream(int width, int height, int type, int cell) {
    CombineInputStream s{};
    s.video = {width, height, type, 25, 0};
    s.cell = cell;
    return s;
}

// Presentation times of the file's pictures, in order.
std::vector<double> PictureTimes(const std::string& path) {
    std::istringstream lines(
        CommandOutput("ffprobe -v error -select_streams v:0 -show_entries frame=pts_time "
                      "-of default=nw=1:nk=1 '" +
                      path + "'"));
    std::vector<double> times;
    for (double t = 0; lines >> t;) times.push_back(t);
    return times;
}

// The pushes themselves carry no time, so the spacing in the file has to come from the combiner's
// own picture counting at 25 a second.
TEST(LiveCombine, PushedPicturesAreTimedAtTheFrameRateAndAllReachTheFile) {
    const auto h264 = zvgpu::test::ReadAccessUnits("h264_720.h264");
    const auto h265 = zvgpu::test::ReadAccessUnits("h265_720.hevc");
    ASSERT_EQ(h264.size(), 10u);
    const std::string out = Output("live.mp4");
    Live live(out, 4, {Stream(1280, 720, 0, 0), Stream(1280, 720, 1, 3)});
    for (size_t k = 0; k < h264.size(); ++k) {
        // Expecting 0 means that each unit yields its picture at once; a decoder asking for more
        // data would return AVERROR(EAGAIN).
        EXPECT_EQ(live.Push(0, h264[k]), 0);
        EXPECT_EQ(live.Push(1, h265[k]), 0);
        EXPECT_EQ(live.Encode(), 0);
    }
    EXPECT_EQ(live.Finish(), 0);
    const std::vector<double> times = PictureTimes(out);
    ASSERT_EQ(times.size(), 10u);  // the encoder was drained: every picture the grid gave is there
    for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 0.04, 1e-3) << i;
    // Packets 40,000 microseconds apart in presentation order.
    std::istringstream packets(
        CommandOutput("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time "
                      "-of default=nw=1:nk=1 '" +
                      out + "' | sort -g"));
    // Packets are stored in decoding order, which differs from presentation order when there are
    // B-frames, so the listing is sorted before first and last are compared. Ten pictures have
    // nine gaps, 0.36 seconds in all.
    std::vector<double> pts;
    for (double t = 0; packets >> t;) pts.push_back(t);
    ASSERT_EQ(pts.size(), 10u);
    EXPECT_NEAR(pts.back() - pts.front(), 9 * 0.04, 1e-3);
}

// A picture of 1278x718 grows to 1280x720, the next multiples of 16, when it is repeated. The grid
// thus receives a new size after the first picture and has to go on.
TEST(LiveCombine, ARepeatedPictureIsPaddedWithItsLastColumnAndRow) {
    const auto red = zvgpu::test::ReadStreamAccessUnits(BuildDir() + "/fixtures/combine/odd_red.h264");
    ASSERT_FALSE(red.empty());
    const std::string out = Output("repeat.mp4");
    Live live(out, 4, {Stream(1278, 718, 0, 0)});
    EXPECT_EQ(DIRADERU_DecodeMultiVideoInputLastFrame(&live.slot, nullptr, 0, nullptr), -1);  // nothing yet
    EXPECT_EQ(live.Push(0, red[0]), 0);
    // One pushed picture and nine repeats make the ten pictures counted below.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(DIRADERU_DecodeMultiVideoInputLastFrame(&live.slot, nullptr, 0, nullptr), 0);
        EXPECT_EQ(live.Encode(), 0);
    }
    EXPECT_EQ(live.Finish(), 0);
    EXPECT_EQ(PictureTimes(out).size(), 10u);
    const std::string png = out + ".png";
    // Picture 8, counted from 0, is one of the repeats and therefore a padded one.
    CommandOutput("ffmpeg -v error -y -i '" + out + "' -vf 'select=eq(n\\,8)' -frames:v 1 '" + png + "'");
    const auto picture = zvgpu::test::DecodeImage(png);
    ASSERT_EQ(picture.width, 1280);
    // Cell 0 covers 640x360, so (636, 356) lies four pixels from its right and bottom edges, next
    // to the padding. The other points are the cell's centre and a spot near its top left corner.
    for (const auto& [x, y] : {std::pair{320, 180}, {636, 356}, {3, 3}}) {
        const size_t at = (static_cast<size_t>(y) * picture.width + x) * 3;
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_GT(picture.rgb[at], 200);
        EXPECT_LT(picture.rgb[at + 1], 50);
    }
}

// The input is opened as 1280x720 and then gets 1080-line units on the same decoder. Encoding
// waits until both sets are pushed, so one Encode and Finish together must bring out the pictures
// of both sizes.
TEST(LiveCombine, AKeyFrameOfANewSizeKeepsTheGridProducing) {
    const auto small = zvgpu::test::ReadAccessUnits("h264_720.h264");
    const auto large = zvgpu::test::ReadAccessUnits("h264_1080.h264");
    const std::string out = Output("resized.mp4");
    Live live(out, 1, {Stream(1280, 720, 0, 0)});
    for (const auto& unit : small) EXPECT_EQ(live.Push(0, unit), 0);
    for (const auto& unit : large) EXPECT_EQ(live.Push(0, unit), 0);
    EXPECT_EQ(live.Encode(), 0);
    EXPECT_EQ(live.Finish(), 0);
    EXPECT_EQ(PictureTimes(out).size(), small.size() + large.size());
}

TEST(LiveCombine, DrainsOnNullDataAndRefusesBadInputsAndCounts) {
    const auto h264 = zvgpu::test::ReadAccessUnits("h264_720.h264");
    const std::string out = Output("checks.mp4");
    Live live(out, 4, {Stream(1280, 720, 0, 1)});
    EXPECT_EQ(live.Push(0, h264[0]), 0);
    // Draining may end in several codes, depending on whether a picture was still held. What
    // matters is that it is not -1, the answer for an input that is not open.
    EXPECT_NE(DIRADERU_DecodeMultiVideoFrame(&live.slot, nullptr, 0, nullptr, 0, 0, 0), -1);
    EXPECT_EQ(live.Push(0, h264[5]), 0);  // the decoder takes pictures again from the next key frame
    // One input was opened, so index 0 is the sole valid one; 1, -1 and 7 fall outside.
    EXPECT_EQ(live.Push(1, h264[2]), -1);
    EXPECT_EQ(live.Push(-1, h264[2]), -1);
    EXPECT_EQ(DIRADERU_DecodeMultiVideoInputLastFrame(&live.slot, nullptr, 7, nullptr), -1);
    std::vector<CombineInputStream> again = {Stream(1280, 720, 0, 0)};
    EXPECT_EQ(DIRADERU_InitDecodeMutex(&live.slot, again.data(), 1), -1);  // inputs are opened once
    // The refused calls must not have harmed the combiner, which still encodes and finishes
    // normally.
    EXPECT_EQ(live.Encode(), 0);
    EXPECT_EQ(live.Finish(), 0);

    // Opening the output succeeds even for a grid of 5. The grid, the cells and the count are
    // judged when the inputs are handed over.
    struct Case {
        const char* what;
        int grid;
        std::vector<CombineInputStream> inputs;
    } const cases[] = {
        {"grid of 5", 5, {Stream(1280, 720, 0, 0)}},
        {"cell outside", 4, {Stream(1280, 720, 0, 4)}},
        {"no input", 4, {}},
        {"seventeen inputs", 16, std::vector<CombineInputStream>(17, Stream(1280, 720, 0, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EngineHandle slot = nullptr;
        const VideoDecodeParam video{1280, 720, 0, 25, 0};
        CombineGridParam grid{};
        grid.gridCount = c.grid;
        ASSERT_EQ(DIRADERU_InitMultiVideoParam(&slot, Output("bad.mp4").c_str(), &video, &grid), 0);
        EXPECT_EQ(DIRADERU_InitDecodeMutex(&slot, c.inputs.data(), static_cast<int32_t>(c.inputs.size())),
                  -1);
        // After refused inputs none is open, so even a proper key unit gets -1. The handle must
        // still be released without an error.
        EXPECT_EQ(DIRADERU_DecodeMultiVideoFrame(&slot, nullptr, 0, h264[0].data.data(),
                                                 static_cast<int32_t>(h264[0].data.size()), 3, 0),
                  -1);
        EXPECT_EQ(DIRADERU_UnitMultiVideo(&slot), 0);
    }

    // An output that cannot be opened keeps its object in the slot, which the unit call frees.
    EngineHandle slot = nullptr;
    const VideoDecodeParam video{1280, 720, 0, 25, 0};
    CombineGridParam grid{};
    grid.gridCount = 4;
    // The code for a path that cannot be opened may be any negative one, whereas the zero rate
    // below must give exactly -1.
    EXPECT_LT(DIRADERU_InitMultiVideoParam(&slot, "/nonexistent/folder/out.mp4", &video, &grid), 0);
    EXPECT_NE(slot, nullptr);
    EXPECT_EQ(DIRADERU_UnitMultiVideo(&slot), 0);
    const VideoDecodeParam noRate{1280, 720, 0, 0, 0};
    // The slot can be used again because the call before has set it to null.
    EXPECT_EQ(DIRADERU_InitMultiVideoParam(&slot, Output("rate.mp4").c_str(), &noRate, &grid), -1);
    EXPECT_EQ(DIRADERU_UnitMultiVideo(&slot), 0);
}

}  // namespace
