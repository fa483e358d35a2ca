/*
 * SearchCutRecordInfo checks the request, then sends one CutWalk per requested channel through the
 * device's index of years, months and days. Recordings that overlap the range become jobs, clipped
 * to it and keyed by their start second. Each channel fills its own job map, while the result,
 * shared by the walks, gathers the time span that the jobs of all channels cover.
 */
#include "player/pages/core/cut_search.h"

#include <algorithm>
#include <vector>

#include "player/base/core/log.h"
#include "player/base/core/record_time.h"
#include "player/base/core/text_convert.h"

namespace zv::pages {

namespace {

#define CUT_LOG(method) ZV_LOG_LOCATION("CZVDrivingRecord::" method)

struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
};

Date DateOf(uint32_t seconds) {
    SYSTEMTIME time{};
    TimeToSystemTime(seconds, time);
    return {time.wYear, time.wMonth, time.wDay};
}

// One channel's walk over the device's days, into its job map.
class CutWalk {
public:
    // Holds references to its arguments, which must outlive the walk; the search uses it as a
    // temporary within one statement.
    CutWalk(const CutSearchInput& input, const CutRequest& request, int channel, PlayJobMap& jobs,
            CutSearchResult& result)
        : input_(input), request_(request), channel_(channel), jobs_(jobs), result_(result) {}

    // Splits the range at year ends: 2023-12-30 to 2024-01-02 becomes 12-30 to 12-31 and 01-01 to
    // 01-02. Years between the two are walked whole, and a year missing from the index is passed
    // over.
    void FindKRDFileInYears(Date start, Date end) {
        if (start.year == end.year) {
            FindKRDFileInMonths(start, end);
            return;
        }
        for (int year = start.year; year <= end.year; ++year) {
            if (!Year(year)) {
                LogInfoA(CUT_LOG("FindKRDFileInYears"), "dont include this year:%d", year);
                continue;
            }
            const Date from = year == start.year ? start : Date{year, 1, 1};
            const Date to = year == end.year ? end : Date{year, 12, 31};
            FindKRDFileInMonths(from, to);
        }
    }

private:
    void FindKRDFileInMonths(Date start, Date end) {
        if (!Year(start.year)) {
            LogInfoA(CUT_LOG("FindKRDFileInMonths"), "dont include this year:%d", start.year);
            return;
        }
        if (start.month == end.month) {
            FindKRDFileInDays(start.year, start.month, start.day, end.day);
            return;
        }
        // The first month starts at the start day, the last stops at the end day, and those
        // between run in full: January 30 to March 2 covers January 30 to 31, all of February and
        // March 1 to 2.
        for (int month = start.month; month <= end.month; ++month) {
            const int first = month == start.month ? start.day : 1;
            const int last = month == end.month ? end.day : DaysInMonth(start.year, month);
            FindKRDFileInDays(start.year, month, first, last);
        }
    }

    void FindKRDFileInDays(int year, int month, int firstDay, int lastDay) {
        const MonthRecordMap* months = Year(year);
        if (!months) {
            LogInfoA(CUT_LOG("FindKRDFileInDays"), "dont include this year:%d", year);
            return;
        }
        const auto found = months->find(static_cast<uint16_t>(month));
        if (found == months->end()) {
            LogInfoA(CUT_LOG("FindKRDFileInDays"), "not include this month:%d-%d", year, month);
            return;
        }
        for (int day = firstDay; day <= lastDay; ++day) {
            if (!found->second.mapDay.count(static_cast<uint16_t>(day))) continue;
            LogInfoA(CUT_LOG("FindKRDFileInDays"), "exist %d-%d-%d krd file", year, month, day);
            FindKRDFileInOneDay(Date{year, month, day});
        }
    }

    bool FindKRDFileInOneDay(Date date) {
        const DayRecordMap* day = Day(date);
        if (!day) return true;
        LogInfoA(CUT_LOG("FindKRDFileInOneDay"), "exist %d-%d-%d krd file", date.year, date.month, date.day);
        if (day->empty()) return false;
        const auto channel = day->find(static_cast<uint8_t>(channel_));
        if (channel == day->end()) {
            LogInfoA(CUT_LOG("FindKRDFileInOneDay"), "chn %d not has krd file in %d-%d-%d", channel_,
                     date.year, date.month, date.day);
            return false;
        }
        // Works on a copy, so sorting leaves the device's index in its own order.
        std::vector<RecFileInfo> records = channel->second.lstRecFile;
        if (records.empty()) {
            LogInfoA(CUT_LOG("FindKRDFileInOneDay"), "list empty,return false");
            return false;
        }
        // The loop below stops at the first recording that starts at or after the range's end,
        // which needs the list in order of start time.
        std::stable_sort(records.begin(), records.end(), RecordTimeLess);
        const uint32_t cutStart = request_.start;
        const uint32_t cutEnd = request_.end;
        // A recording that begins at the range's end would give a file of no more than that second's first
        // pictures: it makes no job.
        auto record = std::find_if(records.begin(), records.end(), [&](const RecFileInfo& r) {
            // The range's start is inclusive here: for a cut from 1000 to 2000, a recording from
            // 900 to 1000 passes and one from 2000 to 2100 does not.
            return r.start_time < cutEnd && r.endtime >= cutStart;
        });
        for (; record != records.end(); ++record) {
            const uint32_t start = record->start_time;
            const uint32_t end = record->endtime;
            if (start >= cutEnd) {
                LogInfoA(CUT_LOG("FindKRDFileInOneDay"),
                         "nStartTime:%u,nEndTime:%u,cutstartTime:%u,cutendTime:%u break", start, end,
                         cutStart, cutEnd);
                break;
            }
            // Ordered starts don't mean ordered ends: after 900 to 1500, a recording from 950 to
            // 980 still lies before a cut at 1000. Later ones may overlap again, so the walk goes
            // on.
            if (end < cutStart) {
                LogInfoA(CUT_LOG("FindKRDFileInOneDay"), "not in cut time");
                continue;
            }
            AddJob(*record, date, channel->second.bEventList);
        }
        return true;
    }

    void AddJob(RecFileInfo record, Date date, bool alarm) {
        const uint32_t cutStart = request_.start;
        const uint32_t cutEnd = request_.end;
        PlayJobInfo job;
        // Set when the recording sticks out of the range on either side. It must be worked out
        // before the times are clipped, as afterwards both tests would fail. For a cut from 1000
        // to 2000, a recording from 900 to 1500 gives 1 and is clipped to 1000 to 1500; one from
        // 1200 to 1800 gives 0 and stays whole.
        job.bFrameCopy = record.start_time < cutStart || record.endtime > cutEnd ? 1 : 0;
        record.start_time = std::max(uint32_t{record.start_time}, cutStart);
        record.endtime = std::min(uint32_t{record.endtime}, cutEnd);
        job.recordfileinfo = record;
        // The date is the day under which the index holds the recording, not one derived from the
        // clipped times.
        job.strFilePath = RecordFilePath(record, input_.paths, date.year, date.month, date.day);
        if (record.source_kind == static_cast<uint8_t>(RecordSourceKind::kBackup))
            LogInfoA(CUT_LOG("FindKRDFileInOneDay"), "备份获取路径: %s",
                     WStringToString(job.strFilePath).c_str());
        job.nJobType = alarm ? kPlayJobCutAlarm : kPlayJobCut;
        job.nCutType = request_.formatIndex;
        job.strSaveDir = input_.saveDir;
        job.strDeviceName = input_.deviceKey;
        const uint32_t start = record.start_time;
        const uint32_t end = record.endtime;
        // The key is the clipped start, so a channel has one job per start second. Two recordings
        // that both begin before the range share its start as key, and the one added later
        // replaces the earlier.
        jobs_.insert_or_assign(start, std::move(job));
        // 0 means not set yet. The span widens with each job, across channels as well.
        if (result_.startTime == 0 || result_.startTime > start) result_.startTime = start;
        if (result_.endTime == 0 || result_.endTime < end) result_.endTime = end;
    }

    // Points into the device's index; null when the year is missing.
    const MonthRecordMap* Year(int year) const {
        const auto found = input_.device->mapYear.find(static_cast<uint16_t>(year));
        return found == input_.device->mapYear.end() ? nullptr : &found->second;
    }

    // Null when the year, month or day is missing.
    const DayRecordMap* Day(Date date) const {
        const MonthRecordMap* months = Year(date.year);
        if (!months) return nullptr;
        const auto month = months->find(static_cast<uint16_t>(date.month));
        if (month == months->end()) return nullptr;
        const auto day = month->second.mapDay.find(static_cast<uint16_t>(date.day));
        return day == month->second.mapDay.end() ? nullptr : &day->second;
    }

    const CutSearchInput& input_;
    const CutRequest& request_;
    int channel_;
    PlayJobMap& jobs_;
    CutSearchResult& result_;
};

}  // namespace

CutSearchResult SearchCutRecordInfo(const CutRequest& request, const CutSearchInput& input) {
    CutSearchResult result;
    // Equal start and end are refused too, so the walk can count on a range of at least one
    // second.
    if (request.start == 0 || request.end == 0 || request.end <= request.start) {
        result.error = CutSearchError::kTime;
        return result;
    }
    if (request.channelMask == 0) {
        result.error = CutSearchError::kChannel;
        return result;
    }
    const Date start = DateOf(request.start);
    const Date end = DateOf(request.end);
    // The timeline's row count limits the channels: with 4 rows and mask 0x0011, channel 1 is
    // searched and channel 5 is not.
    const int channels = input.timelineRows > 0 ? input.timelineRows : 16;
    static const DeviceRecordEntry kNoDevice;
    CutSearchInput walked = input;
    // An empty device stands in for a null one, so the walk can follow the pointer unchecked and
    // the search ends in kNoData. Being static, it outlives the walk.
    if (!walked.device) walked.device = &kNoDevice;
    for (int channel = 1; channel <= channels && channel <= 16; ++channel) {
        if (!(request.channelMask & (1u << (channel - 1)))) continue;
        // Counts requested channels, including those where no recording turns up.
        result.highestChannel = channel;
        PlayJobMap jobs;
        CutWalk(walked, request, channel, jobs, result).FindKRDFileInYears(start, end);
        if (jobs.empty()) {
            LogInfoA(CUT_LOG("SearchCutRecordInfo"), "cutChn:%d No video Data", channel);
        } else {
            for (const auto& [key, job] : jobs)
                LogInfoA(CUT_LOG("SearchCutRecordInfo"), "cutChn:%d iter fileno:%d", channel,
                         job.recordfileinfo.fileno);
        }
        LogInfoA(CUT_LOG("SearchCutRecordInfo"), "mapFileInfo cutChn:%d size:%d", channel,
                 static_cast<int>(jobs.size()));
        // Channels without jobs get no entry, so an empty map below means that nothing was found
        // at all.
        if (!jobs.empty()) result.jobs.emplace(channel, std::move(jobs));
    }
    if (result.jobs.empty()) {
        LogInfoA(CUT_LOG("SearchCutRecordInfo"), "CutFileSize=0");
        result.error = CutSearchError::kNoData;
        return result;
    }
    LogInfoA(CUT_LOG("SearchCutRecordInfo"), "mapFileInfo.size:%d", static_cast<int>(result.jobs.size()));
    return result;
}

}  // namespace zv::pages
