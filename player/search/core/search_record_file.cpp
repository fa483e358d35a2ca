/*
 * Keeps search results in nested maps by device, year, month, day and channel, and supplies the
 * record array that searches fill. Filing takes the results lock, finds or makes the day, then
 * finds or makes the channel's list and appends to it. The day used last is remembered by pointer,
 * so whatever empties the map must reset that pointer under the same lock. Helpers here also store
 * a file name over a record's first bytes and read it back.
 */
#include "player/search/core/search_record_file.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <ctime>

#include "player/base/core/code_page_string.h"

std::atomic<bool> g_bDriveScanBusy{false};

namespace {

SYSTEMTIME LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    SYSTEMTIME time{};
    time.wYear = static_cast<uint16_t>(local.tm_year + 1900);
    time.wMonth = static_cast<uint16_t>(local.tm_mon + 1);
    time.wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
    time.wDay = static_cast<uint16_t>(local.tm_mday);
    time.wHour = static_cast<uint16_t>(local.tm_hour);
    time.wMinute = static_cast<uint16_t>(local.tm_min);
    // A leap second can give tm_sec as 60, which is held to 59 here.
    time.wSecond = static_cast<uint16_t>(std::min(local.tm_sec, 59));
    return time;
}

}  // namespace

std::string DeviceKeyOf(const RecFileInfo& record) {
    // A key that fills the whole field has no zero byte, so the scan is bounded by the field's
    // size.
    return std::string(record.car_num, ::strnlen(record.car_num, sizeof record.car_num));
}

bool SetRecordName(RecFileInfo& record, std::string_view name) {
    // The name may overwrite the index fields but must stop short of the source kind, which tells
    // how the record is opened.
    static_assert(offsetof(RecFileInfo, source_kind) == kRecordNameBytes);
    // A name of 63 bytes still leaves room for its zero byte. A zero inside the name would cut it
    // short when it is read back, so such a name is refused.
    if (name.size() >= kRecordNameBytes || name.find('\0') != std::string_view::npos) return false;
    auto* bytes = reinterpret_cast<char*>(&record);
    std::memset(bytes, 0, kRecordNameBytes);
    std::memcpy(bytes, name.data(), name.size());
    return true;
}

std::string RecordNameOf(const RecFileInfo& record) {
    return std::string(RecordNameView(record));
}

std::string_view RecordNameView(const RecFileInfo& record) {
    const auto* bytes = reinterpret_cast<const char*>(&record);
    return std::string_view(bytes, ::strnlen(bytes, kRecordNameBytes));
}

std::optional<std::string> ToCodePage936Exactly(const std::wstring& text) {
    // Plain ASCII, the usual name, is the same in the code page.
    if (std::all_of(text.begin(), text.end(), [](wchar_t c) { return c > 0 && c < 0x80; }))
        return std::string(text.begin(), text.end());
    std::string narrow = zv::WideToCodePage936(text);
    // A character that the code page lacks does not survive the trip there and back, so a
    // difference shows that the narrow text is not exact.
    if (zv::CodePage936ToWide(narrow) != text) return std::nullopt;
    return narrow;
}

CSearchRecordFile::CSearchRecordFile(zv::volume::VolumeSource* volumes, zv::search::SearchLibrary library)
    : m_pVolumes(volumes), m_library(library), m_fnNow(LocalNow) {}

CSearchRecordFile::~CSearchRecordFile() = default;

zv::volume::VolumeSource& CSearchRecordFile::Volumes() const {
    // One instance is made on first use and shared by the search objects that were given no volume
    // source.
    static zv::volume::SystemVolumes machine;
    return m_pVolumes ? *m_pVolumes : machine;
}

void CSearchRecordFile::AddRecordToMap(const SYSTEMTIME& start, std::string deviceKey, RecFileInfo record,
                                       bool alarm) {
    std::lock_guard lock(m_csResult);
    ChannelListOf(DayRecordsOf(start, std::move(deviceKey)), record.chnno, alarm)
        .lstRecFile.push_back(record);
}

DayRecordMap& CSearchRecordFile::DayRecordsOf(const SYSTEMTIME& start, std::string deviceKey) {
    // A std::map keeps its elements in place when others are inserted, so the pointer stays good
    // while records are added. Only removal makes it stale.
    LastFiledDay& last = m_lastFiledDay;
    if (last.channels && last.day == start.wDay && last.month == start.wMonth && last.year == start.wYear &&
        last.key == deviceKey)
        return *last.channels;
    auto device = m_mapDeviceRecord.find(deviceKey);
    if (device == m_mapDeviceRecord.end()) {
        DeviceRecordEntry entry;
        entry.nKind = deviceKey == kDeviceLogKey ? 2 : 1;
        device = m_mapDeviceRecord.emplace(deviceKey, std::move(entry)).first;
    }
    MonthRecordEntry& month = device->second.mapYear[start.wYear][start.wMonth];
    auto day = month.mapDay.find(start.wDay);
    if (day == month.mapDay.end()) {
        day = month.mapDay.emplace(start.wDay, DayRecordMap()).first;
        month.setDay.insert(start.wDay);
    }
    // The key is moved only here, after its last use as a lookup key.
    last = {std::move(deviceKey), start.wYear, start.wMonth, start.wDay, &day->second};
    return day->second;
}

ChannelRecordList& CSearchRecordFile::ChannelListOf(DayRecordMap& day, uint8_t channel, bool alarm) {
    const auto [list, made] = day.try_emplace(channel);
    // The flag is set only when the list is made. A later filing into the same list leaves it
    // unchanged.
    if (made) list->second.bEventList = alarm;
    return list->second;
}

bool CSearchRecordFile::GetDeviceRecordEntry(const std::string& deviceKey, DeviceRecordEntry& out) {
    std::lock_guard lock(m_csResult);
    const auto device = m_mapDeviceRecord.find(deviceKey);
    if (device == m_mapDeviceRecord.end()) return false;
    // The whole entry is copied under the lock, so the caller can go through it later without
    // holding the lock.
    out = device->second;
    return true;
}

bool CSearchRecordFile::ZeroedRecordArray(size_t count) {
    // The array of the search before serves again while it is at most twice as large: a search that runs
    // again over one disk then writes into memory it already has instead of fresh pages.
    if (!m_pRecfileinfo || m_nRecfileinfoCapacity < count || m_nRecfileinfoCapacity / 2 > count) {
        // The old array is freed first, so the two never take memory together, and the capacity of
        // 0 stays true if the allocation fails. With room for 100 records, a request for 50 reuses
        // the array, while one for 49 or 101 replaces it.
        m_pRecfileinfo.reset();
        m_nRecfileinfoCapacity = 0;
        m_pRecfileinfo.reset(new (std::nothrow) RecFileInfo[count]);
        if (!m_pRecfileinfo) return false;
        m_nRecfileinfoCapacity = count;
    }
    // Only the first count records are cleared; a reused array may hold old records beyond them.
    std::memset(m_pRecfileinfo.get(), 0, count * sizeof(RecFileInfo));
    return true;
}

DeviceRecordMap CSearchRecordFile::TakeResults() {
    DeviceRecordMap taken;
    std::lock_guard lock(m_csResult);
    // The remembered day points into the map that is about to be handed over, so it is reset in
    // the same locked section.
    m_lastFiledDay = {};
    taken.swap(m_mapDeviceRecord);
    return taken;
}

void CSearchRecordFile::ClearResults() {
    TakeResults();  // freed here, outside the results lock
}
