// The two exports that read a key frame's picture size share one parser; what each adds is its own argument
// order (the engine: width then height, unsigned; the container library: height then width, signed) and its
// failure value, with the outputs left alone.
#include <gtest/gtest.h>

#include "filelib/include/zv_file_lib.h"
#include "zvgpu/include/zvgpu.h"
#include "zvgpu/tests/video_fixture.h"

namespace zvgpu::test {
namespace {

struct SizeCase {
    const char* stream;
    int codec;
    int width;
    int height;
};

TEST(PictureSize, EachExportGivesTheSizeInItsOwnOrder) {
    // 1080 lines are coded as 1088 and given so.
    for (const SizeCase& c :
         {SizeCase{"h264_720.h264", 0, 1280, 720}, SizeCase{"h265_1080.hevc", 1, 1920, 1088}}) {
        SCOPED_TRACE(c.stream);
        const std::vector<uint8_t> key = ReadAccessUnits(c.stream).at(0).data;
        const int length = static_cast<int>(key.size());
        uint16_t width = 0, height = 0;
        EXPECT_EQ(DIRADERU_GetWidthAndHeightByIFrame(c.codec, key.data(), length, &width, &height), 1);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        int16_t libHeight = 0, libWidth = 0;
        EXPECT_NE(ZV_GetResolutionByIFrame(key.data(), length, c.codec, &libHeight, &libWidth), 0);
        EXPECT_EQ(libWidth, c.width);
        EXPECT_EQ(libHeight, c.height);
    }
}

TEST(PictureSize, AFrameWithoutASizeGivesZeroAndLeavesTheOutputs) {
    const std::vector<uint8_t> key = ReadAccessUnits("h264_720.h264").at(0).data;
    struct Case {
        const char* what;
        const uint8_t* frame;
        int length;
    };
    for (const Case& c : {Case{"cut short", key.data(), 5}, Case{"no bytes", key.data(), 0},
                          Case{"no frame", nullptr, static_cast<int>(key.size())}}) {
        SCOPED_TRACE(c.what);
        uint16_t width = 7, height = 7;
        EXPECT_EQ(DIRADERU_GetWidthAndHeightByIFrame(0, c.frame, c.length, &width, &height), 0);
        EXPECT_EQ(width, 7);
        EXPECT_EQ(height, 7);
        int16_t libHeight = -7, libWidth = -7;
        EXPECT_EQ(ZV_GetResolutionByIFrame(c.frame, c.length, 0, &libHeight, &libWidth), 0);
        EXPECT_EQ(libWidth, -7);
        EXPECT_EQ(libHeight, -7);
    }
    EXPECT_EQ(
        DIRADERU_GetWidthAndHeightByIFrame(0, key.data(), static_cast<int>(key.size()), nullptr, nullptr), 0);
    EXPECT_EQ(ZV_GetResolutionByIFrame(key.data(), static_cast<int>(key.size()), 0, nullptr, nullptr), 0);
}

}  // namespace
}  // namespace zvgpu::test
