// The analysis page's search and structure view end to end on a real FAT card: an image made by mkfs.vfat,
// filled by mcopy and mounted read-only through FUSE, whose listing names every file in upper case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "player/export/core/recorder_card_search.h"
#include "player/export/core/recording_structure.h"
#include "player/export/core/tests/analysis_card_fixture.h"
#include "player/search/core/tests/fat_image.h"
#include "player/search/core/tests/search_test_support.h"

namespace zv::analysis::test {
namespace {

namespace fs = std::filesystem;
using search::test::Seconds;

// The machine's volumes as the mount table lists them, on a disk list that holds the card's disk: a FUSE
// volume has no block device, and so disk number 0.
class CardVolumes : public volume::SystemVolumes {
public:
    using SystemVolumes::SystemVolumes;
    std::vector<volume::DiskRow> DiskRows() override {
        return {{"Removable Media", "", "", "0", "16777216", ""}};
    }
};

class FatCardAnalysis : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = search::test::FatImage::Unavailable(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(image.Create());
        const fs::path files = dir / "files";
        WriteCard(files, {{1, Seconds(2024, 3, 1, 8), Seconds(2024, 3, 1, 8, 0, 59), 3 << 20, 3},
                          {2, Seconds(2024, 3, 1, 9), Seconds(2024, 3, 1, 10, 2, 5), 1048575, 0}});
        for (const char* name : {"index00.bin", "index01.bin", "yom00000.krd", "yom00001.krd"})
            ASSERT_TRUE(image.Copy((files / name).string(), name));
        ASSERT_TRUE(image.MakeFolder("ZIVAZAD"));
        if (!image.Mount()) GTEST_SKIP() << "fusefat could not mount the image here";
        mountPoint = image.MountPoint();
    }

    zvtest::TempDir dir;
    search::test::FatImage image{dir.path()};
    std::string mountPoint;
};

TEST_F(FatCardAnalysis, TheCardsRecordingsAreFoundAndEachOpensFromItsUpperCaseName) {
    ASSERT_TRUE(fs::exists(mountPoint + "/YOM00001.KRD"));
    std::ofstream(dir / "mountinfo") << "1 0 0:20 / /proc rw - proc proc rw\n"
                                        "2 0 0:61 / "
                                     << mountPoint << " ro,nosuid - fuse.fusefat fusefat ro,user_id=0\n";
    CardVolumes volumes({dir / "mountinfo", "/sys", "/run/udev/data"});
    RecorderCardSearch search(&volumes);
    std::vector<AnalysisResult> results;
    ASSERT_TRUE(search.SearchAllHarewareRecord(DefaultSearchRange({2026, 12, 4, 17, 20, 30, 5, 0}), results));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].root, mountPoint + "/");
    EXPECT_EQ(int{results[1].record.fileno}, 1);
    EXPECT_EQ(int{results[1].record.chnno}, 2);

    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        const std::optional<FileTree> tree = BuildFileTree(results, index);
        ASSERT_TRUE(tree);
        EXPECT_EQ(tree->root.text, index == 0 ? "yom00000.krd" : "yom00001.krd");
        ASSERT_EQ(tree->structure.segments.size(), 2u);
        EXPECT_EQ(tree->root.children[1].children[1].text, "Seg_1 02:05.040-100:12.345");
        const std::wstring properties = FilePropertyText(tree->structure.headers[0]);
        EXPECT_NE(properties.find(index == 0 ? L"\r\nnchn:4" : L"\r\nnchn:1"), std::wstring::npos);
        EXPECT_NE(properties.find(index == 0 ? L"(2024-03-01 08:00:00)" : L"(2024-03-01 09:00:00)"),
                  std::wstring::npos);
    }
}

}  // namespace
}  // namespace zv::analysis::test
