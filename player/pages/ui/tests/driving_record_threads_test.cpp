// The driving-record page's threads, run under ThreadSanitizer: sixteen play windows' workers hand in attach
// records while the page's thread shows them on the drawn map, and meanwhile a disk search runs on the search
// thread, shows the busy label and hands its result back once, whether it ends or throws.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "player/pages/core/media_attach_record.h"
#include "player/pages/ui/mapx_map_wnd.h"
#include "player/pages/ui/tests/page_frame.h"
#include "player/play/ui/tests/program_windows.h"
#include "player/search/core/tests/held_volumes.h"
#include "player/shell/core/system_config.h"
#include "testing/pump_until.h"

namespace {

constexpr int kWindows = 16;
constexpr int kRecordsPerWindow = 40;  // 640 a round: within the queue's bound, so none is pushed out

// A record of its own second at a position of its own: n ten-thousandths of a minute north and east of
// 22°N 113°E (DDMMmmmm).
StMediaAttachInfo_t NumberedRecord(int n) {
    StMediaAttachInfo_t record{};
    record.time = 1'700'000'000u + static_cast<uint32_t>(n);
    record.status = 1;
    record.lat = 22'000000 + n;
    record.lon = 113'000000 + n;
    record.speed = 50;
    record.azimuth = 90;
    return record;
}

// The position of record n in degrees, by hand: n / 10,000 minutes.
std::pair<double, double> PositionOf(int n) {
    return {113.0 + n / 600000.0, 22.0 + n / 600000.0};
}

class DrivingRecordThreads : public ::testing::Test {
protected:
    void SetUp() override {
        zv::play::test::UseProgramSkinsInEnglish();
        g_SysTemInfo = SystemConfigInfo();
        g_SysTemInfo.nMapType = 2;  // the drawn map, in this process
        g_SysTemInfo.bConvertGPS = 0;
        zv::PublishSystemInfo();
        page.SetSearch(std::make_unique<CSearchRecordFile>(&volumes));
        ASSERT_TRUE(frame.Open(page));
        ASSERT_NE(Map(), nullptr);
        ASSERT_NE(Map()->GetMapView(), nullptr) << "the map type makes the drawn map";
    }
    void TearDown() override {
        volumes.Release(false);
        page.WaitForSearch();
        frame.Close();
        g_SysTemInfo = SystemConfigInfo();
        zv::PublishSystemInfo();
    }

    CMapInfoWnd* Map() { return page.GetRecordPlayBack().GetMapInfoWnd(); }
    // The car's track on the drawn map as record numbers; -1 for a point that is no record's.
    std::vector<int> TrackedRecords() {
        std::vector<int> numbers;
        const auto* car = Map()->GetCars().Find(page.GetDeviceKey());
        if (!car) return numbers;
        for (const auto& point : car->track) {
            const int n = static_cast<int>(std::lround((point.lat - 22.0) * 600000.0));
            const auto [lon, lat] = PositionOf(n);
            numbers.push_back(std::abs(point.lon - lon) < 1e-9 && std::abs(point.lat - lat) < 1e-9 ? n : -1);
        }
        return numbers;
    }

    zv::search::test::HeldVolumes volumes;
    PageFrameWindow frame;
    CZVDrivingRecord page;
};

TEST_F(DrivingRecordThreads, SixteenWindowsAttachRecordsReachTheMapWhileADiskSearchRunsAndEnds) {
    CControlUI* busy = frame.Control(L"Login_Label_Schedule");
    ASSERT_NE(busy, nullptr);
    TNotifyUI click;
    click.sType = L"click";
    click.pSender = frame.Control(L"Driving_Option_MoveHD");
    int first = 0;
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "the search throws" : "the search ends");
        volumes.Hold();
        const int listings = volumes.Listings();
        page.OnNotify(click);
        ASSERT_TRUE(zv::test::PumpUntil([&] { return volumes.Listings() == listings + 1; }));
        ASSERT_TRUE(busy->IsVisible());

        // The windows hand in their records while the search is held, and go on while it ends.
        std::atomic<int> pushed{0};
        std::vector<std::jthread> windows;
        for (int window = 0; window < kWindows; ++window) {
            windows.emplace_back([&, window] {
                for (int i = 0; i < kRecordsPerWindow; ++i) {
                    const StMediaAttachInfo_t record = NumberedRecord(first + window * kRecordsPerWindow + i);
                    page.ShowMediaAttachInfo(L"", reinterpret_cast<const uint8_t*>(&record));
                    ++pushed;
                    std::this_thread::yield();
                }
            });
        }
        ASSERT_TRUE(zv::test::PumpUntil([&] { return pushed.load() >= kWindows * kRecordsPerWindow / 4; }));
        volumes.Release(throws);
        ASSERT_TRUE(zv::test::PumpUntil([&] { return !page.IsSearchRunning(); }));
        for (std::jthread& window : windows) window.join();

        // Every record reached the map once, in each window's order, and the page is back.
        const int total = first + kWindows * kRecordsPerWindow;
        ASSERT_TRUE(
            zv::test::PumpUntil([&] { return TrackedRecords().size() >= static_cast<size_t>(total); }));
        zv::win::PumpMessages();
        const std::vector<int> tracked = TrackedRecords();
        ASSERT_EQ(tracked.size(), static_cast<size_t>(total));
        std::map<int, int> lastOfWindow;
        std::vector<bool> seen(static_cast<size_t>(total), false);
        for (const int n : tracked) {
            ASSERT_GE(n, 0) << "a point that is no record's position";
            ASSERT_LT(n, total);
            EXPECT_FALSE(seen[static_cast<size_t>(n)]) << "record " << n << " shown twice";
            seen[static_cast<size_t>(n)] = true;
            if (n < first) continue;
            const int window = (n - first) / kRecordsPerWindow;
            const auto last = lastOfWindow.find(window);
            if (last != lastOfWindow.end()) {
                EXPECT_GT(n, last->second) << "window " << window;
            }
            lastOfWindow[window] = n;
        }
        EXPECT_FALSE(busy->IsVisible());
        EXPECT_TRUE(page.GetRoot()->IsEnabled());
        EXPECT_EQ(page.SearchesStarted(), throws ? 2 : 1);
        first = total;
    }
}

}  // namespace
