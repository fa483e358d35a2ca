/*
 * Checks how RecordFilePath turns a record, a set of roots and a date into a path for each source
 * kind. Named builds the records, and the context supplies roots, device name and the opened
 * file's path. Most cases are pure text, but the backup cases depend on what is on disk, so the
 * first test makes a small folder tree and removes it at the end.
 */
#include "player/pages/core/record_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "player/base/core/code_page_string.h"
#include "player/base/core/text_convert.h"
#include "player/pages/core/tests/recording_fixture.h"

namespace {

namespace fs = std::filesystem;

RecFileInfo Named(uint8_t kind, const std::wstring& name, const std::wstring& car = L"CAR") {
    RecFileInfo record = pagetest::Record(1, 100, 200, 42);
    record.source_kind = kind;
    // Partition 1 picks the second root, so the index and rpo disk cases expect root1, while
    // uploads, downloads and backups expect root0 with the same number.
    record.ptn_no = 1;
    // Index records keep their index fields where the other searches keep a name.
    if (!name.empty()) {
        EXPECT_TRUE(SetRecordName(record, zv::WideToCodePage936(name)));
    }
    // The fixture has already put "CAR" here. Clearing the field first ends a shorter name with
    // zeros, and the copy is cut at the field's size.
    std::memset(record.car_num, 0, sizeof record.car_num);
    const std::string carBytes = zv::WideToCodePage936(car);
    std::memcpy(record.car_num, carBytes.data(), std::min(carBytes.size(), sizeof record.car_num));
    return record;
}

TEST(RecordPath, EachSourceKindFindsItsFile) {
    const fs::path tree = fs::temp_directory_path() / "paths";
    const std::wstring root0 = StringToWString((tree / "root0").string());
    const std::wstring root1 = StringToWString((tree / "root1").string());
    fs::create_directories(tree / "root0" / "粤B12345");
    // Only 行车_01.mp4 exists in the car's folder. The backup case for 行车_02.mp4 has the same car
    // but no such file there, so its path falls back to the root itself.
    std::ofstream(tree / "root0" / "粤B12345" / "行车_01.mp4") << "x";
    const RecordPathContext context{{root0, root1}, L"设备A", L"/home/me/opened.krd", {}};
    // Opened files, kinds 3 and 5, take the context's path and ignore the record's name. A
    // download name adds to the device name only when it has four parts: a_b_c_d gives _a_b_a_c_d,
    // a_b_c gives nothing.
    const struct {
        const char* name;
        RecFileInfo record;
        std::wstring path;
    } cases[] = {
        {"index", Named(0, L""), root1 + L"/yom00042.krd"},
        {"index alarm copy", Named(1, L""), root1 + L"/yom00042.krd"},
        {"upload", Named(2, L"行车_01.mp4"), root0 + L"/设备A/2024-03-05/行车_01.mp4"},
        {"upload named in ASCII, then Chinese", Named(2, L"CH1_行车.mp4"),
         root0 + L"/设备A/2024-03-05/CH1_行车.mp4"},
        {"opened file", Named(3, L"x.krd"), L"/home/me/opened.krd"},
        {"opened rpo", Named(5, L"x.rpo"), L"/home/me/opened.krd"},
        {"rpo disk", Named(4, L""), root1 + L"/fc00042.rpo"},
        {"download of four parts", Named(6, L"a_b_c_d"), root0 + L"/设备A_a_b_a_c_d"},
        {"download of three parts", Named(6, L"a_b_c"), root0 + L"/设备A"},
        {"backup in the car folder", Named(7, L"行车_01.mp4", L"粤B12345"), root0 + L"/粤B12345/行车_01.mp4"},
        {"backup without a car folder", Named(7, L"行车_02.mp4", L"粤B12345"), root0 + L"/行车_02.mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zv::pages::RecordFilePath(c.record, context, 2024, 3, 5), c.path);
    }
    fs::remove_all(tree);
}

TEST(RecordPath, FileNumbersHaveFiveDigits) {
    const RecordPathContext context{{L"/r"}, L"DEV", L"", {}};
    // The ends of the 16-bit range: 0 is padded to 00000, and 65535 fills the five digits by
    // itself.
    const struct {
        uint16_t number;
        std::wstring index, rpo;
    } cases[] = {{0, L"/r/yom00000.krd", L"/r/fc00000.rpo"},
                 {7, L"/r/yom00007.krd", L"/r/fc00007.rpo"},
                 {65535, L"/r/yom65535.krd", L"/r/fc65535.rpo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        RecFileInfo record = Named(0, L"");
        // The context here has a single root, so the partition set by Named must go back to 0.
        record.ptn_no = 0;
        record.fileno = c.number;
        EXPECT_EQ(zv::pages::RecordFilePath(record, context, 2024, 3, 5), c.index);
        record.source_kind = 4;
        EXPECT_EQ(zv::pages::RecordFilePath(record, context, 2024, 3, 5), c.rpo);
    }
}

TEST(RecordPath, AMissingRootGivesAPathWithoutOne) {
    const RecordPathContext context{{L"/only"}, L"DEV", L"", {}};
    RecFileInfo record = Named(0, L"");
    // Partition 3 lies past the only root; the path then starts at the slash, with no other root
    // put in its place.
    record.ptn_no = 3;
    EXPECT_EQ(zv::pages::RecordFilePath(record, context, 2024, 3, 5), L"/yom00042.krd");
}

}  // namespace
