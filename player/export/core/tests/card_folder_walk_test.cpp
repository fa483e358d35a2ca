/*
 * Checks which folders count as a recorder card and how the walk counts folders, using small files
 * made under the temporary folder.
 */
#include "player/export/core/card_folder_walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zv::analysis {
namespace {

namespace fs = std::filesystem;

// The content does not matter to these tests, only the name and place.
void Touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

TEST(CardFolderWalk, ACardFolderHoldsTheFirstRecordingOrAnIndexFileInAnyCase) {
    const fs::path base = fs::temp_directory_path();
    struct Case {
        const char* file;
        bool card;
    };
    // Each file sits alone in its folder, so its name decides. A .bin extension is enough, but
    // only the recording numbered 00001 counts.
    const Case cases[] = {{"a/yom00001.krd", true}, {"b/YOM00001.KRD", true},  {"c/INDEX00.BIN", true},
                          {"d/log.bin", true},      {"e/yom00002.krd", false}, {"f/bin", false},
                          {"g/notes.binx", false}};
    for (const Case& c : cases) {
        Touch(base / c.file);
        EXPECT_EQ(IsRecorderCardFolder((base / fs::path(c.file).parent_path()).string()), c.card) << c.file;
    }
}

TEST(CardFolderWalk, TheWalkCountsCardsAndTheFoldersItEntersAndEndsInALoopOfLinks) {
    const fs::path base = fs::temp_directory_path() / "walk";
    Touch(base / "card1" / "index00.bin");
    Touch(base / "outer" / "card2" / "yom00001.krd");
    Touch(base / "outer" / "plain.txt");
    // Gives the start folder a .bin file of its own, yet the start folder is not part of the
    // count.
    Touch(base / "file.bin");  // a file, not a folder
    // Points back at the start, so a walk that followed it would enter the same folders again.
    fs::create_directory_symlink(base, base / "outer" / "back");

    int count = 0;
    ASSERT_TRUE(SearchAnalysisFolder(base.string(), count));
    EXPECT_EQ(count, 3);  // card1, outer, and card2 inside it; the link is not followed

    // Reset so that the last check proves neither failed call added to it.
    count = 0;
    EXPECT_FALSE(SearchAnalysisFolder((base / "missing").string(), count));
    EXPECT_FALSE(TraverseFolderToFindDiskBinFile((base / "file.bin").string(), count));
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace zv::analysis
