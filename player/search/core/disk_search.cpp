// The index search over the recorder roots: one count, one search, and every segment filed.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>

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

    int found = 0;
    DeviceRecordMap previous;  // the results this search replaces, freed after the locks
    {
        std::lock_guard library(zv::search::SearchLibraryLock());
        const int count = std::max(0, m_library.getFileCount(roots.data(), rootCount, &param));
        if (!ZeroedRecordArray(static_cast<size_t>(count) + 1)) {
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

    FileIndexRecords(found, param.start_time, param.end_time);
    std::lock_guard lock(m_csResult);
    for (const auto& device : m_mapDeviceRecord) keys.push_back(device.first);
    return true;
}

void CSearchRecordFile::FileIndexRecords(int count, uint32_t windowStart, uint32_t windowEnd) {
    const RecFileInfo* records = m_pRecfileinfo.get();
    // The span a record is filed with; false when it has none.
    const auto spanOf = [&](const RecFileInfo& record, uint32_t& start, uint32_t& end) {
        start = record.start_time;
        end = record.endtime;
        if (windowStart != 0 && start < windowStart) start = windowStart;
        if (windowEnd != 0 && end > windowEnd) end = windowEnd;
        return start != 0 && end != 0 && end >= start;
    };

    // First the list of every record, made in filing order, and how many each list gains; then each list
    // grows once and takes its records. The records come by start time, so the day and its channels are
    // looked up again only when the day or the device changes.
    constexpr uint32_t kLeftOut = UINT32_MAX;
    struct Growth {
        ChannelRecordList* list;
        size_t added;
    };
    std::vector<Growth> growths;
    std::vector<uint32_t> growthOf(static_cast<size_t>(count));
    using ChannelPlaces = std::array<uint32_t, 256>;  // channel -> place in growths + 1, 0 for none yet
    std::unordered_map<const DayRecordMap*, ChannelPlaces> placesOfDay;
    ChannelPlaces* places = nullptr;
    DayRecordMap* day = nullptr;
    std::string device;
    char lastCarNum[sizeof RecFileInfo::car_num] = {};
    SYSTEMTIME date{};
    uint32_t dayStart = 0;

    std::lock_guard lock(m_csResult);
    for (int i = 0; i < count; ++i) {
        const RecFileInfo& record = records[i];
        uint32_t start = 0;
        uint32_t end = 0;
        if (!spanOf(record, start, end)) {
            growthOf[i] = kLeftOut;
            continue;
        }
        const bool newDay = !places || start - dayStart >= kSecondsPerDay;
        // Mostly the car_num of the record before, byte for byte: the key is compared only when it is not.
        if (newDay || std::memcmp(record.car_num, lastCarNum, sizeof lastCarNum) != 0) {
            std::memcpy(lastCarNum, record.car_num, sizeof lastCarNum);
            const std::string_view key(lastCarNum, ::strnlen(lastCarNum, sizeof lastCarNum));
            if (newDay) {
                TimeToSystemTime(start, date);
                dayStart = start - (date.wHour * 3600u + date.wMinute * 60u + date.wSecond);
            }
            if (newDay || key != device) {
                device = key;
                day = &DayRecordsOf(date, device);
                places = &placesOfDay[day];
            }
        }
        uint32_t& place = (*places)[record.chnno];
        if (place == 0) {
            growths.push_back({&ChannelListOf(*day, record.chnno, false), 0});
            place = static_cast<uint32_t>(growths.size());
        }
        ++growths[place - 1].added;
        growthOf[i] = place - 1;
    }
    for (const Growth& growth : growths)
        growth.list->lstRecFile.reserve(growth.list->lstRecFile.size() + growth.added);
    for (int i = 0; i < count; ++i) {
        if (growthOf[i] == kLeftOut) continue;
        RecFileInfo& filed = growths[growthOf[i]].list->lstRecFile.emplace_back(records[i]);
        uint32_t start = 0;
        uint32_t end = 0;
        spanOf(records[i], start, end);
        filed.start_time = start;
        filed.endtime = end;
    }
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
