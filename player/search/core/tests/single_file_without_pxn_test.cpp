// A program whose folder holds no PXN library: a ".grec" file cannot be read, so it gives no result.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/pxn/tests/grec_fixture.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/search/core/search_record_file.h"
#include "searchlib/tests/index_fixture.h"

TEST(SingleFileWithoutPxnLibrary, ARecordFileGivesNoResult) {
    zvtest::TempDir dir;
    // The temporary folder holds nothing but what this test writes, so no library can be found
    // there.
    zv::SetProgramFolder(StringToWString(dir.path()));
    grecfix::FileHeader header;
    // In microseconds, 0.7 s after 2024-04-02 08:30:00 UTC.
    header.startUs = 1'712'046'600'700'000;
    header.endUs = header.startUs + 5'000'000;
    const std::vector<uint8_t> bytes =
        grecfix::Build(header, {{header.startUs, 0, std::vector<uint8_t>(32, 1)}});
    std::ofstream(dir / "drive.grec", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    CSearchRecordFile search;
    std::vector<std::string> keys;
    DeviceRecordEntry entry;
    int start = 0;
    // The file is there and is built by the same fixture as one that opens when the library is
    // present, so the false result comes from the missing library.
    EXPECT_FALSE(search.SearchSingleRecordFile(keys, entry, start, StringToWString(dir / "drive.grec"),
                                               StringToWString(dir.path()), L"drive.grec"));
    EXPECT_TRUE(keys.empty());
}
