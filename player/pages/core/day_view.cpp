#include "player/pages/core/day_view.h"

#include <algorithm>

namespace zv::pages {

namespace {

constexpr int kHighestTypeBit = 16;

}  // namespace

DayRecordMap DayOf(const DeviceRecordEntry& device, int year, int month, int day) {
    const auto months = device.mapYear.find(static_cast<uint16_t>(year));
    if (months == device.mapYear.end()) return {};
    const auto days = months->second.find(static_cast<uint16_t>(month));
    if (days == months->second.end()) return {};
    const auto found = days->second.mapDay.find(static_cast<uint16_t>(day));
    return found == days->second.mapDay.end() ? DayRecordMap{} : found->second;
}

bool TypeSelected(uint8_t type, uint32_t mask) {
    if (mask == 0) return true;
    const int bit = type > kHighestTypeBit ? 1 : type;
    return (mask >> bit) & 1u;
}

DayRecordMap FilterDayByType(const DayRecordMap& day, uint32_t mask) {
    if (mask == 0) return day;
    DayRecordMap filtered;
    for (const auto& [channel, list] : day) {
        ChannelRecordList kept;
        kept.bEventList = list.bEventList;
        for (const RecFileInfo& record : list.lstRecFile) {
            if (TypeSelected(record.type, mask)) kept.lstRecFile.push_back(record);
        }
        if (!kept.lstRecFile.empty()) filtered.emplace(channel, std::move(kept));
    }
    return filtered;
}

int HighestChannel(const DayRecordMap& day) {
    return day.empty() ? 0 : day.rbegin()->first;
}

int PlayWndLayoutFor(int highestChannel) {
    if (highestChannel >= 10) return 3;
    if (highestChannel < 5) return 1;
    return 2;
}

int WindowCountOfLayout(int layout) {
    if (layout == 3) return 16;
    if (layout == 1) return 4;
    return 8;
}

TimePlayJobs BuildTimePlayJobs(const DayRecordMap& day, uint32_t pickedTime, const RecordPathContext& paths,
                               int year, int month, int dayOfMonth) {
    TimePlayJobs result;
    result.highestChannel = HighestChannel(day);
    const RecordPathMaker pathMaker(paths, year, month, dayOfMonth);
    for (const auto& [channel, list] : day) {
        std::vector<RecFileInfo> records = list.lstRecFile;
        std::stable_sort(records.begin(), records.end(), RecordTimeLess);
        PlayJobMap jobs;
        for (const RecFileInfo& record : records) {
            const uint32_t start = record.start_time;
            const uint32_t end = record.endtime;
            if (start < pickedTime && end < pickedTime) continue;
            if (!((pickedTime >= start && pickedTime <= end) || start > pickedTime)) continue;
            PlayJobInfo job;
            job.recordfileinfo = record;
            job.strFilePath = pathMaker.PathOf(record);
            if (IsOpenedFileRecord(record)) job.strDeviceName = L"Unknow";
            job.nJobType = list.bEventList ? kPlayJobTimePlayAlarm : kPlayJobTimePlay;
            jobs.insert_or_assign(start, std::move(job));
            if (result.startTime == 0 || result.startTime > start) result.startTime = start;
            if (result.endTime == 0 || result.endTime < end) result.endTime = end;
        }
        if (!jobs.empty()) result.jobs.emplace(channel, std::move(jobs));
    }
    if (result.jobs.empty()) return TimePlayJobs{{}, 0, 0, 0, result.highestChannel};
    result.currTime = pickedTime;
    if (result.startTime > pickedTime)
        result.currTime = result.startTime;
    else
        result.startTime = pickedTime;
    return result;
}

}  // namespace zv::pages
