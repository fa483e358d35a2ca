// The partial files of outputs: a cut into a day folder removes those a killed program left behind there,
// and none that an output being written holds, nor any other file.
#include "player/export/core/staged_output.h"

#include <gtest/gtest.h>

#include <fstream>

#include "player/base/core/text_convert.h"
#include "player/export/core/cut_file_path.h"
#include "player/export/core/tests/cut_test_support.h"
#include "player/shell/core/system_config.h"

namespace {

constexpr uint32_t kStart = 1700000000;

TEST(StagedOutput, ACutRemovesTheDayFoldersAbandonedPartialFilesOnly) {
    // The settings go back to their defaults first, so that what an earlier test left in the
    // global does not reach this cut.
    g_SysTemInfo = SystemConfigInfo{};
    zv::PublishSystemInfo();
    cuttest::ByteWriters writers;
    CutJobs jobs(&writers);
    cuttest::CutFixture cut(1, &jobs);
    // The day of kStart, where the cut below puts its own file too.
    const std::filesystem::path day = cut.out / "car/2023-11-14";
    std::filesystem::create_directories(day);
    const std::vector<std::string> abandoned = {"AV1_080000_081000_T0C0_080000.part.mp4",
                                                "AV1_080000_081000_T0C0_080000.part.avi",
                                                "AV1_080000_081000_T0C0_080000.partnew.avi", "car_AV2.part"};
    // Finished files, names that only look similar, and the partial files of AV3, which the
    // running output below holds.
    const std::vector<std::string> others = {"AV1_080000_081000_T0C0_080000.mp4", "party.mp4",
                                             "notes.part.txt.d", "AV3_090000_091000_T0C0_090000.part.mp4",
                                             "AV3_090000_091000_T0C0_090000.partnew.mp4"};
    for (const std::string& name : abandoned) std::ofstream(day / name) << "left";
    for (const std::string& name : others) std::ofstream(day / name) << "kept";
    // A folder stays even when its name fits. It is checked by itself at the end, as the expected
    // list names files only.
    std::filesystem::create_directory(day / "folder.part.mp4");
    // Another output in the same folder being written meanwhile: its partial files are held.
    const zv::cut::StagedOutput running(
        StringToWString((day / "AV3_090000_091000_T0C0_090000.mp4").string()));

    const std::wstring source =
        playtest::WriteContainer(playtest::SpecOf(playtest::LoadStream("h264")), "parts.krd");
    ASSERT_TRUE(cut.Run({cuttest::CutJob(source, zv::cut::kCutMp4, kStart, kStart + 1, cut.out)}));
    std::vector<std::string> expected = {"car/2023-11-14/AV1_221320_221321_T0C0_221320.mp4"};
    for (const std::string& name : others) expected.push_back("car/2023-11-14/" + name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(cuttest::FilesUnder(cut.out), expected);
    EXPECT_TRUE(std::filesystem::is_directory(day / "folder.part.mp4"));
}

TEST(StagedOutput, PartialFileNames) {
    struct Case {
        const char* name;
        bool partial;
    } const cases[] = {
        {"a.part.mp4", true}, {"a.part", true},        {"a.partnew.mp4", true}, {"a.b.part.avi", true},
        {"a.mp4", false},     {"party.mp4", false},    {"a.parts.mp4", false},  {"a.partnew", false},
        {"apart.mp4", false}, {"a.part_2.gps", false},
    };
    for (const Case& c : cases) EXPECT_EQ(zv::cut::IsPartFileName(c.name), c.partial) << c.name;
}

}  // namespace
