// The engine reads a key frame's picture size exactly as the container library does: same success, same size,
// only the argument order and the signedness of the outputs differ.
#include <gtest/gtest.h>

#include "filelib/include/zv_file_lib.h"
#include "zvgpu/include/zvgpu.h"
#include "zvgpu/tests/video_fixture.h"

namespace zvgpu::test {
namespace {

void ExpectSameAnswer(const std::vector<uint8_t>& frame, int codec) {
    const int length = static_cast<int>(frame.size());
    int16_t libHeight = -7, libWidth = -7;
    const int lib = ZV_GetResolutionByIFrame(frame.data(), length, codec, &libHeight, &libWidth);
    uint16_t width = 7, height = 7;
    const int engine = DIRADERU_GetWidthAndHeightByIFrame(codec, frame.data(), length, &width, &height);
    EXPECT_EQ(engine != 0, lib != 0);
    if (lib) {
        EXPECT_EQ(width, static_cast<uint16_t>(libWidth));
        EXPECT_EQ(height, static_cast<uint16_t>(libHeight));
    } else {
        EXPECT_EQ(width, 7);
        EXPECT_EQ(height, 7);
    }
}

TEST(PictureSize, EngineAndContainerLibraryGiveTheSameAnswers) {
    const std::pair<const char*, int> streams[] = {
        {"h264_720.h264", 0}, {"h264_1080.h264", 0}, {"h265_720.hevc", 1}, {"h265_1080.hevc", 1}};
    for (const auto& [stream, codec] : streams) {
        SCOPED_TRACE(stream);
        const auto units = ReadAccessUnits(stream);
        for (size_t i = 0; i < 6 && i < units.size(); ++i) {
            ExpectSameAnswer(units[i].data, codec);
            ExpectSameAnswer(units[i].data, 1 - codec);  // the wrong codec
            for (size_t cut : {5, 12, 24, 40}) {
                ExpectSameAnswer({units[i].data.begin(), units[i].data.begin() + cut}, codec);
            }
        }
    }
}

}  // namespace
}  // namespace zvgpu::test
