/*
 * Checks the name lookup against real files in a temporary folder, and the path joining on plain
 * strings. The fixture's names differ in case so that an exact match, a match ignoring case and
 * the listing's order give different answers, which needs a file system that tells case apart.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/fsname/folder_names.h"

namespace zv::fsname {
namespace {

class FolderNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = std::filesystem::temp_directory_path() / ("zv_fsname_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        for (const char* name : {"LOG.BIN", "index00.BIN", "Index00.bin", "b"})
            std::ofstream(dir / name) << "x";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(FolderNamesTest, FindsExactlyThenIgnoringCaseInTheSortedListing) {
    FolderNames folder(dir.string());
    const std::string base = dir.string() + "/";
    EXPECT_EQ(folder.Folder(), base);
    EXPECT_EQ(folder.Find("LOG.BIN"), base + "LOG.BIN");
    EXPECT_EQ(folder.Find("log.bin"), base + "LOG.BIN");
    EXPECT_EQ(folder.Find("index00.BIN"), base + "index00.BIN");  // exact wins over the earlier sorted name
    EXPECT_EQ(folder.Find("INDEX00.bin"), base + "Index00.bin");  // first of the sorted listing
    EXPECT_EQ(folder.Find("missing"), std::nullopt);
    EXPECT_EQ(folder.PathOf("missing"), base + "missing");
    // Sorting goes by byte value, so capitals come before small letters and "b" before
    // "index00.BIN".
    EXPECT_EQ(folder.Listing(), (std::vector<std::string>{"Index00.bin", "LOG.BIN", "b", "index00.BIN"}));

    // The listing is read once: a file added later is found only by its exact name.
    std::ofstream(dir / "New.txt") << "x";
    // The lookup of "log.bin" above has already filled the listing, so "new.txt" is compared with
    // the four old names; "New.txt" is found by stat, which asks the file system itself.
    EXPECT_EQ(folder.Find("new.txt"), std::nullopt);
    EXPECT_EQ(folder.Find("New.txt"), base + "New.txt");
}

TEST(JoinPath, PutsExactlyOneSeparator) {
    EXPECT_EQ(JoinPath("/media/card", "log.bin"), "/media/card/log.bin");
    EXPECT_EQ(JoinPath("/media/card/", "log.bin"), "/media/card/log.bin");
    EXPECT_EQ(JoinPath("/", "log.bin"), "/log.bin");
    EXPECT_EQ(JoinPath("", "log.bin"), "log.bin");
}

}  // namespace
}  // namespace zv::fsname
