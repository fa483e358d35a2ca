#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "player/base/core/program_paths.h"
#include "player/play/core/pxn_file.h"

namespace {

TEST(PxnFileWithoutTheLibrary, EveryCallFailsQuietly) {
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "zv_pxn_absent";
    std::filesystem::create_directories(empty);
    zv::SetProgramFolder(empty.wstring());
    CPXNFile file;
    const char* build = std::getenv("ZV_BUILD_DIR");
    EXPECT_EQ(file.OpenPXNFile(std::string(build ? build : ".") + "/fixtures/pxn/h264.grec"), -1);
    PXNFileInfo info{};
    PXNWaveFormat wave{};
    PXNFrameInfo frame{};
    PXNTerminalInfo terminal{};
    EXPECT_EQ(file.GetPXNFileInfo(&info), -1);
    EXPECT_EQ(file.GetPXNWaveFormat(&wave, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(file.FEReadPXNFrame(&frame, nullptr), -1);
    EXPECT_EQ(file.GetPXNTerminalInfo(&terminal), -1);
    EXPECT_EQ(file.SeekPXNBegin(), -1);
    EXPECT_EQ(file.SeekPXNIFrame(0), -1);
    EXPECT_EQ(file.ClosePXNFile(), -1);
}

}  // namespace
