/*
 * Decodes a day's log entries into display rows, and keeps a shared list that threads can add to.
 * DeviceLogRows does the decoding and sorting for a whole day at once, without touching the shared
 * list. RecordLogRows stores a row first and announces it afterwards; since a Clear may run in
 * between, the announcement carries a generation that IsCurrent compares.
 */
#include "player/pages/core/record_log_rows.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "player/base/core/code_page_string.h"
#include "player/base/core/record_time.h"

namespace zv::pages {
namespace {

// Where a device-log entry keeps its two texts: code page 936, each ended by a zero byte.
constexpr size_t kTypeAt = 0;
constexpr size_t kTypeBytes = 20;
// The text begins where the type ends, so this offset must follow kTypeBytes; together they cover
// the entry's first 64 bytes.
constexpr size_t kTextAt = 20;
constexpr size_t kTextBytes = 44;

std::wstring EntryText(const RecFileInfo& entry, size_t at, size_t bytes) {
    const char* field = reinterpret_cast<const char*>(&entry) + at;
    // strnlen stops at the field's end, so a type filling all 20 bytes without a zero does not run
    // on into the text.
    return zv::CodePage936ToWide(std::string_view(field, ::strnlen(field, bytes)));
}

std::wstring LogTime(uint32_t seconds) {
    SYSTEMTIME time{};
    TimeToSystemTime(seconds, time);
    wchar_t text[32];
    std::swprintf(text, std::size(text), L"%04d-%02d-%02d %02d:%02d:%02d ", time.wYear, time.wMonth,
                  time.wDay, time.wHour, time.wMinute, time.wSecond);
    return text;
}

}  // namespace

std::vector<LogRow> DeviceLogRows(const DayRecordMap& day) {
    std::vector<const RecFileInfo*> entries;
    for (const auto& [channel, list] : day) {
        for (const RecFileInfo& entry : list.lstRecFile) entries.push_back(&entry);
    }
    // Sorts pointers into day, so no entry is copied; they are used only within this call.
    std::stable_sort(entries.begin(), entries.end(), [](const RecFileInfo* a, const RecFileInfo* b) {
        return a->start_time > b->start_time;
    });
    std::vector<LogRow> rows;
    rows.reserve(entries.size());
    for (const RecFileInfo* entry : entries) {
        // Filled in member order, type, text, time, which differs from the column order. strIndex
        // stays empty because LogCellText numbers by place.
        rows.push_back(LogRow{EntryText(*entry, kTypeAt, kTypeBytes),
                              EntryText(*entry, kTextAt, kTextBytes),
                              LogTime(entry->start_time),
                              {}});
    }
    return rows;
}

std::wstring LogCellText(const LogRow& row, int rowIndex, int column) {
    switch (column) {
        case 0:
            return std::to_wstring(rowIndex + 1);
        case 1:
            return row.strTime;
        case 2:
            return row.strType;
        case 3:
            return row.strText;
        default:
            return {};
    }
}

RecordLogRows::RecordLogRows(std::function<void(const HandOver&)> handOver)
    : handOver_(std::move(handOver)) {}

void RecordLogRows::Add(LogRow row) {
    HandOver handOver;
    {
        std::lock_guard lock(lock_);
        // Taken under the same lock as the insertion, so no Clear can come between generation and
        // row. With three rows present, number is 3 and strIndex "3".
        handOver = HandOver{generation_, static_cast<int>(rows_.size())};
        row.strIndex = std::to_wstring(rows_.size());
        rows_.push_front(std::move(row));
    }
    // Called unlocked, so the receiver may call At or IsCurrent without deadlock; hand-overs from
    // two threads may therefore arrive out of order.
    handOver_(handOver);
}

void RecordLogRows::Clear() {
    std::lock_guard lock(lock_);
    rows_.clear();
    ++generation_;
}

bool RecordLogRows::IsCurrent(const HandOver& handOver) const {
    std::lock_guard lock(lock_);
    return handOver.generation == generation_;
}

size_t RecordLogRows::Count() const {
    std::lock_guard lock(lock_);
    return rows_.size();
}

std::optional<LogRow> RecordLogRows::At(size_t place) const {
    std::lock_guard lock(lock_);
    if (place >= rows_.size()) return std::nullopt;
    // A copy, since another thread may clear the list once the lock is released.
    return rows_[place];
}

std::vector<LogRow> RecordLogRows::Copy() const {
    std::lock_guard lock(lock_);
    return std::vector<LogRow>(rows_.begin(), rows_.end());
}

}  // namespace zv::pages
