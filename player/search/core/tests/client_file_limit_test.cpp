// The client-download search stops at its 20,000 files: a folder of 20,001 acceptable files.
#include <gtest/gtest.h>

#include <cstdio>

#include "player/base/core/text_convert.h"
#include "player/search/core/search_record_file.h"
#include "player/search/core/tests/folder_tree.h"
#include "searchlib/tests/index_fixture.h"

TEST(ClientFileLimit, FilesTheFirstTwentyThousand) {
    zvtest::TempDir dir;
    const std::string device = dir / "TRUCK9";
    std::filesystem::create_directories(device);
    for (int i = 0; i < 20001; ++i) {
        char name[96];
        std::snprintf(name, sizeof name, "/X_20230512_%02d%02d%02d_20230512_235959_chn01.krd", i / 3600,
                      i / 60 % 60, i % 60);
        zv::search::test::PutFile(device + name);
    }
    CSearchRecordFile search;
    std::vector<std::string> keys;
    ASSERT_TRUE(search.SearchZVClientRecordFile(keys, StringToWString(device), 31));
    DeviceRecordEntry entry;
    ASSERT_TRUE(search.GetDeviceRecordEntry("TRUCK9", entry));
    const auto& list = entry.mapYear.at(2023).at(5).mapDay.at(12).at(1).lstRecFile;
    EXPECT_EQ(list.size(), 20000u);
    // Latest first: the walk takes the names in order, so the last name is the one left out.
    EXPECT_EQ(+list.front().start_time - list.back().start_time, 19999u);
}
