// The index search over the recorder roots: one count, one search, and every segment filed.
#include <algorithm>
#include <new>

#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"
#include "player/search/core/search_record_file.h"

namespace {

constexpr uint32_t kSecondsPerDay = 86400;

}  // namespace

void CSearchRecordFile::SearchWindow(uint32_t& start, uint32_t& end) const {
    uint64_t seconds = 0;
    SYSTEMTIME first{};
    first.wYear = 2000;
    first.wMonth = 1;
    first.wDay = 1;
    SystemTimeToTime(first, seconds);
    start = static_cast<uint32_t>(seconds);

    // Thirty years on, with the day held to the month: 29 February has no counterpart in most years.
    SYSTEMTIME last = m_fnNow();
    last.wYear = static_cast<uint16_t>(last.wYear + 30);
    const int days = DaysInMonth(last.wYear, last.wMonth);
    if (last.wDay > days) last.wDay = static_cast<uint16_t>(days);
    SystemTimeToTime(last, seconds);
    end = static_cast<uint32_t>(seconds);
}

RecSearchParam CSearchRecordFile::SearchRequest(uint8_t typeMask) const {
    RecSearchParam param{};
    param.channel_mask = static_cast<uint16_t>(zv::search::RecordChannelMask() & 0xFFFF);
    param.type_mask = typeMask;
    uint32_t windowStart = 0;
    uint32_t windowEnd = 0;
    SearchWindow(windowStart, windowEnd);
    param.start_time = windowStart;
    param.end_time = windowEnd;
    return param;
}

std::vector<char*> CSearchRecordFile::RootPointers() {
    std::vector<char*> roots;
    for (std::string& root : m_ppRootBuf) roots.push_back(root.data());
    return roots;
}

bool CSearchRecordFile::RunIndexSearch(std::vector<std::string>& keys, uint32_t type, bool diskSearch) {
    const char* method =
        diskSearch ? "CSearchRecordFile::SearchRecordFile" : "CSearchRecordFile::SearchFolderRecordFile";
    RecSearchParam param = SearchRequest(static_cast<uint8_t>(type & 0xFF));
    std::vector<char*> roots = RootPointers();
    const int rootCount = static_cast<int>(roots.size());
    m_pRecfileinfo.reset();

    int found = 0;
    DeviceRecordMap previous;  // the results this search replaces, freed after the locks
    {
        std::lock_guard library(zv::search::SearchLibraryLock());
        const int count = std::max(0, m_library.getFileCount(roots.data(), rootCount, &param));
        m_pRecfileinfo.reset(new (std::nothrow) RecFileInfo[static_cast<size_t>(count) + 1]());
        if (!m_pRecfileinfo) {
            LogInfoA(ZV_LOG_LOCATION(method), "[SRF] SearchRecordFile: new m_pRecfileinfo failed");
            return false;
        }
        // The disk search always shows what it found now; the folder search keeps the old results until
        // the new ones are there.
        if (diskSearch) previous = TakeResults();
        found = m_library.searchFile(roots.data(), rootCount, &param, m_pRecfileinfo.get(), count + 1);
    }
    if (found == 0) {
        if (diskSearch) LogInfoA(ZV_LOG_LOCATION(method), "[SRF] SearchRecordFile: no files found");
        return false;
    }
    if (found < 0) {
        LogWarnA(ZV_LOG_LOCATION(method),
                 "[SRF] SearchRecordFile: the record array is too small for the result (%d)\n", found);
        return false;
    }
    if (!diskSearch) previous = TakeResults();

    SYSTEMTIME start{};
    uint32_t dayStart = 0;
    bool dated = false;
    for (int i = 0; i < found; ++i) {
        RecFileInfo record = m_pRecfileinfo[i];
        if (param.start_time != 0 && record.start_time < param.start_time)
            record.start_time = param.start_time;
        if (param.end_time != 0 && record.endtime > param.end_time) record.endtime = param.end_time;
        if (record.start_time == 0 || record.endtime == 0 || record.endtime < record.start_time) continue;
        // The records come by start time: the date is worked out once a day.
        if (!dated || record.start_time - dayStart >= kSecondsPerDay) {
            TimeToSystemTime(record.start_time, start);
            dated = true;
            dayStart = record.start_time - (start.wHour * 3600u + start.wMinute * 60u + start.wSecond);
        }
        AddRecordToMap(start, DeviceKeyOf(record), record, false);
    }
    std::lock_guard lock(m_csResult);
    for (const auto& device : m_mapDeviceRecord) keys.push_back(device.first);
    return true;
}

bool CSearchRecordFile::SearchRecordFile(std::vector<std::string>& keys, uint32_t type, uint64_t start,
                                         uint64_t end) {
    LogInfoA(ZV_LOG_LOCATION("CSearchRecordFile::SearchRecordFile"),
             "[SRF] SearchRecordFile START type=%d start=%llu end=%llu", static_cast<int>(type),
             static_cast<unsigned long long>(start), static_cast<unsigned long long>(end));
    if (!GetDriveReMovabel()) {
        LogInfoA(ZV_LOG_LOCATION("CSearchRecordFile::SearchRecordFile"),
                 "[SRF] SearchRecordFile: GetDriveReMovabel returned false");
        return false;
    }
    FillRootBuffers("CSearchRecordFile::SearchRecordFile");
    return RunIndexSearch(keys, type, true);
}

void CSearchRecordFile::FillRootBuffers(const char* method) {
    m_ppRootBuf.clear();
    for (size_t i = 0; i < lstDriveReMovabel.size(); ++i) {
        const std::string root = WStringToString(lstDriveReMovabel[i].strPath);
        if (i >= kMaxRoots) {
            LogWarnA(ZV_LOG_LOCATION(method),
                     "[SRF] SearchRecordFile: root[%d]=%s left out, at most %d roots\n", static_cast<int>(i),
                     root.c_str(), kMaxRoots);
            continue;
        }
        m_ppRootBuf.push_back(root);
        LogInfoA(ZV_LOG_LOCATION(method), "[SRF] SearchRecordFile: root[%d]=%s", static_cast<int>(i),
                 root.c_str());
    }
}

bool CSearchRecordFile::SearchFolderRecordFile(std::vector<std::string>& keys, const std::wstring& folder,
                                               uint32_t type, uint64_t, uint64_t) {
    lstDriveReMovabel.clear();
    lstDriveReMovabel.push_back({0, folder});
    m_ppRootBuf.assign(1, WStringToString(folder));
    return RunIndexSearch(keys, type, false);
}
