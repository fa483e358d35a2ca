#pragma once
// The rows of the record-log page: a recorder's device log, one row per entry, the newest first.

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "player/search/core/record_map.h"

struct LogRow {
    std::wstring strType;   // the entry's type text
    std::wstring strText;   // the entry's log text
    std::wstring strTime;   // "YYYY-MM-DD hh:mm:ss " with its trailing blank
    std::wstring strIndex;  // how many rows there were when it was added
};

namespace zv::pages {

// The rows of a day of device-log entries (filed under "*ZV*"), in the order the page shows them:
// the newest first, entries of one time in the order they were filed.
std::vector<LogRow> DeviceLogRows(const DayRecordMap& day);

// The text of a cell: column 0 the row's place counting from 1, then time, type and text; empty for
// any other column.
std::wstring LogCellText(const LogRow& row, int rowIndex, int column);

// The page's rows, shared by the threads that add rows and the UI thread that shows them. Each added
// row is handed to the UI thread once (by the hand-over given at construction, outside the lock) and
// joins the list there; a clear starts a new generation, so that rows handed over before it are
// dropped when they arrive instead of showing after it.
class RecordLogRows {
public:
    struct HandOver {
        uint64_t generation = 0;
        int number = 0;  // the rows before it
    };

    explicit RecordLogRows(std::function<void(const HandOver&)> handOver);

    // Puts the row first (its strIndex set) and hands it over. Any thread.
    void Add(LogRow row);
    // Drops every row and starts a new generation. Any thread.
    void Clear();
    // Whether a row handed over belongs to the rows now kept.
    bool IsCurrent(const HandOver& handOver) const;
    size_t Count() const;
    // A copy of the row at the place, or nothing past the last.
    std::optional<LogRow> At(size_t place) const;
    std::vector<LogRow> Copy() const;

private:
    std::function<void(const HandOver&)> handOver_;
    mutable std::mutex lock_;
    std::deque<LogRow> rows_;
    uint64_t generation_ = 0;
};

}  // namespace zv::pages
