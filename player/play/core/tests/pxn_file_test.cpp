#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/play/core/pxn_file.h"

namespace {

std::string BuildDir() {
    const char* build = std::getenv("ZV_BUILD_DIR");
    return build ? build : ".";
}

std::string Fixture(const std::string& name) {
    return BuildDir() + "/fixtures/pxn/" + name;
}

int OpenDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) ++count;
        closedir(dir);
    }
    return count;
}

class PxnFile : public testing::Test {
protected:
    static void SetUpTestSuite() { zv::SetProgramFolder(StringToWString(BuildDir() + "/bin")); }
};

int FramesLeft(CPXNFile& file) {
    int frames = 0;
    PXNFrameInfo frame{};
    PXNFrameExtra extra{};
    while (file.FEReadPXNFrame(&frame, &extra) == 0) ++frames;
    return frames;
}

TEST_F(PxnFile, ReadsAFileAndFailsCallsWithoutOne) {
    CPXNFile file;
    PXNFileInfo info{};
    EXPECT_EQ(file.GetPXNFileInfo(&info), -1);
    EXPECT_EQ(file.SeekPXNBegin(), -1);
    EXPECT_EQ(file.SeekPXNIFrame(0), -1);
    EXPECT_EQ(file.ClosePXNFile(), 0);
    ASSERT_EQ(file.OpenPXNFile(Fixture("h264.grec")), 0);
    ASSERT_EQ(file.GetPXNFileInfo(&info), 0);
    EXPECT_EQ(info.frameRate, 25);
    PXNWaveFormat wave{};
    int bits = 0, encoding = 0, rate = 0;
    ASSERT_EQ(file.GetPXNWaveFormat(&wave, &bits, &encoding, &rate), 0);
    EXPECT_EQ(GetPXNAudioType(encoding, rate), 6);
    EXPECT_EQ(FramesLeft(file), 214);  // 100 pictures, 100 voice frames, 4 data and 10 empty records
    EXPECT_EQ(file.ClosePXNFile(), 0);
    EXPECT_NE(file.OpenPXNFile(Fixture("damaged.grec")), 0);
}

TEST_F(PxnFile, OneObjectGoingAwayLeavesTheOtherReadingAndAReopenClosesTheFirstFile) {
    auto first = std::make_unique<CPXNFile>();
    CPXNFile second;
    ASSERT_EQ(first->OpenPXNFile(Fixture("h264.grec")), 0);
    ASSERT_EQ(second.OpenPXNFile(Fixture("hevc.grec")), 0);
    first.reset();
    EXPECT_EQ(FramesLeft(second), 100);

    const int before = OpenDescriptors();
    ASSERT_EQ(second.OpenPXNFile(Fixture("h264.grec")), 0);
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(FramesLeft(second), 214);
}

TEST(PxnAudioType, FollowsTheEncodingAndRateTable) {
    struct Case {
        int encoding, rate, type;
    } const cases[] = {
        {2, 1, 10}, {2, 2, 7}, {2, 4, 8}, {2, 3, 9},  {2, 0, 9},  {3, 1, 6},
        {3, 2, 4},  {3, 4, 5}, {3, 9, 3}, {5, 1, 12}, {7, 4, 12}, {6, 2, 11},
        {8, 0, 11}, {9, 1, 2}, {9, 7, 2}, {0, 1, 3},  {4, 1, 3},  {-1, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.encoding << "," << c.rate);
        EXPECT_EQ(GetPXNAudioType(c.encoding, c.rate), c.type);
    }
}

}  // namespace
