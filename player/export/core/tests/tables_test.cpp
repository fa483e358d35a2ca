// The GPS and frame tables: rows of known records byte for byte (under a comma-decimal locale too), the
// tables of a cut job over a real container, and the GPS table's continuation files.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

#include "filelib/tests/fixture_maker/krd_fixture.h"
#include "player/base/core/text_convert.h"
#include "player/export/core/frame_hex_preview.h"
#include "player/export/core/gps_table.h"
#include "player/export/core/tests/cut_test_support.h"

namespace {

constexpr uint32_t kStart = 1700000000;  // 2023-11-14 22:13:20

// Latitude and longitude are degrees times 1,000,000 plus minutes times 10,000: 22345678 is 22
// degrees 34.5678 minutes, which the table shows as 22.576130.
StMediaAttachInfo_t Position(int32_t lat, int32_t lon, int16_t speed) {
    StMediaAttachInfo_t record{};
    record.time = kStart;
    record.status = 1;
    record.lat = lat;
    record.lon = lon;
    record.speed = speed;
    record.height = -12;
    record.azimuth = 270;
    return record;
}

TEST(GpsTable, RowsOfKnownPositions) {
    // The sign applies to degrees and minutes together, and 999999 is 0 degrees 99.9999 minutes,
    // so it comes to 1.666665.
    struct Case {
        int32_t lat, lon;
        int16_t speed;
        const char* row;
    } const cases[] = {
        {22345678, 113567890, 45, "2,2023-11-14 22:13:20,1,22.576130,113.946483,45 km/h,-12,270\r\n"},
        {-22345678, -113567890, 0, "2,2023-11-14 22:13:20,1,-22.576130,-113.946483,0 km/h,-12,270\r\n"},
        {0, 999999, -3, "2,2023-11-14 22:13:20,1,0.000000,1.666665,-3 km/h,-12,270\r\n"},
    };
    // The German locale writes decimals with a comma, which would split a coordinate over two
    // columns. A locale that is not installed is skipped.
    const char* const locales[] = {"C", "de_DE.UTF-8"};
    for (const char* locale : locales) {
        const bool set = std::setlocale(LC_ALL, locale) != nullptr;
        if (!set) continue;
        for (const Case& c : cases) {
            EXPECT_EQ(zv::cut::GpsTableRow(Position(c.lat, c.lon, c.speed), 2, false), c.row) << locale;
        }
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

TEST(GpsTable, GoesOnInNumberedFilesEachWithItsHeader) {
    const std::filesystem::path folder = cuttest::TempFolder("gps_parts");
    const std::wstring path = StringToWString((folder / "car_AV1.gps").string());
    const std::string header = zv::cut::GpsTableHeader();
    const std::string row = zv::cut::GpsTableRow(Position(1, 2, 3), 1, false);
    {
        // Room for the header and two rows in each file.
        zv::cut::GpsTable table(path, header.size() + row.size() + 1);
        // The limit is one byte more than the header and a row, so it is not yet reached after a
        // file's first row and is passed by the second: five rows go 2, 2 and 1.
        for (int i = 0; i < 5; ++i) ASSERT_EQ(table.WriteLogCsvFile(Position(1, 2, 3), 1, false), 0);
        EXPECT_TRUE(cuttest::FilesUnder(folder).size() == 3);  // still partial
        // The files get their final names here; the list below would not match before it.
        ASSERT_TRUE(table.Finish());
    }
    EXPECT_EQ(cuttest::FilesUnder(folder),
              (std::vector<std::string>{"car_AV1.gps", "car_AV1_2.gps", "car_AV1_3.gps"}));
    EXPECT_EQ(cuttest::ReadText(folder / "car_AV1.gps"), header + row + row);
    EXPECT_EQ(cuttest::ReadText(folder / "car_AV1_3.gps"), header + row);
    {
        // This table is not finished, so leaving the block has to remove what it wrote. The added
        // x keeps its name apart from the three finished files.
        zv::cut::GpsTable dropped(path + L"x");
        ASSERT_EQ(dropped.WriteLogCsvFile(Position(1, 2, 3), 1, false), 0);
    }
    EXPECT_EQ(cuttest::FilesUnder(folder).size(), 3u);  // unfinished: nothing left behind
}

TEST(GpsTable, ACutWritesTheRangesAttachRecords) {
    // Job type 3 gives the GPS table. Its range takes in the whole end second, so one that begins
    // and ends at kStart + 1 still holds that second's records, unlike the frame table's range in
    // the last test.
    cuttest::CutFixture cut;
    const playtest::Stream stream = playtest::LoadStream("h264");
    const std::wstring source = playtest::WriteContainer(playtest::SpecOf(stream), "gps.krd");
    // Attach records every 200 ms: the second kStart + 1 holds five of them.
    ASSERT_TRUE(cut.Run({cuttest::CutJob(source, 3, kStart + 1, kStart + 1, cut.out)}));
    const std::vector<std::string> files = cuttest::FilesUnder(cut.out);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], "car/2023-11-14/car_AV1_221321_221321_T0C0_221321.gps");
    std::string expected = zv::cut::GpsTableHeader();
    StMediaAttachInfo_t record{};
    record.time = kStart + 1;
    record.status = 1;
    // Rows show whole seconds, so the five records come out alike.
    for (int i = 0; i < 5; ++i) expected += zv::cut::GpsTableRow(record, 1, false);
    EXPECT_EQ(cuttest::ReadText(cut.out / files[0]), expected);
}

TEST(GpsTable, TheRangeGoesByTheContainersClockWhateverTheAttachRecordsOwnTime) {
    cuttest::CutFixture cut;
    krdfix::Spec spec = playtest::SpecOf(playtest::LoadStream("h264"));
    // A recorder whose attach records carry no time of their own.
    for (krdfix::Record& record : spec.segments[0].records)
        if (record.kind == krdfix::kAttach) krdfix::PutU32(record.data, 0, 0);
    const std::wstring source = playtest::WriteContainer(spec, "gps_no_time.krd");
    ASSERT_TRUE(cut.Run({cuttest::CutJob(source, 3, kStart + 1, kStart + 1, cut.out)}));
    const std::vector<std::string> files = cuttest::FilesUnder(cut.out);
    ASSERT_EQ(files.size(), 1u);
    // The five records of the second kStart + 1, their time column as stored.
    std::string expected = zv::cut::GpsTableHeader();
    // A stored 0 is printed as the start of 1970, though the container's times place the records
    // in the second kStart + 1.
    for (int i = 0; i < 5; ++i) expected += "1,1970-01-01 00:00:00,1,0.000000,0.000000,0 km/h,0,0\r\n";
    EXPECT_EQ(cuttest::ReadText(cut.out / files[0]), expected);
}

TEST(FrameTable, HexPreviewAndTheTableOfARange) {
    // 17 bytes allow a length below, at and above the limit of 16; only above it do the three dots
    // appear.
    const uint8_t start[17] = {0, 0, 0, 1, 0x67, 0xAB, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xFF, 16};
    EXPECT_EQ(FrameHexPreview(start, 5), "00 00 00 01 67");
    EXPECT_EQ(FrameHexPreview(start, 16), "00 00 00 01 67 AB 06 07 08 09 0A 0B 0C 0D 0E FF");
    EXPECT_EQ(FrameHexPreview(start, 17), "00 00 00 01 67 AB 06 07 08 09 0A 0B 0C 0D 0E FF ...");

    cuttest::CutFixture cut;
    const playtest::Stream stream = playtest::LoadStream("h264");
    const krdfix::Spec spec = playtest::SpecOf(stream);
    const std::wstring source = playtest::WriteContainer(spec, "frames.krd");
    // The second job begins and ends at the same second. For a frame table that is an empty range,
    // which is counted as a failed file below although Run still succeeds.
    ASSERT_TRUE(cut.Run({cuttest::CutJob(source, 4, kStart + 1, kStart + 2, cut.out),
                         cuttest::CutJob(source, 4, kStart + 1, kStart + 1, cut.out)}));
    const std::vector<std::string> files = cuttest::FilesUnder(cut.out);
    ASSERT_EQ(files.size(), 1u);  // a range of no length writes nothing
    EXPECT_EQ(files[0], "car/2023-11-14/AV1_221321_221322_T0C0_221321.csv");
    // The table opens with the UTF-8 byte order mark. The # after it is not a hex digit, so the
    // last escape ends at BF.
    std::string expected = "\xEF\xBB\xBF# KRD File: " + WStringToString(source) +
                           "\n# Export time range:: 2023-11-14 22:13:21 - 2023-11-14 22:13:22\n"
                           "ID,timeStamp,frameType,frameSize,Raw Data(Hex 16 first 16 bytes)\n";
    // The stream has 50 frames: the 25 of the second kStart + 1.
    for (size_t i = 25; i < 50; ++i) {
        const playtest::Packet& packet = stream.packets[i];
        // IDs count from 1 within the range, so frame 25 of the stream gets ID 1.
        expected += std::to_string(i - 24) + ",2023-11-14 22:13:21," + (packet.key ? "I" : "P") + "," +
                    std::to_string(packet.size) + "," +
                    FrameHexPreview(stream.bytes.data() + packet.pos, packet.size) + "\n";
    }
    EXPECT_EQ(cuttest::ReadText(cut.out / files[0]), expected);
    EXPECT_EQ(cut.grid.grid.FilesFailed(), 1u);
}

}  // namespace
