// The shared library as the program uses it: its exported names, the calling order and the trace lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "searchlib/include/zvsearch.h"
#include "searchlib/tests/index_fixture.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// Trace lines go to the debug channel only when it is switched on before the library first looks.
const bool kDebugChannelOn = ::setenv("ZV_DEBUG_OUTPUT", "1", 1) == 0;

// Runs nm on the built library, whose path ZV_SEARCH_LIBRARY supplies as a string literal. If the
// pipe can't be opened the text stays empty, so the caller's first two expectations fail instead
// of the test crashing.
std::string DynamicSymbols() {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen("nm -D --defined-only " ZV_SEARCH_LIBRARY, "r"),
                                               ::pclose);
    std::string text;
    std::array<char, 4096> buffer{};
    for (size_t n; pipe && (n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;) {
        text.append(buffer.data(), n);
    }
    return text;
}

TEST(SearchlibExports, LibraryExportsOnlyItsTwoFunctions) {
    const std::string symbols = DynamicSymbols();
    // In nm's output T marks a global function in the text section; the space before it and the
    // newline after the name make the match cover the whole name.
    EXPECT_THAT(symbols, HasSubstr(" T ZVFile_SeacrhFile\n"));
    EXPECT_THAT(symbols, HasSubstr(" T ZVFile_SearchGetFileCount\n"));
    // _ZN2zv is how the C++ ABI begins the mangled name of a function in namespace zv, so this
    // catches internals that were left visible.
    EXPECT_THAT(symbols, Not(HasSubstr("_ZN2zv")));
}

// The program's order: count, then count + 1 zeroed records, then the search.
TEST(SearchlibExports, CountThenSearchAndTrace) {
    ASSERT_TRUE(kDebugChannelOn);
    zvtest::TempDir dir;
    zvtest::IndexImage image;
    image.AddFile(2, {{1709618828, 1709618948, 0x01, 0, 0, 4096}}, 1);
    // The slot names the same file, segment and times as the table entry, so the one segment is
    // found twice: once by the table walk and once through the slot. That is why the count below
    // is 2.
    image.slots[1] = {0, 0, 1709618828, 1709618948};
    const std::vector<uint8_t> bytes = image.Bytes();
    zvtest::WriteBytes(dir / "INDEX00.bin", bytes);
    zvtest::WriteBytes(dir / "INDEX01.bin", bytes);

    std::string root = dir.path();
    char* roots[] = {root.data()};
    RecSearchParam param{};
    param.channel_mask = 0x0002;
    param.type_mask = 0x1f;
    param.end_time = 0xffffffff;
    const int count = ZVFile_SearchGetFileCount(roots, 1, &param);
    ASSERT_EQ(count, 2);
    std::vector<RecFileInfo> records(static_cast<size_t>(count) + 1);
    // Capture starts after the count, so the trace holds only what the search writes.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ZVFile_SeacrhFile(roots, 1, &param, records.data(), count + 1), 2);
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(uint32_t{records[0].size}, 4096u);
    EXPECT_EQ(records[1].chnno, 2);

    // 1709618828 is 06:07:08 UTC on that day, so the times are printed without a time zone shift.
    EXPECT_THAT(trace, HasSubstr("file_no=0, chn_no=2, busy=1, sect_nums=0, start_time=2024-03-05 06:07:08, "
                                 "end_time=2024-03-05 06:09:08\r\n"));
    EXPECT_THAT(trace, HasSubstr("startTime:1709618828,end_time:1709618948,file_no:0,disk_no:0,ptn_no:0,"
                                 "channel_no:2,busy:1\r\n"));
    EXPECT_THAT(trace, HasSubstr("3----startTime:1709618828,"));
    EXPECT_EQ(ZVFile_SeacrhFile(roots, 0, &param, records.data(), count + 1), 0);
    EXPECT_EQ(ZVFile_SearchGetFileCount(roots, 0, &param), 0);
}

}  // namespace
