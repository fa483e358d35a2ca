// Output names of cut jobs: the device and day folders, the name patterns by source kind, the extensions,
// and the paths refused.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <latch>
#include <thread>

#include "player/base/core/text_convert.h"
#include "player/export/core/cut_file_path.h"
#include "player/export/core/tests/cut_test_support.h"

namespace {

// A second of 2024-03-05.
uint32_t At(int hour, int minute, int second) {
    constexpr uint32_t kDay = 1709596800;
    return kDay + static_cast<uint32_t>(hour * 3600 + minute * 60 + second);
}

TEST(SetCutFilePath, NamesTheOutputByDeviceDayAndRange) {
    const std::filesystem::path out = cuttest::TempFolder("paths");
    struct Case {
        const wchar_t* device;
        uint8_t cutType;
        uint8_t kind;
        const char* storedName;  // kind 2
        const char* expected;    // under the output folder; empty: no path
    } const cases[] = {
        {L"car:1/a?", 1, 7, "", "car_1_a_/2024-03-05/AV2_080910_081910_T0C0_080910.mp4"},
        {L"car:1/a?", 1, 5, "", "car_1_a_/2024-03-05/AV3_080910_081910_T0C0_080910.mp4"},
        {L"car:1/a?", 3, 7, "", "car_1_a_/2024-03-05/car_1_a__AV2_080910_081910_T0C0_080910.gps"},
        {L"car", 0, 0, "", "car/2024-03-05/AV2_080910_081910_T0C0_080910.krd"},
        {L"car", 4, 3, "", "car/2024-03-05/AV2_080910_081910_T0C0_080910.xlsx"},
        {L"car", 6, 3, "", "car/2024-03-05/AV2_080910_081910_T0C0_080910.zvrec"},
        {L"car", 9, 3, "", "car/2024-03-05/AV2_080910_081910_T0C0_080910"},
        {L"car", 1, 2, "CH1_20240305080000_20240305090000_1_abc.mp4",
         "car/2024-03-05/CH1_080910_081910_1_abc.mp4"},
        {L"car", 1, 2, "CH1_20240305080000_20240305090000_1abc.mp4", ""},
        // Name parts that would reach outside the folder become plain names.
        {L"..", 2, 2, "../x_1_2_a/b_c/d.mp4", "._/2024-03-05/.._x_080910_081910_a_b_c_d.avi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        PlayJobInfo job = cuttest::CutJob(L"/rec/a.krd", c.cutType, At(8, 9, 10), At(8, 19, 10), out);
        job.strDeviceName = c.device;
        job.recordfileinfo.source_kind = c.kind;
        job.recordfileinfo.chnno = 2;
        std::strncpy(reinterpret_cast<char*>(&job.recordfileinfo), c.storedName, 64);
        const std::wstring path = SetCutFilePath(job);
        EXPECT_EQ(path, *c.expected ? StringToWString((out / c.expected).string()) : L"");
    }
}

TEST(SetCutFilePath, ADayFolderBlockedByAFileGivesNoPath) {
    const std::filesystem::path out = cuttest::TempFolder("blocked");
    std::filesystem::create_directories(out / "car");
    std::ofstream(out / "car" / "2024-03-05") << "not a folder";
    EXPECT_EQ(SetCutFilePath(cuttest::CutJob(L"/rec/a.krd", 1, At(8, 0, 0), At(9, 0, 0), out)), L"");
}

// The windows of a grid cut at once: each channel's job of the same day gets its path, whichever of them
// makes the day folder.
TEST(SetCutFilePath, ChannelsCuttingTheSameDayAtOnceEachGetTheirPath) {
    for (int round = 0; round < 50; ++round) {
        const std::filesystem::path out = cuttest::TempFolder("together" + std::to_string(round));
        constexpr int kChannels = 4;
        std::latch start(kChannels);
        std::vector<std::wstring> paths(kChannels);
        std::vector<std::thread> channels;
        for (int c = 0; c < kChannels; ++c) {
            channels.emplace_back([&, c] {
                PlayJobInfo job = cuttest::CutJob(L"/rec/a.krd", 1, At(8, 0, 0), At(9, 0, 0), out);
                job.recordfileinfo.chnno = static_cast<uint8_t>(c);
                start.arrive_and_wait();
                paths[c] = SetCutFilePath(job);
            });
        }
        for (std::thread& channel : channels) channel.join();
        for (int c = 0; c < kChannels; ++c)
            EXPECT_FALSE(paths[c].empty()) << "round " << round << ", channel " << c;
    }
}

}  // namespace
