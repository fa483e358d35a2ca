#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "player/base/core/code_page_string.h"
#include "player/base/core/language_text.h"
#include "player/base/core/program_paths.h"
#include "player/pages/core/record_log_rows.h"
#include "player/search/core/search_record_file.h"
#include "player/search/core/tests/log_bin.h"
#include "player/search/core/tests/search_test_support.h"

namespace zv::pages {
namespace {

namespace fs = std::filesystem;
using zv::search::test::LogBin;
using zv::search::test::Seconds;

// The device log of a folder as the record-log page gets it: read and filed by the recording search,
// then one day of it.
DayRecordMap FiledDay(const fs::path& folder, int year, int month, int day) {
    CSearchRecordFile search;
    search.SetClock(zv::search::test::FixedClock(2024, 6, 1));
    search.SearchDeviceLogOfFolder(StringToWString(folder.string()));
    DeviceRecordEntry entry;
    if (!search.GetDeviceRecordEntry(kDeviceLogKey, entry)) return {};
    return entry.mapYear[static_cast<uint16_t>(year)][static_cast<uint16_t>(month)]
        .mapDay[static_cast<uint16_t>(day)];
}

TEST(RecordLogRows, ADayOfTheDeviceLogIsShownNewestFirstWithItsChineseTexts) {
    zv::SetLanguageIndex(0);
    const fs::path folder = fs::temp_directory_path() / ("zv_record_log_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::wstring chinese = L"前门打开，后门关闭";
    LogBin()
        .Add(0x10, Seconds(2024, 5, 1, 8, 0, 5), "power on")
        .Add(0x01, Seconds(2024, 5, 1, 23, 59, 59), zv::WideToCodePage936(chinese))  // an alarm input ends
        .Add(0x11, Seconds(2024, 5, 1, 12, 30, 0), "halt")
        .Add(0x10, Seconds(2024, 5, 2, 0, 0, 0), "next day")
        .Write(folder / "log.bin");
    const DayRecordMap day = FiledDay(folder, 2024, 5, 1);
    fs::remove_all(folder);

    const std::vector<LogRow> rows = DeviceLogRows(day);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].strTime, L"2024-05-01 23:59:59 ");
    EXPECT_EQ(rows[0].strType, GetLangString(L"Log_InputEnd"));
    EXPECT_EQ(rows[0].strType, L"报警输入结束");
    EXPECT_EQ(rows[0].strText, chinese);
    EXPECT_EQ(rows[1].strTime, L"2024-05-01 12:30:00 ");
    EXPECT_EQ(rows[1].strText, L"halt");
    EXPECT_EQ(rows[2].strTime, L"2024-05-01 08:00:05 ");
    EXPECT_EQ(rows[2].strType, L"开机");

    // Added one by one in reverse, each first, they stand in the same order and count down the list.
    std::vector<RecordLogRows::HandOver> handed;
    RecordLogRows kept([&](const RecordLogRows::HandOver& h) { handed.push_back(h); });
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) kept.Add(*it);
    ASSERT_EQ(kept.Count(), 3u);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kept.At(i)->strTime, rows[i].strTime);
        EXPECT_EQ(LogCellText(*kept.At(i), static_cast<int>(i), 0), std::to_wstring(i + 1));
        EXPECT_EQ(LogCellText(*kept.At(i), static_cast<int>(i), 3), rows[i].strText);
    }
    EXPECT_EQ(kept.At(0)->strIndex, L"2");  // added last
    EXPECT_EQ(LogCellText(*kept.At(0), 0, 4), L"");
    EXPECT_FALSE(kept.At(3));
    EXPECT_EQ(handed.size(), 3u);
}

// Workers add rows while the UI thread takes the hand-overs into its list and clears the log once; in
// the end the list holds each row kept after the clear once, and no row from before it. Each worker goes on
// until it has added rows after the clear, however the threads are scheduled.
TEST(RecordLogRows, RowsHandedOverBeforeAClearDoNotShowAfterIt) {
    std::mutex queueLock;
    std::deque<RecordLogRows::HandOver> queue;  // the UI thread's message queue
    RecordLogRows rows([&](const RecordLogRows::HandOver& h) {
        std::lock_guard lock(queueLock);
        queue.push_back(h);
    });
    std::vector<int> list;  // the numbers of the rows the list shows
    const auto deliver = [&] {
        std::deque<RecordLogRows::HandOver> arrived;
        {
            std::lock_guard lock(queueLock);
            arrived.swap(queue);
        }
        for (const auto& h : arrived) {
            if (rows.IsCurrent(h)) list.push_back(h.number);
        }
    };

    constexpr int kThreads = 4;
    constexpr int kRowsBefore = 1000;  // rows added in all before the clear, at least
    constexpr int kRowsAfter = 500;    // rows each worker adds once it has seen the clear
    std::atomic<int> added{0};
    std::atomic<int> finished{0};
    std::atomic<bool> cleared{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0, after = 0; after < kRowsAfter; ++i) {
                const bool afterClear = cleared;
                rows.Add(LogRow{L"type", L"w" + std::to_wstring(t) + L"." + std::to_wstring(i), L"", L""});
                ++added;
                after += afterClear;
            }
            ++finished;
        });
    }
    while (added < kRowsBefore) deliver();
    rows.Clear();
    cleared = true;
    list.clear();
    while (finished < kThreads) deliver();
    for (std::thread& worker : workers) worker.join();
    deliver();

    ASSERT_EQ(list.size(), rows.Count());
    ASSERT_GE(rows.Count(), static_cast<size_t>(kThreads * kRowsAfter));
    EXPECT_LE(rows.Count(), static_cast<size_t>(added - kRowsBefore));
    std::set<int> numbers(list.begin(), list.end());
    EXPECT_EQ(numbers.size(), list.size());
    EXPECT_EQ(*numbers.rbegin(), static_cast<int>(list.size()) - 1);
    std::set<std::wstring> texts;
    for (const LogRow& row : rows.Copy()) texts.insert(row.strText);
    EXPECT_EQ(texts.size(), rows.Count());
}

}  // namespace
}  // namespace zv::pages
