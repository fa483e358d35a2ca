/*
 * Drives the event-file search with small files built in a temporary recorder folder. A described
 * EventFile is written to disk, SearchFolderKrdEventFile reads it back through a container library
 * that counts its opens, and Events flattens the list into tuples, so that content and order are
 * compared together. The same search fills the event text index, which two tests then query by
 * second. The language and the open count live outside the search object, so the fixture sets both
 * before its tests run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "player/base/core/code_page_string.h"
#include "player/base/core/language_text.h"
#include "player/base/core/program_paths.h"
#include "player/search/core/event_text_index.h"
#include "player/search/core/search_record_file.h"
#include "player/search/core/tests/event_file_writer.h"
#include "player/search/core/tests/krd_container.h"
#include "player/search/core/tests/search_test_support.h"
#include "searchlib/tests/index_fixture.h"

namespace zv::search::test {
namespace {
namespace fs = std::filesystem;

// The container library with its opens counted.
struct CountingContainers {
    // Static because the library table holds plain function pointers, which carry no object to
    // count in; SetUp sets it back to 0.
    static inline int opens = 0;
    // Counts the attempt before passing it on unchanged, so an open that fails is counted too.
    static FILEHANDLE* Open(const wchar_t* path, uint32_t offset, int mode, const uint8_t* key, int length) {
        ++opens;
        return ZV_OpenFile2(path, offset, mode, key, length);
    }
    // Starts from the library the recordings are normally read with and swaps only the open call,
    // so containers are still really parsed.
    static ContainerLibrary Library() {
        ContainerLibrary library = RecordingContainerLibrary();
        library.open = &Open;
        return library;
    }
};

// The base second of the tests, a month before the fixture's fixed clock of 2024-06-01.
const uint32_t kTen = Seconds(2024, 5, 1, 10, 0, 0);

// An event as the tests compare it: name, type, channel, start, end and file number.
using Event = std::tuple<std::wstring, int, int, uint32_t, uint32_t, int>;

// Keeps the order of the search's own list, so a comparison with the result also checks the
// sorting.
std::vector<Event> Events(const CSearchRecordFile& search) {
    std::vector<Event> events;
    for (const KrdEventRecord& e : search.GetKrdEventList())
        events.emplace_back(e.strName, e.nType, e.nChannel, e.nStart, e.nEnd, e.nFileNo);
    return events;
}

// Lays out the least that these tests need for the folder to be accepted: the ZIVAZAD folder and
// two index files, whose content is a mere "x" because the event search gets by without a valid
// index.
void MakeRecorderFolder(const std::string& folder) {
    fs::create_directories(folder + "/ZIVAZAD");
    std::ofstream(folder + "/INDEX00.bin") << "x";
    std::ofstream(folder + "/INDEX01.bin") << "x";
}

class EventFileTest : public ::testing::Test {
protected:
    // Language 2 gives the English type names that the expected events spell out. The clock is
    // fixed so that the time window does not move with the day the tests run.
    void SetUp() override {
        zv::SetLanguageIndex(2);
        MakeRecorderFolder(dir.path());
        search.SetClock(FixedClock(2024, 6, 1));
        search.SetContainerLibrary(CountingContainers::Library());
        CountingContainers::opens = 0;
    }
    bool Search() { return search.SearchFolderKrdEventFile(StringToWString(dir.path()), 0, 0); }

    zvtest::TempDir dir;
    CSearchRecordFile search;
};

// Fills the spare byte with 0, leaving the cases to state type, input, start and end.
EventEntry At(uint8_t type, uint8_t input, uint32_t start, uint32_t end) {
    return {type, input, 0, start, end};
}

// Each case writes the same path and searches with the same object, so a list not emptied between
// searches would show up as events of the case before it.
TEST_F(EventFileTest, ReadsTheEventsOfTheFileAsTheRecorderWroteThem) {
    struct Case {
        const char* what;
        EventFile file;
        std::vector<Event> expected;
    };
    EventFile oldDevice;
    oldDevice.newDevice = false;
    oldDevice.blocks = {{7, {{0, {At(8, 1, kTen, kTen + 5)}}}}};
    // Holds a valid event behind its header, yet states a total length of 240, the size of that
    // header. The expected list is empty, so the stated length and not the real file size decides
    // how far blocks are read.
    EventFile lengthIsHeader;
    lengthIsHeader.blocks = {{7, {{0, {At(8, 1, kTen, kTen + 5)}}}}};
    lengthIsHeader.totalLength = 240;
    // Name slot 8 is written at byte 9 + 16 * 8 = 137, and its five letters still fit into the
    // 144-byte header. They are there to be mistaken for a name, and the expected event is "IO8"
    // all the same.
    EventFile oldNames;
    oldNames.newDevice = false;
    oldNames.names = {"", "", "", "", "", "", "", "", "slot8"};  // slot 8 lies past the old header's 8
    // Input 9 is written before input 8 with the same start, but the expected list has 8 first.
    oldNames.blocks = {{1, {{0, {At(1, 9, kTen, kTen + 1), At(1, 8, kTen, kTen + 1)}}}}};

    // In the joining case, input 3 ends at +10 and starts again at +15, a gap of 5, which gives
    // one event from +0 to +20. Input 2 starts again at +16, a gap of 6, and stays two events.
    // Only type 1 entries are joined here, and a named slot replaces the "IO" number, as "Door"
    // does for input 3.
    const Case cases[] = {
        {"one event of the new layout",
         {true, {}, {{7, {{0, {At(8, 1, kTen, kTen + 5)}}}}}},
         {{L"Over speed", 8, 1, kTen, kTen + 5, 7}}},
        {"an old layout read after the new one found nothing",
         oldDevice,
         {{L"Over speed", 8, 1, kTen, kTen + 5, 7}}},
        {"a total length equal to the header", lengthIsHeader, {}},
        {"types 4, 17, 0 and input 17 are dropped, the rest still read",
         {true,
          {},
          {{3,
            {{0,
              {At(4, 1, kTen, kTen + 1), At(17, 1, kTen, kTen + 1), At(0, 1, kTen, kTen + 1),
               At(5, 17, kTen, kTen + 1), At(10, 2, kTen + 2, kTen + 3)}}}}}},
         {{L"Power down", 10, 2, kTen + 2, kTen + 3, 3}}},
        {"alarm inputs 5 s apart join, 6 s apart do not",
         {true,
          {"", "", "", "Door"},
          {{2,
            {{0,
              {At(1, 3, kTen, kTen + 10), At(1, 3, kTen + 15, kTen + 20), At(1, 2, kTen, kTen + 10),
               At(1, 2, kTen + 16, kTen + 20)}}}}}},
         {{L"IO2", 1, 2, kTen, kTen + 10, 2},
          {L"Door", 1, 3, kTen, kTen + 20, 2},
          {L"IO2", 1, 2, kTen + 16, kTen + 20, 2}}},
        {"an input starting before the held end starts a new event",
         {true, {}, {{2, {{0, {At(1, 3, kTen, kTen + 10), At(1, 3, kTen + 5, kTen + 8)}}}}}},
         {{L"IO3", 1, 3, kTen, kTen + 10, 2}, {L"IO3", 1, 3, kTen + 5, kTen + 8, 2}}},
        {"an input past the old header's slots is named by its number",
         oldNames,
         {{L"IO8", 1, 8, kTen, kTen + 1, 1}, {L"IO9", 1, 9, kTen, kTen + 1, 1}}},
        {"an entry of 1999 passes over the rest of its group only",
         {true,
          {},
          {{4,
            {{0,
              {At(9, 1, kTen, kTen + 1), At(9, 1, Seconds(1999, 5, 1), Seconds(1999, 5, 1, 1)),
               At(9, 1, kTen + 50, kTen + 51)}},
             {0, {At(11, 1, kTen - 100, kTen - 99)}}}}}},
         {{L"Low voltage", 11, 1, kTen - 100, kTen - 99, 4}, {L"Tired driving", 9, 1, kTen, kTen + 1, 4}}},
        {"events of later blocks sorted in by their start",
         {true,
          {},
          {{1, {{0, {At(12, 1, kTen + 100, kTen + 101)}}}}, {2, {{0, {At(13, 1, kTen, kTen + 1)}}}}}},
         {{L"Shelter", 13, 1, kTen, kTen + 1, 2}, {L"Area alarm", 12, 1, kTen + 100, kTen + 101, 1}}},
    };
    for (const Case& c : cases) {
        c.file.Write(dir / "RecordEvent.bin");
        EXPECT_TRUE(Search()) << c.what;
        EXPECT_EQ(Events(search), c.expected) << c.what;
    }
}

// Runs one past the last type, and from 0, so that both ends outside the named range and the gap
// at kEventNone must give a null key.
TEST(RecordEventTypeNames, EveryTypeIsNamedInEveryLanguage) {
    for (unsigned language = 0; language < 5; ++language) {
        zv::SetLanguageIndex(language);
        for (uint8_t type = 0; type <= kLastRecordEventType + 1; ++type) {
            const wchar_t* key = RecordEventTypeKey(type);
            const bool named = type >= kEventVideoLoss && type <= kLastRecordEventType && type != kEventNone;
            ASSERT_EQ(key != nullptr, named) << int(type);
            if (key) {
                // A lookup that hands back the key itself counts as a missing translation.
                EXPECT_NE(GetLangString(key), key) << language << " " << int(type);
            }
        }
    }
    // The language is shared by the whole program and this test has no fixture, so it puts back
    // the index that the others use.
    zv::SetLanguageIndex(2);
}

// Block 1 claims 2000 groups and 60000 entries but holds one of each. At 11 bytes an entry, that
// count would run 660000 bytes on, far past the 8192-byte block. The reader must stop at the
// block's end, take the zero padding for no events, and still find block 2 at its proper place.
TEST_F(EventFileTest, DamagedCountsStayInsideTheirBlock) {
    EventFile file;
    EventBlock damaged{1, {{0, {At(8, 1, kTen, kTen + 1)}, uint16_t{60000}}}, uint16_t{2000}};
    file.blocks = {damaged, {2, {{0, {At(9, 1, kTen + 10, kTen + 11)}}}}};
    file.Write(dir / "RecordEvent.bin");
    ASSERT_TRUE(Search());
    EXPECT_EQ(Events(search), (std::vector<Event>{{L"Over speed", 8, 1, kTen, kTen + 1, 1},
                                                  {L"Tired driving", 9, 1, kTen + 10, kTen + 11, 2}}));
}

// An event answers for its first and its last second: at +2 the one that ends and the one that
// starts are both listed, in order of start.
TEST_F(EventFileTest, TextIndexHoldsEachEventOnceAsItsInterval) {
    EventFile file;
    file.blocks = {
        {1,
         {{0,
           {At(8, 1, kTen, kTen + 2), At(9, 1, kTen + 2, kTen + 3), At(10, 1, 0xFFFFFFF0u, 0xFFFFFFFFu)}}}}};
    file.Write(dir / "RecordEvent.bin");
    ASSERT_TRUE(Search());
    ASSERT_TRUE(Search());  // a second search lists no name twice
    EXPECT_EQ(GetEventTextListByTime(kTen - 1), EventTextList{});
    EXPECT_EQ(GetEventTextListByTime(kTen), EventTextList{L"Over speed"});
    EXPECT_EQ(GetEventTextListByTime(kTen + 2), (EventTextList{L"Over speed", L"Tired driving"}));
    EXPECT_EQ(GetEventTextListByTime(kTen + 3), EventTextList{L"Tired driving"});
    char text[64];
    // The length leaves out the terminator: 10 for "Over speed", 1 for the comma and 13 for "Tired
    // driving" make 24.
    EXPECT_EQ(GetEventTextByTime(kTen + 2, text, sizeof text), 24u);
    EXPECT_STREQ(text, "Over speed,Tired driving");
    // An event that the window's upper bound (now + 30 years) leaves out never reaches the index, and the
    // last second of the clock is answered without a walk over it.
    EXPECT_EQ(GetEventTextListByTime(0xFFFFFFFFu), EventTextList{});
    // Added to the index directly, past the search and its window, because a loop that counts
    // seconds up to this end would wrap to 0 and never finish.
    KrdEventRecord forever;
    forever.strName = L"end";
    forever.nStart = 0xFFFFFFF0u;
    forever.nEnd = 0xFFFFFFFFu;
    AddEventTextIndex(forever);
    EXPECT_EQ(GetEventTextListByTime(0xFFFFFFFFu), EventTextList{L"end"});
    // Ends one second before it starts, so it covers no second and must leave the answer for its
    // end unchanged.
    KrdEventRecord backwards;
    backwards.strName = L"backwards";
    backwards.nStart = kTen + 1;
    backwards.nEnd = kTen;
    AddEventTextIndex(backwards);
    EXPECT_EQ(GetEventTextListByTime(kTen), EventTextList{L"Over speed"});
}

TEST_F(EventFileTest, InputNamesAreCodePage936AndTextIsCutOnACharacter) {
    EventFile file;
    // Slot 0 belongs to input 0. The four characters take 8 of its 16 bytes in code page 936, but
    // 12 bytes in the UTF-8 text that the index returns.
    file.names = {zv::WideToCodePage936(L"车门报警")};
    file.blocks = {{1, {{0, {At(1, 0, kTen, kTen + 1)}}}}};
    file.Write(dir / "RecordEvent.bin");
    ASSERT_TRUE(Search());
    EXPECT_EQ(Events(search), (std::vector<Event>{{L"车门报警", 1, 0, kTen, kTen + 1, 1}}));
    char text[8];  // room for two characters of three bytes and a part of the third
    // Of the 8 bytes one goes to the terminator, and the 7 left hold two whole characters; the
    // return value is the 6 bytes written.
    EXPECT_EQ(GetEventTextByTime(kTen, text, sizeof text), 6u);
    EXPECT_STREQ(text, "车门");
}

// The entries name inputs 0, 1 and 5, but the container says channel 3, and the container wins for
// all three events of file 1. Where no container is found, as for file 2, the entry's own input 6
// stands as the channel.
TEST_F(EventFileTest, OpensEachRecordingFileOnceForItsChannel) {
    std::ofstream(dir / "YOM00001.KRD", std::ios::binary) << Container(3, kTen);
    EventFile file;
    file.blocks = {{1,
                    {{0, {At(2, 0, kTen, kTen + 1), At(3, 1, kTen + 2, kTen + 3)}},
                     {0, {At(2, 5, kTen + 4, kTen + 5)}}}},
                   {2, {{0, {At(3, 6, kTen + 6, kTen + 7)}}}}};  // yom00002.krd is missing: its byte stays
    file.Write(dir / "RecordEvent.bin");
    ASSERT_TRUE(Search());
    EXPECT_EQ(Events(search), (std::vector<Event>{{L"Video loss", 2, 3, kTen, kTen + 1, 1},
                                                  {L"Motion detection", 3, 3, kTen + 2, kTen + 3, 1},
                                                  {L"Video loss", 2, 3, kTen + 4, kTen + 5, 1},
                                                  {L"Motion detection", 3, 6, kTen + 6, kTen + 7, 2}}));
    // Three events in two groups share file 1, so the channel is remembered per file and not per
    // group. The missing file 2 never gets as far as the library's open.
    EXPECT_EQ(CountingContainers::opens, 1);
    // The path keeps the lower-case name built from the file number, although the file on disk is
    // upper-case, so the lookup that opens it has to ignore case.
    EXPECT_EQ(search.GetKrdEventList().front().strRecordingPath, StringToWString(dir / "yom00001.krd"));
}

// Opening a pipe for reading normally blocks until a writer comes. The folder still counts as
// searched, with an empty list, whereas a folder without the recorder's layout is refused with
// false.
TEST_F(EventFileTest, ReadsNoPipeAndNeedsTheRecorderLayout) {
    ASSERT_EQ(::mkfifo((dir / "RecordEvent.bin").c_str(), 0600), 0);
    EXPECT_TRUE(Search());  // returns at once instead of waiting for a writer
    EXPECT_TRUE(search.GetKrdEventList().empty());

    zvtest::TempDir plain;
    EXPECT_FALSE(search.SearchFolderKrdEventFile(StringToWString(plain.path()), 0, 0));
}

}  // namespace
}  // namespace zv::search::test
