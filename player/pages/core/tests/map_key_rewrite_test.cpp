/*
 * Checks that a new service key replaces the text between the key prefix and the language mark of
 * a map page on disk. RewriteMapKeyInPage returns 0 when there is no page content to work on and 1
 * otherwise, even if it changes nothing, so the tests also read the file back. The fixture gives
 * each test a fresh temporary folder.
 */
#include "player/pages/core/map_key_rewrite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class MapKeyRewrite : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart; tests within one process
        // reuse the name, which works because TearDown removes the folder.
        dir_ = fs::temp_directory_path() / ("map_key_rewrite_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        page_ = (dir_ / "GoogleMapEN.html").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the rewrite opens the page.
    void Write(const std::string& bytes) { std::ofstream(page_, std::ios::binary) << bytes; }
    std::string Read() const {
        std::ostringstream out;
        out << std::ifstream(page_, std::ios::binary).rdbuf();
        return out.str();
    }
    static std::string Page(const std::string& key) {
        return "<html><template id=\"service\"><script src=\"" + std::string(zv::maps::kMapServiceKeyPrefix) +
               key + "&language=en\"></script></template></html>\n";
    }

    fs::path dir_;
    std::string page_;
};

TEST_F(MapKeyRewrite, MissingOrEmptyPageGivesZero) {
    EXPECT_EQ(zv::maps::RewriteMapKeyInPage(page_, L"NEWKEY"), 0);
    Write("");
    EXPECT_EQ(zv::maps::RewriteMapKeyInPage(page_, L"NEWKEY"), 0);
    EXPECT_EQ(zv::maps::RewriteMapKeyInPage(dir_.string(), L"NEWKEY"), 0) << "a folder is no page";
}

TEST_F(MapKeyRewrite, PagesThatAreLeftAlone) {
    const std::string prefix(zv::maps::kMapServiceKeyPrefix);
    // In the first case the language mark stands only before the prefix, so the key has no end.
    const struct Case {
        const char* what;
        std::string page;
        const wchar_t* key;
    } cases[] = {
        {"language mark first", "<a href=\"x?&language=en\"></a>" + prefix + "OLD", L"NEWKEY"},
        {"no language mark", prefix + "OLD", L"NEWKEY"},
        {"no address", "key=OLD&language=en", L"NEWKEY"},
        {"same key", Page("Same_Key-1"), L"Same_Key-1"},
        {"key with a quote", Page("OLD"), L"NEW\"KEY"},
        {"key with a tag", Page("OLD"), L"NEW<script>"},
        {"key with a blank", Page("OLD"), L"NEW KEY"},
        {"empty key", Page("OLD"), L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.page);
        EXPECT_EQ(zv::maps::RewriteMapKeyInPage(page_, c.key), 1);
        EXPECT_EQ(Read(), c.page);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
        << "no temporary left";
}

TEST_F(MapKeyRewrite, ReplacesTheKeyWithOneByteOrderMark) {
    Write("\xEF\xBB\xBF" + Page("abcKEY"));
    EXPECT_EQ(zv::maps::RewriteMapKeyInPage(page_, L"ABCkey"), 1) << "keys are compared exactly";
    EXPECT_EQ(Read(), "\xEF\xBB\xBF" + Page("ABCkey"));
    EXPECT_EQ(zv::maps::RewriteMapKeyInPage(page_, L"second_Key-2"), 1);
    EXPECT_EQ(Read(), "\xEF\xBB\xBF" + Page("second_Key-2"));

    // This page has no byte order mark and an empty key; the rewrite adds the mark and puts the
    // key into the gap.
    Write(Page(""));
    EXPECT_EQ(zv::maps::RewriteMapKeyInPage(page_, L"K"), 1);
    EXPECT_EQ(Read(), "\xEF\xBB\xBF" + Page("K"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
        << "no temporary left";
}

}  // namespace
