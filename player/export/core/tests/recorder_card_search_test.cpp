/*
 * Runs the card search against a fake volume list and a fake index library, and checks which roots
 * reach the library, in what order, and which records come back. The fixture's Search hands both
 * fakes to a new RecorderCardSearch and collects its progress reports. The fakes share g_index:
 * the count call logs roots and parameters, and the search call numbers its records from the
 * length of that log, so a record shows which disk's call produced it. Disks and cards must be
 * added before Search is called.
 */
#include "player/export/core/recorder_card_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "player/search/core/tests/search_test_support.h"

namespace zv::analysis {
namespace {

namespace fs = std::filesystem;

// The index search library as the tests set it: per call, what it saw and what it answers.
struct FakeIndex {
    std::vector<std::vector<std::string>> rootsSeen;
    std::vector<RecSearchParam> paramsSeen;
    int count = 2;         // what the count answers
    int searchResult = 2;  // what the search answers (records written: min of it and the capacity)
    // Its length also limits how many records are written.
    std::vector<uint8_t> rootIndexes = {0, 0};
};
// Global because the library's calls are plain functions with no argument to carry test state.
FakeIndex g_index;

int FakeCount(char** roots, int rootCount, RecSearchParam* param) {
    // Copied into strings, so the log does not depend on the caller's pointers after the call.
    g_index.rootsSeen.emplace_back(roots, roots + rootCount);
    g_index.paramsSeen.push_back(*param);
    return g_index.count;
}

int FakeSearch(char**, int, RecSearchParam*, RecFileInfo* records, int capacity) {
    // A searchResult of -1 makes this negative, so no record is written and the failure is still
    // returned.
    const int written =
        std::min({g_index.searchResult, capacity, static_cast<int>(g_index.rootIndexes.size())});
    for (int i = 0; i < written; ++i) {
        // The second disk's first record gets 2 * 10 + 0 = 20, the third disk's second record 31.
        records[i].fileno = static_cast<uint16_t>(g_index.rootsSeen.size() * 10 + i);
        records[i].ptn_no = g_index.rootIndexes[static_cast<size_t>(i)];
    }
    return g_index.searchResult;
}

class RecorderCardSearchTest : public ::testing::Test {
protected:
    void SetUp() override { g_index = FakeIndex{}; }

    // A recorder card's root (with its index files) mounted from the disk.
    std::string AddCard(const std::string& name, int disk) {
        const fs::path root = fs::temp_directory_path() / name;
        fs::create_directories(root / "ZIVAZAD");
        std::ofstream(root / "INDEX00.bin") << "0";
        std::ofstream(root / "INDEX01.bin") << "1";
        volumes.Add(root.string(), disk);
        // The volume is added without the closing slash, but the search is expected to pass and
        // report roots with it.
        return root.string() + "/";
    }
    void AddDisk(int disk) {
        // The disk number goes in as text; a card's disk must match such a row to be searched,
        // except for disk 0.
        volumes.rows.push_back({"Removable Media", "", "", std::to_string(disk), "1", ""});
    }

    bool Search(std::vector<AnalysisResult>& results, const RecorderCardSearch::StopCheck& stopped = {}) {
        RecorderCardSearch search(&volumes, {&FakeSearch, &FakeCount});
        return search.SearchAllHarewareRecord(DefaultSearchRange(now), results, stopped,
                                              [&](int done) { progress.push_back(done); });
    }

    search::test::FakeVolumes volumes;
    // The third field is the day of the week, so this is 17 December 2026, 20:30:05.
    SYSTEMTIME now{2026, 12, 4, 17, 20, 30, 5, 0};
    std::vector<int> progress;
};

TEST_F(RecorderCardSearchTest, EveryCardIsSearchedInDiskOrderAndEachRecordKeepsItsRoot) {
    AddDisk(1);
    AddDisk(2);
    // Added in reverse, so the order checked below can come only from the disk numbers.
    const std::string second = AddCard("second", 2);
    const std::string first = AddCard("first", 1);
    // A card mounted through FUSE: no block device, so disk 0, which the disk list lacks.
    const std::string fuse = AddCard("fuse", 0);

    std::vector<AnalysisResult> results;
    ASSERT_TRUE(Search(results));
    ASSERT_EQ(g_index.rootsSeen.size(), 3u);
    EXPECT_EQ(g_index.rootsSeen[0], std::vector<std::string>{fuse});
    EXPECT_EQ(g_index.rootsSeen[1], std::vector<std::string>{first});
    EXPECT_EQ(g_index.rootsSeen[2], std::vector<std::string>{second});
    // Three disks with two records each; records 0, 2 and 5 stand for the three calls.
    ASSERT_EQ(results.size(), 6u);
    EXPECT_EQ(results[0].root, fuse);
    EXPECT_EQ(results[2].root, first);
    EXPECT_EQ(int{results[2].record.fileno}, 20);
    EXPECT_EQ(results[5].root, second);
    EXPECT_EQ(int{results[5].record.fileno}, 31);
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));

    const RecSearchParam& param = g_index.paramsSeen[0];
    EXPECT_EQ(int{param.channel_mask}, 0xFFFF);
    EXPECT_EQ(int{param.type_mask}, 31);
    EXPECT_EQ(uint32_t{param.start_time}, search::test::Seconds(2000, 1, 1));
    // The default range ends at the fixture's now, to the second.
    EXPECT_EQ(uint32_t{param.end_time}, search::test::Seconds(2026, 12, 17, 20, 30, 5));
}

TEST_F(RecorderCardSearchTest, AnswersThatNameNoRootOrNoRecordListNothing) {
    AddDisk(1);
    AddCard("card", 1);
    struct Case {
        const char* what;
        int count, searchResult;
        std::vector<uint8_t> rootIndexes;
        size_t listed;
    };
    const Case cases[] = {
        {"a record naming a root past the roots passed", 2, 2, {1, 0}, 1},
        {"a failed search", 2, -1, {0, 0}, 0},
        {"a failed count", -1, 2, {0, 0}, 0},
        {"no record", 0, 0, {}, 0},
    };
    for (const Case& c : cases) {
        // SetUp runs once per test, not per case, so the log and answers are reset here.
        g_index = FakeIndex{};
        g_index.count = c.count;
        g_index.searchResult = c.searchResult;
        g_index.rootIndexes = c.rootIndexes;
        std::vector<AnalysisResult> results;
        EXPECT_EQ(Search(results), c.listed > 0) << c.what;
        EXPECT_EQ(results.size(), c.listed) << c.what;
        for (const AnalysisResult& result : results) EXPECT_EQ(int{result.record.ptn_no}, 0) << c.what;
    }
}

TEST_F(RecorderCardSearchTest, NoDiskNoCardOrAStopFindsNothingFurther) {
    std::vector<AnalysisResult> results;
    AddCard("card", 1);
    // The card sits on disk 1, but without a row for that disk the library is not even called.
    EXPECT_FALSE(Search(results));  // the disk list is empty
    EXPECT_TRUE(g_index.rootsSeen.empty());

    AddDisk(1);
    AddDisk(2);
    AddCard("other", 2);
    int asked = 0;
    // The first question answers no and the second yes, so one of the two disks is searched. Its
    // two records stay listed and the result is still true.
    EXPECT_TRUE(Search(results, [&] { return ++asked > 1; }));
    EXPECT_EQ(g_index.rootsSeen.size(), 1u);
    EXPECT_EQ(results.size(), 2u);
}

TEST_F(RecorderCardSearchTest, ADiskPassesAtMostTwentyRoots) {
    AddDisk(1);
    for (int i = 0; i < 21; ++i) AddCard("card" + std::to_string(i), 1);
    std::vector<AnalysisResult> results;
    Search(results);
    // One call for 21 cards: the root over the limit is left out and not passed in a second call.
    ASSERT_EQ(g_index.rootsSeen.size(), 1u);
    EXPECT_EQ(g_index.rootsSeen[0].size(), RecorderCardSearch::kMaxRootsPerDisk);
}

}  // namespace
}  // namespace zv::analysis
