// The recorder-disk search as the driving-record page runs it: taken on the page's thread, searched on a
// thread of its own over a card with an index, handed back once to the page's thread, which then reads the
// search's results for the calendar. Run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "player/base/core/text_convert.h"
#include "player/pages/core/page_gates.h"
#include "player/pages/core/search_roads.h"
#include "player/search/core/tests/held_volumes.h"
#include "player/search/core/tests/search_test_support.h"
#include "searchlib/tests/index_fixture.h"

namespace zv::pages {
namespace {

using zv::search::test::Seconds;

// The page as the search sees it: what it shows, touched only on its own thread, and the tasks handed to
// that thread.
struct FakeView {
    bool busy = false;
    std::vector<std::wstring> devices;
    std::map<int, CalendarMonthMap> days;

    void Post(std::function<void()> task) {
        std::lock_guard hold(lock);
        tasks.push_back(std::move(task));
        changed.notify_all();
    }
    // Runs the next handed task.
    void RunOne() {
        std::unique_lock hold(lock);
        changed.wait(hold, [this] { return !tasks.empty(); });
        std::function<void()> task = std::move(tasks.front());
        tasks.pop_front();
        hold.unlock();
        task();
    }

    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::function<void()>> tasks;
};

// One disk search from the view's thread: refused while one runs, else searched on its own thread and shown
// by one task on the view's thread.
bool StartDiskSearch(FakeView& view, SearchGate& gate, CSearchRecordFile& search, std::jthread& thread) {
    if (!gate.TryStart()) return false;
    view.busy = true;
    thread = std::jthread([&view, &gate, &search] {
        auto outcome =
            std::make_shared<DiskSearchOutcome>(SearchRecordFile(search, SearchTypes{true, false}, 1));
        gate.Finish();
        view.Post([&view, &search, outcome] {
            view.busy = false;
            view.devices = outcome->devices;
            view.days.clear();
            DeviceRecordEntry device;
            if (!view.devices.empty() &&
                search.GetDeviceRecordEntry(WStringToString(view.devices[0]), device))
                view.days = CalendarDays(device);
        });
    });
    return true;
}

TEST(DiskSearchRoad, SearchesOnItsThreadAndHandsTheViewOneResultAThrowIncluded) {
    zvtest::TempDir card;
    zvtest::IndexImage image;
    std::vector<zvtest::SegmentRow> rows;
    for (uint32_t i = 0; i < 100; ++i)
        rows.push_back(
            {Seconds(2024, 3, 1) + i * 60, Seconds(2024, 3, 1) + i * 60 + 59, 0x01, 0, 0, 1000, 0, 0, "BUS"});
    rows.push_back({Seconds(2024, 3, 4, 8), Seconds(2024, 3, 4, 9), 0x01, 0, 0, 1000, 0, 0, "BUS"});
    image.AddFile(1, rows);
    zvtest::WriteBytes(card / "INDEX00.BIN", image.Bytes());
    zvtest::WriteBytes(card / "INDEX01.BIN", image.Bytes());
    std::filesystem::create_directories(card / "ZIVAZAD");
    // The card's volumes, whose listing waits while the test holds it, then lists the card or throws.
    zv::search::test::HeldVolumes volumes;
    volumes.Add(card.path(), 1);
    CSearchRecordFile search(&volumes);
    zv::search::SetRecordChannelMask(0xFFFF);  // every channel
    SearchGate gate;
    FakeView view;

    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "the listing throws" : "the card is listed");
        volumes.Hold();
        const int listings = volumes.Listings();
        std::jthread thread;
        ASSERT_TRUE(StartDiskSearch(view, gate, search, thread));
        volumes.WaitForListing(listings + 1);
        EXPECT_TRUE(view.busy);
        std::jthread refused;
        EXPECT_FALSE(StartDiskSearch(view, gate, search, refused));
        volumes.Release(throws);
        view.RunOne();
        thread.join();
        EXPECT_FALSE(view.busy);
        EXPECT_FALSE(gate.Running());
        if (throws) {
            EXPECT_TRUE(view.devices.empty());
            EXPECT_TRUE(view.days.empty());
        } else {
            EXPECT_EQ(view.devices, std::vector<std::wstring>{L"BUS"});
            EXPECT_EQ(view.days[2024][3], (std::set<int>{1, 4}));
        }
    }
}

}  // namespace
}  // namespace zv::pages
