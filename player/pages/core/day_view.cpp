/*
 * Picks one day out of a device's stored recordings, narrows it by type and turns it into time
 * play jobs. DayOf and FilterDayByType hand back maps of their own, which leaves the device's
 * results unchanged, and BuildTimePlayJobs takes such a map with the picked second. It selects and
 * orders each channel's recordings, files a job per start time and derives the play clock from the
 * jobs made. The functions share no state, so a call depends on its arguments alone.
 */
#include "player/pages/core/day_view.h"

#include <algorithm>
#include <vector>

namespace zv::pages {

namespace {

// Types above this share bit 1, which also keeps the shift in TypeSelected within the mask's 32
// bits.
constexpr int kHighestTypeBit = 16;

// Whether time play from the picked second plays the recording: it covers that second or starts after it.
bool PlaysFrom(const RecFileInfo& record, uint32_t pickedTime) {
    const uint32_t start = record.start_time;
    const uint32_t end = record.endtime;
    // With 100 picked, recordings 90-110 and 120-130 play, while 80-99 does not; both ends count
    // as covered.
    return (pickedTime >= start && pickedTime <= end) || start > pickedTime;
}

// Stable time order (RecordTimeLess). A search files a channel newest first, which turned round is that
// order when no two recordings are alike in start and end.
void InTimeOrder(std::vector<const RecFileInfo*>& records) {
    const auto less = [](const RecFileInfo* a, const RecFileInfo* b) { return RecordTimeLess(*a, *b); };
    const auto notNewer = [&](const RecFileInfo* a, const RecFileInfo* b) { return !less(b, a); };
    // No such pair means strictly newest first, so one reversal is enough; an empty or
    // single-entry list also ends here.
    if (std::adjacent_find(records.begin(), records.end(), notNewer) == records.end()) {
        std::reverse(records.begin(), records.end());
        return;
    }
    // Stability matters: recordings that compare equal keep their list order, and the last of one
    // start time wins the job.
    if (!std::is_sorted(records.begin(), records.end(), less))
        std::stable_sort(records.begin(), records.end(), less);
}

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
    // Mask 0x22 selects types 1 and 5, and also type 200 through bit 1.
    const int bit = type > kHighestTypeBit ? 1 : type;
    return (mask >> bit) & 1u;
}

DayRecordMap FilterDayByType(const DayRecordMap& day, uint32_t mask) {
    if (mask == 0) return day;
    DayRecordMap filtered;
    for (const auto& [channel, list] : day) {
        ChannelRecordList kept;
        // The alarm flag must survive filtering, because BuildTimePlayJobs chooses the job type by
        // it.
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
    // Points into day, which stays unchanged during the call; one vector serves all channels in
    // turn.
    std::vector<const RecFileInfo*> records;
    for (const auto& [channel, list] : day) {
        records.clear();
        for (const RecFileInfo& record : list.lstRecFile) {
            if (PlaysFrom(record, pickedTime)) records.push_back(&record);
        }
        InTimeOrder(records);
        PlayJobMap jobs;
        for (const RecFileInfo* record : records) {
            const uint32_t start = record->start_time;
            const uint32_t end = record->endtime;
            // In time order a recording of the same start is the last job so far, and a new start goes last.
            PlayJobInfo& job = !jobs.empty() && jobs.rbegin()->first == start
                                   ? jobs.rbegin()->second = PlayJobInfo{}
                                   : jobs.try_emplace(jobs.end(), start)->second;
            job.recordfileinfo = *record;
            job.strFilePath = pathMaker.PathOf(*record);
            if (IsOpenedFileRecord(*record)) job.strDeviceName = L"Unknow";
            job.nJobType = list.bEventList ? kPlayJobTimePlayAlarm : kPlayJobTimePlay;
            // Zero marks a clock value not set yet, so the first job sets both ends.
            if (result.startTime == 0 || result.startTime > start) result.startTime = start;
            if (result.endTime == 0 || result.endTime < end) result.endTime = end;
        }
        if (!jobs.empty()) result.jobs.emplace_hint(result.jobs.end(), channel, std::move(jobs));
    }
    if (result.jobs.empty()) return TimePlayJobs{{}, 0, 0, 0, result.highestChannel};
    result.currTime = pickedTime;
    // Play never starts in a gap before the first job: with 1000 picked, an earliest start of 1200
    // moves the clock to 1200, while one of 900 gives 1000.
    if (result.startTime > pickedTime)
        result.currTime = result.startTime;
    else
        result.startTime = pickedTime;
    return result;
}

}  // namespace zv::pages
