/*
 * Tests the way of a position record from the queue to the map. The conversion tests feed
 * hand-built records to ConvertAttachRecord and compare the texts and numbers meant for the web
 * map or the vector map. The queue tests cover repeated seconds, clearing, the size limit and
 * pushes from many threads. The last fixture writes a correction grid with known shifts to a
 * temporary file, so the corrected positions can be worked out by hand.
 */
#include "player/pages/core/attach_records.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "player/base/core/gps_correction.h"
#include "player/base/core/text_convert.h"

namespace {

using zv::pages::AttachQueue;
using zv::pages::AttachSettings;
using zv::pages::ConvertAttachRecord;

// The record starts zeroed, so its event slots are empty unless a test fills them. The defaults
// are a position that is shown and a speed high enough to keep the heading.
StMediaAttachInfo_t Attach(uint32_t time, int32_t lat = 22345678, int32_t lon = 113345678, int16_t speed = 50,
                           uint16_t azimuth = 90) {
    StMediaAttachInfo_t record{};
    record.time = time;
    record.lat = lat;
    record.lon = lon;
    record.speed = speed;
    record.azimuth = azimuth;
    return record;
}

TEST(AttachConversion, PositionsSpeedsAndHeadings) {
    // The integer holds degrees, then minutes with four decimals: 22345678 is 22 degrees and
    // 34.5678 minutes, or 22.57613 degrees. For a negative value the minutes count away from zero
    // too.
    EXPECT_NEAR(zv::pages::AttachDegrees(22345678), 22 + 34.5678 / 60, 1e-12);
    EXPECT_NEAR(zv::pages::AttachDegrees(-22345678), -22 - 34.5678 / 60, 1e-12);
    // A zero latitude or longitude alone suppresses the update. The pair at 9 and 10 km/h pins the
    // limit below which the heading is reported as 0, and 100 km/h gives 62.137 MPH.
    const struct {
        const char* name;
        StMediaAttachInfo_t record;
        bool mph;
        bool shown;
        int heading;
        std::wstring speed;
    } cases[] = {
        {"latitude 0", Attach(1, 0), false, false, 0, L""},
        {"longitude 0", Attach(1, 22345678, 0), false, false, 0, L""},
        {"speed 9", Attach(1, 22345678, 113345678, 9, 90), false, true, 0, L"9 km/h"},
        {"speed 10", Attach(1, 22345678, 113345678, 10, 90), false, true, 90, L"10 km/h"},
        {"miles", Attach(1, 22345678, 113345678, 100, 45), true, true, 45, L"62.137 MPH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AttachSettings settings;
        settings.speedMph = c.mph;
        const auto update = ConvertAttachRecord(c.record, settings, {}, L"CAR", L"KEY");
        ASSERT_EQ(update.has_value(), c.shown);
        // No update was made here, so the checks below would read an empty optional.
        if (!c.shown) continue;
        EXPECT_FALSE(update->vectorMap);
        EXPECT_EQ(update->web.heading, c.heading);
        EXPECT_EQ(update->web.speedText, c.speed);
        EXPECT_EQ(update->web.latitude, L"22.576130");
        EXPECT_EQ(update->web.longitude, L"113.576130");
        EXPECT_EQ(update->web.carName, L"CAR");
        EXPECT_EQ(update->web.timeText, L"1970-01-01 00:00:01");
    }
    AttachSettings vector;
    vector.mapType = 2;
    const auto mapX = ConvertAttachRecord(Attach(1), vector, {}, L"CAR", L"KEY");
    ASSERT_TRUE(mapX && mapX->vectorMap);
    // The vector map gets the key as its car name, where the web map gets the car text.
    EXPECT_EQ(mapX->mapX.carName, L"KEY");
    EXPECT_EQ(mapX->mapX.heading, 90);
    EXPECT_NEAR(mapX->mapX.latitude, 22.57613, 1e-9);
}

TEST(AttachConversion, EventTextsBreakOnceTheyGrowAndAlarmsStandInForNoEvents) {
    // Three joined texts end in a line break and a single short one does not. The second argument
    // is used only when the list is empty.
    EXPECT_EQ(zv::pages::AttachEventText({L"abc", L"defg", L"hi"}, L"x"), L"abc,defg,hi\n");
    EXPECT_EQ(zv::pages::AttachEventText({L"abc"}, L"x"), L"abc");
    EXPECT_EQ(zv::pages::AttachEventText({}, L"alarm"), L"alarm");
    StMediaAttachInfo_t record = Attach(1);
    std::memcpy(record.event[0], "\xb3\xac\xcb\xd9", 4);  // 超速 in code page 936
    std::memset(record.event[2], 'A', 16);                // fills its slot, no terminator
    // One byte is enough, because the zeroed record supplies the terminator. Slot 1 stays empty
    // and adds no comma to the expected text.
    for (int slot = 3; slot < 6; ++slot) std::memcpy(record.event[slot], "B", 1);
    std::memcpy(record.event[6], "beyond the alarms", 17);
    EXPECT_EQ(zv::pages::AttachAlarmText(record), L"超速,AAAAAAAAAAAAAAAA,B,B,B");
    // The event list passed in is empty, so the alarm text takes its place.
    const auto update = ConvertAttachRecord(record, AttachSettings{}, {}, L"CAR", L"KEY");
    EXPECT_EQ(update->web.eventText, L"超速,AAAAAAAAAAAAAAAA,B,B,B");
}

TEST(AttachQueue, OneSecondShowsOnceUntilCleared) {
    AttachQueue queue;
    queue.Push(Attach(5));
    queue.Push(Attach(5));  // a second window playing the same second
    queue.Push(Attach(6, 0));
    EXPECT_TRUE(queue.TakeNext().has_value());
    // The repeated second uses up its turn: this call removes it and returns nothing, though the
    // record for second 6 still waits. An empty result therefore does not mean an empty queue.
    EXPECT_FALSE(queue.TakeNext().has_value());
    EXPECT_EQ(int32_t{queue.TakeNext()->lat}, 0);  // taken out; the conversion shows nothing
    EXPECT_FALSE(queue.TakeNext().has_value());
    queue.Push(Attach(5));
    // Clear drops the waiting record, and the same second pushed afterwards is shown.
    queue.Clear();
    EXPECT_EQ(queue.Size(), 0u);
    queue.Push(Attach(5));
    EXPECT_TRUE(queue.TakeNext().has_value());
    for (uint32_t i = 0; i < AttachQueue::kMaxQueued + 10; ++i) queue.Push(Attach(100 + i));
    EXPECT_EQ(queue.Size(), AttachQueue::kMaxQueued);
    // Times start at 100 and ten more are pushed than fit, so 100 to 109 are gone and 110 is the
    // oldest left.
    EXPECT_EQ(uint32_t{queue.TakeNext()->time}, 110u);  // the oldest ten were pushed out
}

TEST(AttachQueue, SixteenWindowsPushWhileOneThreadDrains) {
    AttachQueue queue;
    std::atomic<int> running{16};
    std::vector<std::thread> windows;
    for (int w = 0; w < 16; ++w) {
        windows.emplace_back([&queue, &running, w] {
            // i * 16 + w differs for every push of every thread, so no two records share a second.
            for (uint32_t i = 0; i < 500; ++i) queue.Push(Attach(i * 16 + w));
            // Counted down after the thread's last push. Once the drain loop reads 0, nothing more
            // can arrive and an empty queue is final.
            --running;
        });
    }
    size_t shown = 0;
    while (running.load() > 0 || queue.Size() > 0) {
        if (queue.TakeNext()) ++shown;
    }
    // The threads hold a reference to the queue and must end before it goes out of scope.
    for (std::thread& window : windows) window.join();
    EXPECT_GT(shown, 0u);
    // Only an upper bound holds, since a full queue pushes out records that were not yet taken.
    EXPECT_LE(shown, 16u * 500u);
}

class MapCorrection : public testing::Test {
protected:
    // A grid whose points move longitudes by +0.01 and latitudes by +0.02 degrees.
    static void SetUpTestSuite() {
        const std::string path = (std::filesystem::temp_directory_path() / "grid.txt").string();
        std::ofstream table(path);
        for (int j = 0; j < kGpsGridRows; ++j) {
            for (int i = 0; i < kGpsGridColumns; ++i) {
                // The table is in hundred-thousandths of a degree, so +1000 is 0.01 and +2000 is
                // 0.02. Rounding removes the binary error of 0.1 * i.
                const long lon = std::lround((72 + 0.1 * i) * 100000) + 1000;
                const long lat = std::lround((10 + 0.1 * j) * 100000) + 2000;
                table << lon << " " << lat << "\n";
            }
        }
        // Closed before loading so that every buffered line is in the file.
        table.close();
        ASSERT_TRUE(zv::LoadGpsOffsetTableFrom(StringToWString(path), kGpsGridPoints));
    }
    static void TearDownTestSuite() { zv::LoadGpsOffsetTableFrom(L"/nonexistent", 0); }
};

TEST_F(MapCorrection, InsideTheGridMovesByTheTableAndTheLastRowStays) {
    // By hand: every round gives c = (lon + g) / 2 with g = c + 0.01, so c tends to lon + 0.01 * (1 - 2^-10).
    double lon = 0, lat = 0;
    ASSERT_EQ(zv::pages::CorrectMapPosition(113.55, 22.55, lon, lat), 0);
    // The shift grows from 0 to 0.005, then 0.0075, halving the remaining gap each round; ten
    // rounds leave 2^-10 of it.
    EXPECT_NEAR(lon, 113.55 + 0.01 * (1 - std::ldexp(1.0, -10)), 1e-9);
    EXPECT_NEAR(lat, 22.55 + 0.02 * (1 - std::ldexp(1.0, -10)), 1e-9);
    EXPECT_EQ(zv::pages::CorrectMapPosition(100.05, 54.9, lon, lat), -2);  // last row: no corners above
    // The failed correction still writes its outputs: they hold the input position, not the result
    // of the call before.
    EXPECT_EQ(lon, 100.05);
    EXPECT_EQ(lat, 54.9);
    EXPECT_EQ(zv::pages::CorrectMapPosition(140.0, 30.0, lon, lat), -2);
    AttachSettings convert;
    convert.convertGps = true;
    // 22330000 is 22 degrees 33 minutes, or 22.55, and 113330000 is 113.55, the same point as in
    // the direct call above.
    const auto update = ConvertAttachRecord(Attach(1, 22330000, 113330000), convert, {}, L"CAR", L"KEY");
    EXPECT_EQ(update->web.longitude, L"113.559990");  // 113.55 + 0.01 * (1 - 2^-10), "%f"
    EXPECT_EQ(update->web.latitude, L"22.569980");
}

}  // namespace
