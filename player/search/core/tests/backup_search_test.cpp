/*
 * Searches folders of backup copies written to a temporary directory and checks what
 * CSearchRecordFile files from their names. A table feeds it one name at a time, and further tests
 * check how far the walk through sub-folders goes and when the search reports failure. The search
 * appends the device keys it found to the caller's vector; Filed looks each key up again and
 * flattens its records to text lines, so a whole result is compared at once.
 */
#include <gtest/gtest.h>

#include "player/base/core/code_page_string.h"
#include "player/search/core/search_record_file.h"
#include "player/search/core/tests/folder_tree.h"
#include "player/search/core/tests/krd_container.h"
#include "player/search/core/tests/search_test_support.h"
#include "searchlib/tests/index_fixture.h"

namespace zv::search::test {
namespace {

// The same moment as the digits 20230512101500 in the file names, so a start read correctly gives
// offset 0.
const uint32_t kStart = Seconds(2023, 5, 12, 10, 15);

// Each record as "key|car_num|channel|alarm list|start offset|end offset|name".
std::vector<std::string> Filed(CSearchRecordFile& search, const std::vector<std::string>& keys) {
    std::vector<std::string> lines;
    for (const std::string& key : keys) {
        DeviceRecordEntry entry;
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and this
        // function returns a vector.
        EXPECT_TRUE(search.GetDeviceRecordEntry(key, entry));
        ForEachFiled(entry, [&](int, int, int, int, const ChannelRecordList& list, const RecFileInfo& r) {
            EXPECT_EQ(r.source_kind, 7);
            // The key is converted from code page 936 so that expected lines can hold readable
            // text, but the car_num part stays raw bytes; that is why one expected line spells it
            // "\xB3\xB5\xC1\xBE".
            lines.push_back(WStringToString(zv::CodePage936ToWide(key)) + "|" + DeviceKeyOf(r) + "|" +
                            std::to_string(r.chnno) + "|" + (list.bEventList ? "A" : "-") + "|" +
                            std::to_string(static_cast<int>(r.start_time - kStart)) + "|" +
                            std::to_string(static_cast<int>(r.endtime - kStart)) + "|" +
                            WStringToString(zv::CodePage936ToWide(RecordNameOf(r))));
        });
    }
    return lines;
}

class BackupSearch : public ::testing::Test {
protected:
    // The mask is set by a free function, not on the search object, so the fixture sets it again
    // instead of relying on what an earlier test left.
    void SetUp() override { SetRecordChannelMask(0xFFFF); }
    void Put(const std::string& relative, uint32_t start = kStart) {
        PutFile(dir / relative, Container(1, start));
    }
    bool Run(const std::string& folder) {
        // The entry put in beforehand shows that the search appends to the vector and does not
        // replace it.
        keys = {"KEPT"};
        return search.SearchDeviceBackupFile(keys, StringToWString(dir / folder), 31);
    }

    zvtest::TempDir dir;
    CSearchRecordFile search;
    std::vector<std::string> keys;
};

TEST_F(BackupSearch, NamesGiveDeviceTypeChannelAndStart) {
    struct Case {
        const char* name;
        const char* filed;  // null: not filed
    };
    // In the first name "CAR01" before "_" is the device, "A" marks an alarm, "01" is the channel
    // and the last 14 digits are the start. A name without a usable device part takes the folder's
    // name, BOX. A lower-case type letter gives no alarm. The 20-letter device stays whole as key,
    // while its record holds just 14 letters.
    const Case cases[] = {
        {"CAR01_A12chn0120230512101500.krd", "CAR01|CAR01|1|A|0|1|CAR01_A12chn0120230512101500.krd"},
        {"A12chn0120230512101500.KRD", "BOX|BOX|1|A|0|1|A12chn0120230512101500.KRD"},
        {"CAR01_a12chn0120230512101500.krd", "CAR01|CAR01|1|-|0|1|CAR01_a12chn0120230512101500.krd"},
        {"CAR01_N1chn0220230512101500.krd", "CAR01|CAR01|2|-|0|1|CAR01_N1chn0220230512101500.krd"},
        {"CAR02_bchn0320230512101500.krd", "CAR02_|CAR02_|3|-|0|1|CAR02_bchn0320230512101500.krd"},
        {"cchn0420230512101500.krd", "BOX|BOX|4|-|0|1|cchn0420230512101500.krd"},
        {"ABCDEFGHIJKLMNOPQRST_A1chn0120230512101500.krd",
         "ABCDEFGHIJKLMNOPQRST|ABCDEFGHIJKLMN|1|A|0|1|ABCDEFGHIJKLMNOPQRST_A1chn0120230512101500.krd"},
        {".._A1chn0120230512101500.krd", "BOX|BOX|1|A|0|1|.._A1chn0120230512101500.krd"},
        // In code page 936 the second character ends in the byte of "_"; read as text the name has no "_"
        // and no device part, so it is no backup name at all rather than one of device "车" and half a byte.
        {"车俖A12chn0120230512101500.krd", nullptr},
        {"车辆_A12chn0120230512101500.krd", "车辆|\xB3\xB5\xC1\xBE|1|A|0|1|车辆_A12chn0120230512101500.krd"},
        {"CAR01_A12chn1720230512101500.krd", nullptr},  // channel 17
        {"CAR01_A12chn0020230512101500.krd", nullptr},  // channel 0
        {"CAR01_A12chn0120231312101500.krd", nullptr},  // month 13
        {"CAR01_X12chn0120230512101500.krd", nullptr},  // no type letter
        {"CAR01_A12chn01202305121015.krd", nullptr},    // twelve digits
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps the files of earlier cases out of the walk.
        zvtest::TempDir fresh;
        PutFile(fresh / (std::string("BOX/") + c.name), Container(1, kStart));
        keys = {};
        const bool filed = search.SearchDeviceBackupFile(keys, StringToWString(fresh / "BOX"), 31);
        ASSERT_EQ(filed, c.filed != nullptr) << c.name;
        if (c.filed) {
            // The search object is shared by the cases, so one single line for CAR01, which
            // several cases file, also shows that a new search replaces the former results.
            EXPECT_EQ(Filed(search, keys), std::vector<std::string>{c.filed}) << c.name;
        }
    }
}

// The walk goes by name: A, R, S1, S2, Z. R holds no backup and does not end it; S1 does, so
// neither S2 nor the file Z behind it is filed.
TEST_F(BackupSearch, OnlyTheFirstSubFolderWithBackupsIsFiled) {
    Put("BOX/A_A1chn0120230512101500.krd");
    Put("BOX/S1/B_A1chn0120230512101500.krd");
    Put("BOX/S2/C_A1chn0120230512101500.krd");
    Put("BOX/Z_A1chn0120230512101500.krd");
    PutFile(dir / "BOX/R/readme.txt");
    ASSERT_TRUE(Run("BOX"));
    EXPECT_EQ(keys, (std::vector<std::string>{"KEPT", "A", "B"}));
    // The root is the folder that was searched, not the sub-folder S1 where a backup was found.
    EXPECT_EQ(search.GetRootPathByIndex(0), StringToWString(dir / "BOX"));
}

// A fitting name is not enough: the content must be readable as a recording too. A folder that
// does not exist gives the same false.
TEST_F(BackupSearch, MatchingNamesWithoutARecordingLeaveTheFolderToPlay) {
    PutFile(dir / "BOX/CAR01_A12chn0120230512101500.krd", "not a container");
    EXPECT_FALSE(Run("BOX"));
    EXPECT_FALSE(Run("missing"));
}

}  // namespace
}  // namespace zv::search::test
