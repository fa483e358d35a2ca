/*
 * Checks how events and index recordings become one map of devices, days and channels. A fake
 * index library answers from static tables, chosen by the record-type mask: pass 15 gives the
 * segments that events are cut out of, pass 4 the alarm recordings added to them. Run first has
 * the event file read, since the event search works on the list this leaves behind, and Results
 * then prints the filed records as lines to compare. The tables, the channel mask and the event
 * window outlive a test, so the fixture sets them anew each time.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "player/base/core/program_paths.h"
#include "player/search/core/search_record_file.h"
#include "player/search/core/tests/event_file_writer.h"
#include "player/search/core/tests/search_test_support.h"
#include "searchlib/tests/index_fixture.h"

namespace zv::search::test {
namespace {

// The index search library of a test: the records and the answer of each pass, by its record-type mask.
struct TwoPassLibrary {
    // Static, as the library is handed over as bare function pointers.
    static inline std::map<int, std::vector<RecFileInfo>> records;
    static inline std::map<int, int> answers;  // absent: the number of records
    // The masks in the order the passes were searched; Count adds nothing here.
    static inline std::vector<int> masks;

    // A mask without records gets an empty list from the map and so counts as 0.
    static int Count(char**, int, RecSearchParam* p) {
        return static_cast<int>(records[p->type_mask].size());
    }
    // A preset answer returns before the copy, so the caller's buffer stays untouched, as with a
    // library that fails.
    static int Search(char**, int, RecSearchParam* p, RecFileInfo* out, int capacity) {
        masks.push_back(p->type_mask);
        const auto& list = records[p->type_mask];
        // Holds the caller to room for one record more than Count reported.
        EXPECT_EQ(capacity, static_cast<int>(list.size()) + 1);
        if (answers.count(p->type_mask)) return answers[p->type_mask];
        std::copy(list.begin(), list.end(), out);
        return static_cast<int>(list.size());
    }
    static void Reset() {
        records.clear();
        answers.clear();
        masks.clear();
    }
};

const uint32_t kTen = Seconds(2024, 5, 1, 10);

// The defaults describe file 1, type 1, channel 1 of device BUS, so a case names only what it
// varies.
RecFileInfo Segment(uint32_t start, uint32_t end, uint16_t fileno = 1, uint8_t type = 1, uint8_t channel = 1,
                    const std::string& car = "BUS") {
    RecFileInfo record = Record(car, channel, start, end, fileno);
    record.type = type;
    return record;
}

// The results as lines "device year-month-day channel: type start-end kind", in map order; an alarm list's
// channel is marked with "*", and a day missing from its month's set with "?".
std::vector<std::string> Results(CSearchRecordFile& search, const std::vector<std::string>& keys) {
    // Times are printed relative to kTen as unsigned numbers, so a clip that starts 10 seconds
    // before it shows as 4294967286, which is 2^32 - 10.
    std::vector<std::string> lines;
    for (const std::string& key : keys) {
        DeviceRecordEntry entry;
        // A key without an entry adds no line, so the "stale" key that Run plants cannot disturb a
        // comparison.
        if (!search.GetDeviceRecordEntry(key, entry)) continue;
        ForEachFiled(entry, [&](int year, int month, int day, int channel, const ChannelRecordList& list,
                                const RecFileInfo& r) {
            // Looks the day up in the month's set apart from the filed lists, because the two are
            // kept separately and could disagree.
            const bool inSet = entry.mapYear.at(year).at(month).setDay.count(day) > 0;
            char line[160];
            std::snprintf(line, sizeof line, "%s %d-%d-%d%s %d%s: %d %u-%u %d", key.c_str(), year, month, day,
                          inSet ? "" : "?", channel, list.bEventList ? "*" : "", r.type, r.start_time - kTen,
                          r.endtime - kTen, r.source_kind);
            lines.push_back(line);
        });
    }
    return lines;
}

class EventSearch : public ::testing::Test {
protected:
    void SetUp() override {
        zv::SetLanguageIndex(2);
        TwoPassLibrary::Reset();
        SetRecordChannelMask(0xFFFF);
        SetEventWindowSeconds(10, 10);
        std::filesystem::create_directories(dir / "ZIVAZAD");
        std::ofstream(dir / "INDEX00.bin") << "x";
        std::ofstream(dir / "INDEX01.bin") << "x";
        search.SetClock(FixedClock(2024, 6, 1));
    }
    // Reads an event file of the events (file number, type, start, end) and runs the event search.
    bool Run(const std::vector<std::tuple<uint16_t, uint8_t, uint32_t, uint32_t>>& events) {
        // Gives each event a block of its own, so that every one can name a different recording
        // file.
        EventFile file;
        for (const auto& [fileNo, type, start, end] : events)
            file.blocks.push_back({fileNo, {{0, {{type, 1, 0, start, end}}}}});
        file.Write(dir / "RecordEvent.bin");
        EXPECT_TRUE(search.SearchFolderKrdEventFile(StringToWString(dir.path()), 0, 0));
        // The marker shows whether a failed search left the caller's keys alone.
        keys = {"stale"};
        return search.SearchEventRecordFile(keys, true, 0, 0);
    }

    zvtest::TempDir dir;
    // No volume layer is passed, as Run searches a plain folder; the functions go in as search
    // first, count second.
    CSearchRecordFile search{nullptr, {&TwoPassLibrary::Search, &TwoPassLibrary::Count}};
    std::vector<std::string> keys;
};

// The event from +0 to +30 is widened by 10 seconds on both sides to -10 to +40 and then cut to
// the segment. A segment that begins at +41 or ends at -11 misses it by one second and gives no
// clip.
TEST(EventClipTest, WidensTheEventAndCutsItToTheSegment) {
    struct Case {
        uint32_t eventStart, eventEnd, segmentStart, segmentEnd;
        bool clipped;
        uint32_t clipStart, clipEnd;
    };
    // Near the ends of the clock the widened times stop instead of wrapping: 5 - 10 becomes 0, and
    // 0xFFFFFFFA + 10 becomes 0xFFFFFFFF. Wrapped values would turn a short clip into an empty or
    // a huge one.
    const Case cases[] = {
        {kTen, kTen + 30, kTen - 300, kTen + 300, true, kTen - 10, kTen + 40},
        {kTen, kTen + 30, kTen + 20, kTen + 300, true, kTen + 20, kTen + 40},
        {kTen, kTen + 30, kTen, kTen + 10, true, kTen, kTen + 10},
        {kTen, kTen + 30, kTen + 41, kTen + 300, false, 0, 0},
        {kTen, kTen + 30, kTen - 300, kTen - 11, false, 0, 0},
        {5, 8, 1, 100, true, 1, 18},  // the window stops at second 0
        {5, 8, 0, 100, false, 0, 0},  // a clip from second 0 is none
        {0xFFFFFFF0u, 0xFFFFFFFAu, 0xFFFFFF00u, 0xFFFFFFFFu, true, 0xFFFFFFE6u,
         0xFFFFFFFFu},  // no wrap at the end
    };
    for (const Case& c : cases) {
        KrdEventRecord event;
        event.nType = 7;
        event.nStart = c.eventStart;
        event.nEnd = c.eventEnd;
        const auto clip = EventClip(event, Segment(c.segmentStart, c.segmentEnd), 10, 10);
        ASSERT_EQ(clip.has_value(), c.clipped) << c.eventStart << " " << c.segmentStart;
        if (!clip) continue;
        // The clip carries the event's type, not the 1 of the segment it was cut from.
        EXPECT_EQ(clip->type, 7);
        // The unary plus hands gtest a copy of the value instead of a reference to the field,
        // which a packed struct would not allow.
        EXPECT_EQ(+clip->start_time, c.clipStart);
        EXPECT_EQ(+clip->endtime, c.clipEnd);
    }
}

// The last number of a line is the source kind. Alarm recordings merged into a channel list that
// already holds clips come out as 1, while a day, channel or device that only the alarm pass knows
// is taken over whole and keeps its 0.
TEST_F(EventSearch, FilesClipsAndAlarmRecordingsAsOneMap) {
    struct Case {
        const char* what;
        std::vector<std::tuple<uint16_t, uint8_t, uint32_t, uint32_t>> events;
        std::vector<RecFileInfo> segments, alarms;
        std::vector<std::string> expected;
    };
    // 14 hours, or 50400 seconds, after kTen. The clip runs from 00:00:20 to 00:00:50 on 2 May but
    // is filed under 1 May, because its segment began at 23:59.
    const uint32_t midnight = Seconds(2024, 5, 2);
    const Case cases[] = {
        {"a clip of the event's file only",
         {{1, 8, kTen, kTen + 30}},
         {Segment(kTen - 300, kTen + 300), Segment(kTen - 300, kTen + 300, 2)},
         {},
         {"BUS 2024-5-1 1*: 8 4294967286-40 0"}},
        {"a clip after midnight stays on its segment's day",
         {{1, 9, midnight + 30, midnight + 40}},
         {Segment(midnight - 60, midnight + 300)},
         {},
         {"BUS 2024-5-1 1*: 9 " + std::to_string(midnight + 20 - kTen) + "-" +
          std::to_string(midnight + 50 - kTen) + " 0"}},
        {"an alarm recording flagged 6 enters once, as a disk recording",
         {{1, 8, kTen, kTen + 30}},
         {Segment(kTen - 300, kTen + 300)},
         {Segment(kTen + 100, kTen + 200, 1, 6)},
         {"BUS 2024-5-1 1*: 8 4294967286-40 0", "BUS 2024-5-1 1*: 6 100-200 1"}},
        {"an alarm recording flagged 6 that starts where it ends stays twice",
         {{1, 8, kTen, kTen + 30}},
         {Segment(kTen - 300, kTen + 300)},
         {Segment(kTen + 100, kTen + 100, 1, 6)},
         {"BUS 2024-5-1 1*: 8 4294967286-40 0", "BUS 2024-5-1 1*: 6 100-100 1",
          "BUS 2024-5-1 1*: 6 100-100 1"}},
        {"alarm recordings of one container join",
         {{1, 8, kTen, kTen + 30}},
         {Segment(kTen - 300, kTen + 300)},
         {Segment(kTen + 600, kTen + 900, 1, 4), Segment(kTen + 840, kTen + 1080, 1, 4)},
         {"BUS 2024-5-1 1*: 8 4294967286-40 0", "BUS 2024-5-1 1*: 4 600-1080 1"}},
        {"days, channels and devices of the alarm pass alone are added whole",
         {{1, 8, kTen, kTen + 30}},
         {Segment(kTen - 300, kTen + 300)},
         {Segment(kTen + 86400, kTen + 86500, 1, 4), Segment(kTen, kTen + 5, 1, 4, 2),
          Segment(kTen, kTen + 5, 1, 4, 1, "CAR")},
         {"BUS 2024-5-1 1*: 8 4294967286-40 0", "BUS 2024-5-1 2*: 4 0-5 0",
          "BUS 2024-5-2 1*: 4 86400-86500 0", "CAR 2024-5-1 1*: 4 0-5 0"}},
    };
    for (const Case& c : cases) {
        // Without this the records of the last case would stay, and the mask list would grow past
        // the two passes expected below.
        TwoPassLibrary::Reset();
        TwoPassLibrary::records[15] = c.segments;
        TwoPassLibrary::records[4] = c.alarms;
        ASSERT_TRUE(Run(c.events)) << c.what;
        EXPECT_EQ(TwoPassLibrary::masks, (std::vector<int>{15, 4})) << c.what;
        EXPECT_EQ(Results(search, keys), c.expected) << c.what;
    }
}

// The two passes fail differently. Without the alarm pass the clips remain and the search
// succeeds; without the segment pass there is nothing to cut from, so it returns false.
TEST_F(EventSearch, ALibraryFailureFilesNothingOfItsPass) {
    TwoPassLibrary::records[15] = {Segment(kTen - 300, kTen + 300)};
    TwoPassLibrary::records[4] = {Segment(kTen + 100, kTen + 200, 1, 4)};
    TwoPassLibrary::answers[4] = -1;
    ASSERT_TRUE(Run({{1, 8, kTen, kTen + 30}}));
    EXPECT_EQ(Results(search, keys), std::vector<std::string>{"BUS 2024-5-1 1*: 8 4294967286-40 0"});

    TwoPassLibrary::answers[15] = -1;
    EXPECT_FALSE(Run({{1, 8, kTen, kTen + 30}}));
    // A failed search leaves the caller's keys as they were, but the entry for BUS from the
    // successful run before it is gone.
    EXPECT_EQ(keys, std::vector<std::string>{"stale"});
    DeviceRecordEntry entry;
    EXPECT_FALSE(search.GetDeviceRecordEntry("BUS", entry));

    // Finding no segments counts as a failure just as an error does.
    TwoPassLibrary::answers[15] = 0;
    EXPECT_FALSE(Run({{1, 8, kTen, kTen + 30}}));
}

// With an empty event list the search must return before either pass, even though segments are
// there to be found.
TEST_F(EventSearch, NeedsEventsAndTheDisk) {
    TwoPassLibrary::records[15] = {Segment(kTen - 300, kTen + 300)};
    EXPECT_FALSE(Run({}));
    EXPECT_TRUE(TwoPassLibrary::masks.empty());
}

}  // namespace
}  // namespace zv::search::test
