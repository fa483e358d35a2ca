// The two walks of an index, the request's filters, the record fields, capacity, roots and the sort.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstring>

#include "searchlib/src/index_search.h"
#include "searchlib/src/record_sort.h"
#include "searchlib/tests/index_fixture.h"
#include "searchlib/tests/read_only_medium.h"

namespace zv::search {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using zvtest::IndexImage;
using zvtest::SegmentRow;

// A byte the tests put into output records beforehand, so that a field the search leaves alone can
// be told from one it sets to zero.
constexpr uint8_t kFill = 0xAA;

// Segments of flags 1 at the given spans.
std::vector<SegmentRow> Spans(std::initializer_list<std::pair<uint32_t, uint32_t>> spans) {
    std::vector<SegmentRow> rows;
    for (auto [start, end] : spans) rows.push_back({start, end});
    return rows;
}

// Bit n-1 of channels asks for channel n, so 0x0004 asks for channel 3. The default mark of 2 lets
// marked and unmarked segments through; 0 keeps the marked and 1 the unmarked.
RecSearchParam Request(uint16_t channels, uint8_t types, uint32_t start, uint32_t end, uint8_t mark = 2) {
    RecSearchParam param{};
    param.channel_mask = channels;
    param.type_mask = types;
    param.start_time = start;
    param.end_time = end;
    param.mark_filter = mark;
    return param;
}

// Builds recorder roots in a temporary folder and runs requests over all of them in the order they
// were added. That order decides each record's ptn_no and which root comes first at equal start
// times.
class SearchlibSearch : public testing::Test {
protected:
    // A new root whose primary and backup both hold the image.
    void AddRoot(const IndexImage& image) {
        const std::string root = dir / ("root" + std::to_string(roots.size()));
        ::mkdir(root.c_str(), 0755);
        const std::vector<uint8_t> bytes = image.Bytes();
        zvtest::WriteBytes(root + "/index00.bin", bytes);
        zvtest::WriteBytes(root + "/index01.bin", bytes);
        roots.push_back(root);
    }

    // Takes the request by value, so an index_layout written back by the library is lost here; a
    // test that checks it has to call the library directly.
    int Count(RecSearchParam param) {
        std::vector<char*> pointers = RootPointers();
        return CountRecords(pointers.data(), static_cast<int>(pointers.size()), &param, open);
    }

    // Searches into records filled with kFill; the result is checked against the count of the same request.
    std::vector<RecFileInfo> Search(RecSearchParam param) {
        const int count = Count(param);
        // The spare record lets a search that finds one match more than the count return that
        // number and fail the comparison below, instead of returning -1 for lack of room.
        std::vector<RecFileInfo> records(static_cast<size_t>(count) + 1);
        std::memset(records.data(), kFill, records.size() * sizeof(RecFileInfo));
        std::vector<char*> pointers = RootPointers();
        const int found = SearchRecords(pointers.data(), static_cast<int>(pointers.size()), &param,
                                        records.data(), count + 1, open);
        EXPECT_EQ(found, count) << "the count differs from the search";
        // A result of -1 would turn into a huge size here, so it becomes an empty list and the
        // test fails on its expectations.
        records.resize(static_cast<size_t>(std::max(found, 0)));
        return records;
    }

    int SearchWithCapacity(RecSearchParam param, int capacity) {
        // The extra record gives the search a real buffer even at capacity 0, so a -1 comes from
        // the capacity and not from a null pointer.
        std::vector<RecFileInfo> records(static_cast<size_t>(capacity) + 1);
        std::vector<char*> pointers = RootPointers();
        return SearchRecords(pointers.data(), static_cast<int>(pointers.size()), &param, records.data(),
                             capacity, open);
    }

    std::vector<char*> RootPointers() {
        std::vector<char*> pointers;
        // The pointers lead into the strings of roots, so they hold only until a root is added or
        // changed; each call therefore collects them afresh.
        for (std::string& root : roots) pointers.push_back(root.data());
        return pointers;
    }

    static std::vector<uint32_t> Starts(const std::vector<RecFileInfo>& records) {
        std::vector<uint32_t> starts;
        for (const RecFileInfo& r : records) starts.push_back(uint32_t{r.start_time});
        return starts;
    }

    zvtest::TempDir dir;
    std::vector<std::string> roots;
    // The opener handed to each count and search; a test replaces it to imitate another medium.
    FileOpener open = OpenFile;
};

bool AllBytesAre(const void* data, size_t size, uint8_t value) {
    const auto* p = static_cast<const uint8_t*>(data);
    return std::all_of(p, p + size, [value](uint8_t b) { return b == value; });
}

TEST_F(SearchlibSearch, WritesOnlyTheRecordFieldsAndKeepsFilesFoundTwice) {
    IndexImage image;
    // The high nibble of 0x50 would mean channel 5 in layout 1. This image has layout 0, so the
    // channel 3 expected below comes from the table entry and from the slot's position. The size
    // expected is 10000 - 4096 = 5904.
    SegmentRow segment{100, 160, 0x83, 0x50, 4096, 10000, 7, 9, "ABCDEFGHIJKLMN"};
    image.AddFile(1, Spans({{10, 20}}));
    image.AddFile(3, {segment}, 5);
    // Slot 2 belongs to channel 3 and points at file 1, which the table walk finds too, hence two
    // records. With sect_nums at 0 the slot walk still reads one segment.
    image.slots[2] = {1, 0, 100, 160};
    AddRoot(image);

    const std::vector<RecFileInfo> records = Search(Request(0x0004, 0x1f, 0, 1000));
    ASSERT_EQ(records.size(), 2u);
    for (const RecFileInfo& r : records) {
        EXPECT_EQ(r.type, 0x83);
        EXPECT_EQ(r.imageformat, 7);
        EXPECT_EQ(r.stream_flag, 9);
        EXPECT_EQ(uint32_t{r.size}, 5904u);
        EXPECT_EQ(uint32_t{r.offset}, 4096u);
        EXPECT_EQ(r.diskno, 0);
        EXPECT_EQ(r.ptn_no, 0);
        EXPECT_EQ(uint16_t{r.fileno}, 1);
        EXPECT_EQ(r.chnno, 3);
        EXPECT_EQ(uint32_t{r.start_time}, 100u);
        EXPECT_EQ(uint32_t{r.endtime}, 160u);
        EXPECT_EQ(std::string(r.car_num, 11), "ABCDEFGHIJK");
        EXPECT_TRUE(AllBytesAre(r.car_num + 11, 4, kFill));
        EXPECT_TRUE(AllBytesAre(r.reserved, sizeof r.reserved, kFill));
    }
    // Both records start at 100 and the sort is stable, so their order is the order in which the
    // walks found them.
    EXPECT_EQ(records[0].source_kind, 0) << "the file-table walk comes first";
    EXPECT_EQ(records[1].source_kind, kFill) << "the slot walk leaves the caller's byte";
}

struct EdgeCase {
    const char* name;
    bool inTable;
    bool inSlot;
    std::vector<uint32_t> starts;
};

// GoogleTest finds this overload by argument-dependent lookup and names the case in its messages;
// otherwise it would print the struct's raw bytes.
void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << c.name;
}

class SearchlibWindowEdges : public SearchlibSearch, public testing::WithParamInterface<EdgeCase> {};

// Window 100 to 200. The table walk drops segments that only touch its edges; the slot walk keeps them.
TEST_P(SearchlibWindowEdges, KeepsSegmentsByWalk) {
    IndexImage image;
    // The segment 40-100 only touches the window's start and 200-260 only its end, so they tell
    // the walks apart. 30-99 and 201-260 miss by one second and are dropped by both walks.
    image.AddFile(1, Spans({{30, 99}, {40, 100}, {90, 110}, {100, 150}, {200, 260}, {201, 260}}));
    // With no used entries the table walk has nothing to visit, while the file and its block stay
    // in place for the slot.
    if (!GetParam().inTable) image.used_count = 0;
    if (GetParam().inSlot) image.slots[0] = {0, 5, 30, 260};
    AddRoot(image);
    EXPECT_THAT(Starts(Search(Request(0x0001, 0x1f, 100, 200))), ElementsAreArray(GetParam().starts));
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchlibWindowEdges,
                         testing::Values(EdgeCase{"Table", true, false, {90, 100}},
                                         EdgeCase{"Slot", false, true, {40, 90, 100, 200}},
                                         EdgeCase{"Both", true, true, {40, 90, 90, 100, 100, 200}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TypeCase {
    const char* name;
    uint8_t mask;
    std::vector<uint32_t> starts;
};

void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << c.name;
}

class SearchlibTypeMask : public SearchlibSearch, public testing::WithParamInterface<TypeCase> {};

// Each row's start stands for its flags: 10 to 40 have one type bit each, 50 has only the mark bit
// and 60 has bits 0 and 1. Row 50 has no type bit, so even the every-type bit 0x10 doesn't find
// it, while row 60 matches through either of its bits.
TEST_P(SearchlibTypeMask, MatchesTypeBits) {
    std::vector<SegmentRow> rows;
    for (uint8_t flags : {0x01, 0x02, 0x04, 0x08, 0x80, 0x03}) {
        const auto start = static_cast<uint32_t>(10 * (rows.size() + 1));
        rows.push_back({start, start + 5, flags});
    }
    // Both rows carry all four type bits, so only their times or their empty data range can keep
    // them out of the result.
    rows.push_back({70, 60, 0x0f});               // ends before it starts
    rows.push_back({80, 85, 0x0f, 0, 500, 500});  // holds no data
    IndexImage image;
    image.AddFile(1, rows);
    AddRoot(image);
    EXPECT_THAT(Starts(Search(Request(0x0001, GetParam().mask, 0, 1000))),
                ElementsAreArray(GetParam().starts));
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchlibTypeMask,
                         testing::Values(TypeCase{"None", 0x00, {}}, TypeCase{"OnlyIgnoredBits", 0x20, {}},
                                         TypeCase{"EveryType", 0x10, {10, 20, 30, 40, 60}},
                                         TypeCase{"All", 0x1f, {10, 20, 30, 40, 60}},
                                         TypeCase{"Bit1", 0x02, {20, 60}},
                                         TypeCase{"Bits2And3", 0x0c, {30, 40}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Channel n is tested as bit n-1 of a 16-bit mask, so 0, 17 and 255 have no bit and must be
// rejected before a shift, even when every bit is asked for. The starts grow with the channel, so
// the channels come back in ascending order.
TEST_F(SearchlibSearch, ChannelsOutsideOneToSixteenMatchNothing) {
    IndexImage image;
    for (uint8_t channel : {0, 1, 16, 17, 255})
        image.AddFile(channel, Spans({{channel + 10u, channel + 20u}}));
    AddRoot(image);
    const auto channels = [&](uint16_t mask) {
        std::vector<int> found;
        for (const RecFileInfo& r : Search(Request(mask, 0x1f, 0, 1000))) found.push_back(r.chnno);
        return found;
    };
    EXPECT_THAT(channels(0xffff), ElementsAre(1, 16));
    EXPECT_THAT(channels(0x8000), ElementsAre(16));
    EXPECT_THAT(channels(0x0001), ElementsAre(1));
}

struct MarkCase {
    const char* name;
    uint8_t filter;
    std::vector<uint32_t> starts;
};

void PrintTo(const MarkCase& c, std::ostream* os) {
    *os << c.name;
}

class SearchlibLayoutOne : public SearchlibSearch, public testing::WithParamInterface<MarkCase> {};

// Layout 1: each segment's channel and mark bit count. The file's walk ends at a segment of a channel not
// asked for; the slot walk has no channel test.
TEST_P(SearchlibLayoutOne, FiltersBySegmentChannelAndMark) {
    IndexImage image;
    image.layout = 1;
    // The entry says channel 9, yet channel 2 is asked for and found, since layout 1 goes by the
    // segments' high nibble. The walk takes 10 and 20, ends at 30 because of channel 5, and so
    // never reaches 40, although that is channel 2 again.
    image.AddFile(9,
                  {{10, 15, 0x81, 0x20}, {20, 25, 0x01, 0x20}, {30, 35, 0x81, 0x50}, {40, 45, 0x81, 0x20}});
    // The low nibble of 0x0f doesn't count: the first segment's channel is 0, which ends this
    // file's walk before 120.
    image.AddFile(9, {{110, 115, 0x81, 0x0f}, {120, 125, 0x81, 0x20}});
    // The table walk ends at once at channel 7. The slot of channel 2 points at this file, so 210
    // and 220 come from the slot walk alone, and its sect_nums of 1 covers both segments.
    image.AddFile(2, {{210, 215, 0x81, 0x70}, {220, 225, 0x01, 0x70}});
    image.slots[1] = {2, 1, 210, 225};
    AddRoot(image);

    RecSearchParam param = Request(0x0002, 0x1f, 0, 1000, GetParam().filter);
    const std::vector<RecFileInfo> records = Search(param);
    EXPECT_THAT(Starts(records), ElementsAreArray(GetParam().starts));
    // The slot walk too reports the channel from the segment, 7, and not the slot's own channel 2.
    for (const RecFileInfo& r : records) EXPECT_EQ(r.chnno, r.start_time < 200 ? 2 : 7);
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchlibLayoutOne,
                         testing::Values(MarkCase{"Marked", 0, {10, 210}}, MarkCase{"Unmarked", 1, {20, 220}},
                                         MarkCase{"Both", 2, {10, 20, 210, 220}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Four entries match the request, but two are in use from index 3 on, so the walk visits 3, wraps
// round to 0 and stops. It finds 3000 before 0, and the sort turns them round.
TEST_F(SearchlibSearch, WalksUsedEntriesFromHeadAndSortsByStart) {
    IndexImage image;
    for (uint32_t f = 0; f < 4; ++f) image.AddFile(1, Spans({{1000 * f, 1000 * f + 10}}));
    image.head = 3;
    image.used_count = 2;
    AddRoot(image);
    EXPECT_THAT(Starts(Search(Request(0x0001, 0x1f, 0, 10000))), ElementsAre(0, 3000));
}

// The entry's span is tested before its segments are: 500-600 misses the window 0-200, so the
// segment at 100 isn't found although it lies inside.
TEST_F(SearchlibSearch, EntryOutsideWindowIsNotWalked) {
    IndexImage image;
    image.AddFile(1, Spans({{100, 110}}));
    image.table[0].start = 500;  // the entry claims a later span than its segments
    image.table[0].end = 600;
    AddRoot(image);
    EXPECT_TRUE(Search(Request(0x0001, 0x1f, 0, 200)).empty());
}

// A block holds 256 segments, so a sect_nums of 0xffff has to be cut to that. The blocks of files
// 1 and 2 each hold a segment inside the window, so reading on past the first block could raise
// the total. Their entries name blocks that don't exist; 0xffffffff would also overflow a 32-bit
// offset calculation.
TEST_F(SearchlibSearch, SegmentCountAndFileNumbersAreBounded) {
    IndexImage image;
    std::vector<SegmentRow> full;
    for (uint32_t j = 0; j < 256; ++j) full.push_back({j, j + 1});
    image.AddFile(1, full);
    image.AddFile(1, Spans({{5000, 5001}}));
    image.AddFile(1, Spans({{6000, 6001}}));
    image.table[0].sect_nums = 0xffff;
    image.table[1].file_no = 3;  // one past the last block
    image.table[2].file_no = 0xffffffff;
    image.slots[0] = {3, 0, 0, 10000};
    AddRoot(image);
    EXPECT_EQ(Search(Request(0x0001, 0x1f, 0, 10000)).size(), 256u);
}

// Blocks of consecutive files are read together; each file must still yield exactly its own segments, also
// where a run ends at the table's wrap, at a file of another channel, or at a block one past the last.
TEST_F(SearchlibSearch, EachFileOfConsecutiveBlocksYieldsItsOwnSegments) {
    constexpr uint32_t kFiles = 90;
    IndexImage image;
    for (uint32_t f = 0; f < kFiles; ++f) {
        // File 40 fills its block and the others hold one to five segments. Starts are 1000 apart
        // per file, so 40000 to 40255 stays below file 41's and the expected order is simply by
        // file number.
        const uint32_t segments = f == 40 ? 256 : f % 5 + 1;
        std::vector<SegmentRow> rows;
        for (uint32_t j = 0; j < segments; ++j) rows.push_back({f * 1000 + j, f * 1000 + j + 1});
        // The odd files from 51 to 59 belong to channel 2, so a request for channel 1 alone breaks
        // the run of blocks at every second file there.
        image.AddFile(f >= 50 && f < 60 && f % 2 == 1 ? 2 : 1, std::move(rows));
    }
    // The blocks are numbered 0 to 89, so entry 70 now points one past the last and must yield
    // nothing, without spoiling its neighbours 69 and 71.
    image.table[70].file_no = kFiles;
    // The walk goes from 37 to 89 and then from 0 to 36, so the wrap falls between the last block
    // and the first.
    image.head = 37;
    AddRoot(image);
    for (const uint16_t channels : {uint16_t{0x0003}, uint16_t{0x0001}}) {
        std::vector<std::pair<uint32_t, uint16_t>> expected;
        for (uint32_t f = 0; f < kFiles; ++f) {
            if (f == 70 || (channels == 0x0001 && image.table[f].chn_no == 2)) continue;
            for (const SegmentRow& row : image.blocks[f]) expected.emplace_back(row.start, f);
        }
        std::vector<std::pair<uint32_t, uint16_t>> found;
        for (const RecFileInfo& r : Search(Request(channels, 0x1f, 0, kFiles * 1000)))
            found.emplace_back(uint32_t{r.start_time}, uint16_t{r.fileno});
        EXPECT_EQ(found, expected) << "channels " << channels;
    }
}

// Each root gives two matches. Too little room makes the whole search fail with -1, not with a
// shortened list, and a capacity of 0 does so as well when there are matches.
TEST_F(SearchlibSearch, CapacityMustHoldEveryMatch) {
    IndexImage image;
    image.AddFile(1, Spans({{10, 20}, {30, 40}}));
    AddRoot(image);
    AddRoot(image);
    const RecSearchParam param = Request(0x0001, 0x1f, 0, 100);
    ASSERT_EQ(Count(param), 4);
    EXPECT_EQ(SearchWithCapacity(param, 4), 4);
    EXPECT_EQ(SearchWithCapacity(param, 3), -1) << "overflow in the second root";
    EXPECT_EQ(SearchWithCapacity(param, 1), -1) << "overflow in the first root";
    EXPECT_EQ(SearchWithCapacity(param, 0), -1);
}

TEST_F(SearchlibSearch, RootsKeepTheirOrderAtEqualStarts) {
    IndexImage first;
    first.AddFile(1, Spans({{50, 60}}));
    IndexImage second;
    second.AddFile(1, Spans({{10, 20}, {50, 55}}));
    AddRoot(first);
    AddRoot(second);
    const std::vector<RecFileInfo> records = Search(Request(0x0001, 0x1f, 0, 100));
    ASSERT_THAT(Starts(records), ElementsAre(10, 50, 50));
    EXPECT_EQ(records[0].ptn_no, 1);
    EXPECT_EQ(records[1].ptn_no, 0);
    // The end of 60 shows that this is the first root's record. The second root's ends at 55, so
    // ordering equal starts by their end would swap the two.
    EXPECT_EQ(uint32_t{records[1].endtime}, 60u);
    EXPECT_EQ(records[2].ptn_no, 1);
}

// With no roots the calls return 0 before writing anything: the 77 and the fill byte must survive.
// The null entry and the null array show that neither is followed.
TEST_F(SearchlibSearch, NoRootsTouchNothing) {
    RecSearchParam param = Request(0xffff, 0x1f, 0, 100);
    param.index_layout = 77;
    char* none[] = {nullptr};
    RecFileInfo record{};
    record.type = kFill;
    for (int count : {0, -1}) {
        EXPECT_EQ(SearchRecords(none, count, &param, &record, 1, open), 0);
        EXPECT_EQ(CountRecords(none, count, &param, open), 0);
    }
    EXPECT_EQ(SearchRecords(nullptr, 3, &param, &record, 1, open), 0);
    EXPECT_EQ(uint32_t{param.index_layout}, 77u);
    EXPECT_EQ(record.type, kFill);
}

TEST_F(SearchlibSearch, UnopenableRootIsSkippedAndLayoutComesFromLastOpenedRoot) {
    IndexImage layoutOne;
    layoutOne.layout = 1;
    layoutOne.AddFile(1, {{10, 20, 0x81, 0x10}});
    IndexImage layoutZero;
    layoutZero.AddFile(1, Spans({{30, 40}}));
    AddRoot(layoutZero);
    AddRoot(layoutOne);
    roots.push_back(dir / "missing");

    // Filter 0 asks for marked segments, yet the unmarked 30-40 of the layout 0 root is among the
    // two found, since the filter counts in layout 1 only. The library is called directly so that
    // the index_layout it writes can be read.
    RecSearchParam param = Request(0x0001, 0x1f, 0, 100, 0);
    std::vector<RecFileInfo> records(3);
    std::vector<char*> pointers = RootPointers();
    EXPECT_EQ(SearchRecords(pointers.data(), 3, &param, records.data(), 3, open), 2);
    EXPECT_EQ(uint32_t{param.index_layout}, 1u);
    // The segment at 10 comes from the second root and the one at 30 from the first, so ptn_no
    // runs 1, 0 after the sort.
    EXPECT_EQ(records[0].ptn_no, 1);
    EXPECT_EQ(records[1].ptn_no, 0);
}

TEST_F(SearchlibSearch, WriteProtectedRootWithDamagedPrimarySearchesBackup) {
    IndexImage backup;
    backup.AddFile(1, Spans({{10, 20}}));
    IndexImage primary;
    // The primary gets a different segment from the backup, so the start that is found, 10 or 70,
    // tells which copy was searched.
    primary.AddFile(1, Spans({{70, 80}}));
    AddRoot(backup);
    std::vector<uint8_t> damaged = primary.Bytes();
    // One flipped bit in the header is enough to make the primary fail verification.
    damaged[0] ^= 1;
    zvtest::WriteBytes(roots[0] + "/index00.bin", damaged);
    open = ReadOnlyMedium;
    // Keeps whatever is printed during the search out of the test's output; the captured text is
    // dropped.
    testing::internal::CaptureStdout();
    const std::vector<uint32_t> starts = Starts(Search(Request(0x0001, 0x1f, 0, 100)));
    testing::internal::GetCapturedStdout();
    EXPECT_THAT(starts, ElementsAre(10));
    // The search must succeed without repairing the primary, since the medium refuses to open it
    // for writing.
    EXPECT_EQ(zvtest::ReadBytes(roots[0] + "/index00.bin"), damaged);
}

// Found records of the given starts, each numbered by its position in fileno.
std::vector<FoundRecord> FoundAt(const std::vector<uint32_t>& starts) {
    std::vector<FoundRecord> found(starts.size());
    for (size_t i = 0; i < starts.size(); ++i) {
        found[i].start_time = starts[i];
        // fileno has 16 bits, so positions stay distinct up to 65536 records; the largest list
        // here has 3000.
        found[i].fileno = static_cast<uint16_t>(i);
    }
    return found;
}

// Read as a signed number, 0x90000000 would be negative and come first; it must come last. The two
// starts of 5, at positions 1 and 3, keep their order.
TEST(SearchlibSort, IsStableByUnsignedStart) {
    const std::vector<FoundRecord> found = FoundAt({0x90000000u, 5, 7, 5, 1});
    std::vector<RecFileInfo> records(found.size());
    SortRecordsByStartTime(found, records.data());
    std::vector<int> order;
    for (const RecFileInfo& r : records) order.push_back(r.fileno);
    EXPECT_THAT(order, ElementsAre(4, 1, 3, 2, 0));
}

// Starts over the whole range and every byte of it, and starts within a day in interleaved sorted runs as a
// recorder's channels give them.
TEST(SearchlibSort, AgreesWithStableSort) {
    std::vector<uint32_t> scattered(3000);
    // A fixed seed and a simple generator give the same starts on every run, so a failure can be
    // repeated.
    uint32_t state = 12345;
    for (size_t i = 0; i < scattered.size(); ++i) {
        state = state * 1103515245u + 12345u;
        // Every second start keeps only its bytes 0 and 2, so the sort also meets bytes that are
        // zero in half of the records.
        scattered[i] = (state >> 4) & (i % 2 == 0 ? 0xffffffffu : 0x00ff00ffu);
    }
    std::vector<uint32_t> runs;
    // Four files in turn share a base time. Files 0 and 3 have exactly the same starts, and file 2
    // lies 60 seconds later, on file 0's next start, so there are many ties to test stability.
    for (uint32_t file = 0; file < 40; ++file) {
        for (uint32_t j = 0; j < 30; ++j)
            runs.push_back(1709596800u + file / 4 * 2000 + j * 60 + file % 3 * 30);
    }
    for (const std::vector<uint32_t>& starts : {scattered, runs}) {
        const std::vector<FoundRecord> found = FoundAt(starts);
        std::vector<RecFileInfo> expected(found.size());
        for (size_t i = 0; i < found.size(); ++i) {
            expected[i].start_time = starts[i];
            expected[i].fileno = static_cast<uint16_t>(i);
            // The sort must leave this byte alone for these records, so both sides get the same
            // fill and can be compared whole.
            expected[i].source_kind = kFill;
        }
        std::stable_sort(expected.begin(), expected.end(), [](const RecFileInfo& a, const RecFileInfo& b) {
            return a.start_time < b.start_time;
        });
        std::vector<RecFileInfo> records(found.size());
        for (RecFileInfo& r : records) r.source_kind = kFill;
        SortRecordsByStartTime(found, records.data());
        // Comparing all bytes also catches a write to a field the sort should not touch.
        EXPECT_EQ(std::memcmp(records.data(), expected.data(), records.size() * sizeof(RecFileInfo)), 0);
    }
}

}  // namespace
}  // namespace zv::search
