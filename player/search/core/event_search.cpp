// The event search: the recordings of the index cut around each event of the event list, the alarm
// recordings, and both merged into the results down to each channel's list.
#include <algorithm>
#include <cstdio>
#include <new>

#include "platform/debug/log.h"
#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"
#include "player/search/core/search_record_file.h"

namespace {

constexpr uint8_t kEventPassTypes = 15;  // record-type bits 1, 2, 4 and 8
constexpr uint8_t kAlarmPassTypes = 4;
constexpr uint8_t kAlarmFlagBit = 4;
constexpr uint8_t kSecondAlarmFlagBit = 2;

// The order needed by the sorts, by std::merge and by the walk in AddAlarmRecKrdToEvent; all of
// them must use the same one.
bool StartThenEnd(const RecFileInfo& a, const RecFileInfo& b) {
    return a.start_time != b.start_time ? a.start_time < b.start_time : a.endtime < b.endtime;
}

// Two records with the same disk, file and offset are cuts of one container, so their times can be
// joined into one record.
bool SameContainer(const RecFileInfo& a, const RecFileInfo& b) {
    return a.diskno == b.diskno && a.fileno == b.fileno && a.offset == b.offset;
}

// One level of the merge: each key of the alarm side is merged one level down where the results hold it,
// and handed to absent where they do not.
template <typename Map, typename Absent, typename Present>
void MergeLevel(Map& results, const Map& alarm, Absent absent, Present present) {
    // The loop runs over the alarm side, so absent may insert into results without disturbing it.
    for (const auto& [key, value] : alarm) {
        const auto found = results.find(key);
        if (found == results.end()) {
            absent(key, value);
        } else {
            present(found->second, value);
        }
    }
}

std::string DateText(uint32_t seconds) {
    SYSTEMTIME time{};
    TimeToSystemTime(seconds, time);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay,
                  time.wHour, time.wMinute, time.wSecond);
    return text;
}

}  // namespace

// Widens the event by the seconds before and after, then cuts the segment to that window. An event
// from 100 to 110 with 10 before and 20 after gives 90 to 130; on a segment from 95 to 300 the
// clip is 95 to 130. The rest of the segment is copied, except that the type becomes the event's.
std::optional<RecFileInfo> EventClip(const KrdEventRecord& event, const RecFileInfo& segment, uint32_t before,
                                     uint32_t after) {
    // The window saturates at both ends of the clock instead of wrapping.
    const uint32_t windowStart = event.nStart > before ? event.nStart - before : 0;
    const uint32_t windowEnd = event.nEnd < UINT32_MAX - after ? event.nEnd + after : UINT32_MAX;
    const uint32_t segmentStart = segment.start_time;  // copies: the record's fields are unaligned
    const uint32_t segmentEnd = segment.endtime;
    // Both ends are inclusive: a window ending at the very second the segment starts still gives a
    // clip of equal start and end.
    if (windowStart > segmentEnd || windowEnd < segmentStart) return std::nullopt;
    RecFileInfo clip = segment;
    clip.type = event.nType;
    clip.start_time = std::max(windowStart, segmentStart);
    clip.endtime = std::min(windowEnd, segmentEnd);
    // A clip with a zero time is dropped, as is one whose end lies before its start, which a
    // reversed event or segment can cause.
    if (clip.start_time == 0 || clip.endtime == 0 || clip.endtime < clip.start_time) return std::nullopt;
    return clip;
}

// Asks the library for the count, then fetches the records into m_pRecfileinfo. Each pass uses
// that same array, so the records of one pass must be filed before the next one runs. Returns the
// number found, -1 when the array cannot be made, or the library's negative result.
int CSearchRecordFile::RunEventSearchPass(uint8_t typeMask, bool emptyMaps) {
    RecSearchParam param = SearchRequest(typeMask);
    std::vector<char*> roots = RootPointers();
    const int rootCount = static_cast<int>(roots.size());

    // One lock spans both library calls, so no other holder of this lock can use the library
    // between the count and the fetch.
    std::lock_guard library(zv::search::SearchLibraryLock());
    const int count = std::max(0, m_library.getFileCount(roots.data(), rootCount, &param));
    if (!ZeroedRecordArray(static_cast<size_t>(count) + 1)) return -1;
    // The old results go only once the array exists, so a failed allocation leaves them as they
    // were.
    if (emptyMaps) {
        ClearResults();
        m_mapAlarmRecord.clear();
        m_mapEventClip.clear();
    }
    const int found = m_library.searchFile(roots.data(), rootCount, &param, m_pRecfileinfo.get(), count + 1);
    if (found < 0) {
        LogWarnA(ZV_LOG_LOCATION("CSearchRecordFile::SearchEventRecordFile"),
                 "[SRF] SearchEventRecordFile: the record array is too small for the result (%d)\n", found);
    }
    return found;
}

// Needs the event list that one of the event file searches has filled. The first pass cuts clips
// around the events, the second collects alarm recordings, and the merge joins both. Without
// events, or without segments in the first pass, it returns false and leaves keys untouched.
bool CSearchRecordFile::SearchEventRecordFile(std::vector<std::string>& keys, bool folderMode, uint64_t,
                                              uint64_t) {
    if (m_vecKrdEvent.empty()) return false;
    if (folderMode) {
        if (lstDriveReMovabel.empty()) return false;
        m_ppRootBuf.assign(1, WStringToString(lstDriveReMovabel.front().strPath));
    } else {
        if (!GetDriveReMovabel()) return false;
        FillRootBuffers("CSearchRecordFile::SearchEventRecordFile");
    }

    // The events by recording file, so that each segment meets only the events of its own file.
    m_mapEventsByPath.clear();
    // The map holds pointers into m_vecKrdEvent, so that list must not grow or be sorted until the
    // map is emptied after the passes.
    for (const KrdEventRecord& event : m_vecKrdEvent)
        m_mapEventsByPath[event.strRecordingPath].push_back(&event);

    const int clipSegments = RunEventSearchPass(kEventPassTypes, true);
    if (clipSegments <= 0) return false;
    AddEventClipsToMap(clipSegments);
    DeviceRecordMap clips = TakeResults();
    // The clips are set aside because the alarm pass files its records through the same results
    // map.
    m_mapEventClip.swap(clips);

    const int alarmSegments = RunEventSearchPass(kAlarmPassTypes, false);
    // No alarm recordings, or a failed second pass, is no failure of the search: the alarm map was
    // emptied by the first pass, and the results then consist of the clips alone.
    if (alarmSegments > 0) {
        for (int i = 0; i < alarmSegments; ++i) {
            const RecFileInfo& r = m_pRecfileinfo[i];
            zv::log::Debug("search",
                           "searchFile:channel_no:%d,start_time:%u(%s),end_time:%u(%s),disk_no:%d,offset:%u,"
                           "fileNo:%d",
                           r.chnno, r.start_time, DateText(r.start_time).c_str(), r.endtime,
                           DateText(r.endtime).c_str(), r.diskno, r.offset, r.fileno);
        }
        AddAlarmRecordsToMap(alarmSegments);
        DeviceRecordMap alarms = TakeResults();
        m_mapAlarmRecord.swap(alarms);
    }
    m_mapEventsByPath.clear();
    keys.clear();
    MergeEventResults(keys);
    return true;
}

// Appends one clip for each event of the segment's file whose window meets the segment;
// overlapping events give overlapping clips. The return value is true in either case, so the
// caller has to look at clips, which it must empty beforehand.
bool CSearchRecordFile::GetEventKrdFileInAllKrd(const RecFileInfo& segment, std::vector<RecFileInfo>& clips) {
    char name[24];
    std::snprintf(name, sizeof name, "/yom%05u.krd", static_cast<unsigned>(segment.fileno));
    // File 12 gives the root path followed by /yom00012.krd. The events are found by exact
    // comparison of this path.
    const std::wstring path = GetRootPathByIndex(segment.ptn_no) + StringToWString(name);
    zv::log::Debug("search", "%s", WStringToString(path).c_str());
    const auto events = m_mapEventsByPath.find(path);
    if (events == m_mapEventsByPath.end()) return true;
    const uint32_t before = zv::search::EventBeforeSeconds();
    const uint32_t after = zv::search::EventAfterSeconds();
    for (const KrdEventRecord* event : events->second) {
        if (const std::optional<RecFileInfo> clip = EventClip(*event, segment, before, after)) {
            zv::log::Debug("search", "SameFile:%s", WStringToString(path).c_str());
            clips.push_back(*clip);
        } else {
            zv::log::Debug("search", "Not in TimeRange:%s %u-%u", WStringToString(path).c_str(),
                           event->nStart, event->nEnd);
        }
    }
    return true;
}

// Adds to the results map without emptying it, and relies on the pass before it having done so.
// Segments that no event touches are left out.
void CSearchRecordFile::AddEventClipsToMap(int count) {
    std::vector<RecFileInfo> clips;
    for (int i = 0; i < count; ++i) {
        const RecFileInfo& segment = m_pRecfileinfo[i];
        clips.clear();
        GetEventKrdFileInAllKrd(segment, clips);
        if (clips.empty()) continue;
        // Every clip goes to its segment's start day, also one that lies after midnight.
        SYSTEMTIME day{};
        TimeToSystemTime(segment.start_time, day);
        for (const RecFileInfo& clip : clips) AddRecordToMap(day, DeviceKeyOf(clip), clip, true);
    }
}

void CSearchRecordFile::AddAlarmRecordsToMap(int count) {
    // The second pass runs without emptying the maps, so the results are cleared here before the
    // alarm records are filed.
    ClearResults();
    for (int i = 0; i < count; ++i) {
        const RecFileInfo& record = m_pRecfileinfo[i];
        SYSTEMTIME day{};
        TimeToSystemTime(record.start_time, day);
        AddRecordToMap(day, DeviceKeyOf(record), record, true);
    }
}

// Builds the final results under the result lock, starting from a copy of the clips, so
// m_mapEventClip stays whole. The caller empties keys; each device is then listed once, those with
// clips first and those with alarms alone after them.
void CSearchRecordFile::MergeEventResults(std::vector<std::string>& keys) {
    std::lock_guard lock(m_csResult);
    m_lastFiledDay = {};
    m_mapDeviceRecord = m_mapEventClip;
    for (const auto& device : m_mapDeviceRecord) keys.push_back(device.first);
    for (const auto& [key, entry] : m_mapAlarmRecord) {
        if (m_mapDeviceRecord.count(key)) {
            AddAlarmYearKrdToEvent(key, entry);
        } else {
            m_mapDeviceRecord.emplace(key, entry);
            keys.push_back(key);
        }
    }
}

void CSearchRecordFile::AddAlarmYearKrdToEvent(const std::string& key, const DeviceRecordEntry& alarm) {
    // The caller has checked that the device exists; for an unknown key, operator[] would silently
    // create an empty one.
    auto& years = m_mapDeviceRecord[key].mapYear;
    MergeLevel(
        years, alarm.mapYear,
        [&](uint16_t year, const MonthRecordMap& months) { years.emplace(year, months); },
        [&](MonthRecordMap& mine, const MonthRecordMap& theirs) { AddAlarmMonthKrdToEvent(mine, theirs); });
}

void CSearchRecordFile::AddAlarmMonthKrdToEvent(MonthRecordMap& months, const MonthRecordMap& alarm) {
    MergeLevel(
        months, alarm,
        [&](uint16_t number, const MonthRecordEntry& month) {
            months.emplace(number, month);
            zv::log::Debug("search", "Add Month:%d", number);
        },
        [&](MonthRecordEntry& mine, const MonthRecordEntry& theirs) { AddAlarmDayKrdToEvent(mine, theirs); });
}

void CSearchRecordFile::AddAlarmDayKrdToEvent(MonthRecordEntry& month, const MonthRecordEntry& alarm) {
    MergeLevel(
        month.mapDay, alarm.mapDay,
        [&](uint16_t number, const DayRecordMap& channels) {
            month.mapDay.emplace(number, channels);
            // setDay has to follow mapDay: a day that is new in the map must be entered in the set
            // as well.
            month.setDay.insert(number);
            zv::log::Debug("search", "Add Day:%d", number);
        },
        [&](DayRecordMap& mine, const DayRecordMap& theirs) { AddAlarmChnKrdToEvent(mine, theirs); });
}

void CSearchRecordFile::AddAlarmChnKrdToEvent(DayRecordMap& channels, const DayRecordMap& alarm) {
    MergeLevel(
        channels, alarm,
        [&](uint8_t number, const ChannelRecordList& list) {
            channels.emplace(number, list);
            zv::log::Debug("search", "Add New Channel:%d", number);
        },
        [&](ChannelRecordList& mine, const ChannelRecordList& theirs) {
            AddAlarmRecKrdToEvent(mine, theirs);
        });
}

// Rebuilds one channel's list from its clips and the alarm recordings. Both are sorted, merged by
// time and then walked once, with one record kept open until the next one shows whether it can be
// extended, replaced or closed.
void CSearchRecordFile::AddAlarmRecKrdToEvent(ChannelRecordList& results, const ChannelRecordList& alarm) {
    std::vector<RecFileInfo> own(results.lstRecFile.begin(), results.lstRecFile.end());
    std::vector<RecFileInfo> alarms(alarm.lstRecFile.begin(), alarm.lstRecFile.end());
    std::stable_sort(own.begin(), own.end(), StartThenEnd);
    std::stable_sort(alarms.begin(), alarms.end(), StartThenEnd);

    // Each alarm flag gives one copy; both copies lead to the disk recording, and the walk below drops the
    // second where it repeats the first.
    std::vector<RecFileInfo> copies;
    for (const RecFileInfo& record : alarms) {
        for (const uint8_t flag : {kAlarmFlagBit, kSecondAlarmFlagBit}) {
            // A record with type 6 carries both flags and gives two equal copies; one with neither
            // flag gives none. The copies stay in sorted order, as std::merge requires.
            if (!(record.type & flag)) continue;
            copies.push_back(record);
            copies.back().source_kind = static_cast<uint8_t>(RecordSourceKind::kIndexAlarm);
        }
    }

    std::vector<RecFileInfo> merged;
    merged.reserve(own.size() + copies.size());
    // Where start and end are equal, std::merge takes the channel's own record first, ahead of the
    // alarm copy.
    std::merge(own.begin(), own.end(), copies.begin(), copies.end(), std::back_inserter(merged),
               StartThenEnd);

    results.lstRecFile.clear();
    bool haveCurrent = false;
    RecFileInfo current{};
    for (const RecFileInfo& record : merged) {
        if (!haveCurrent) {
            current = record;
            haveCurrent = true;
        } else if (record.type != current.type || current.endtime <= record.start_time) {
            results.lstRecFile.push_back(current);
            current = record;
        } else if (record.endtime <= current.endtime) {
            continue;
        } else if (SameContainer(current, record)) {
            current.endtime = record.endtime;
        } else if (current.start_time == record.start_time) {
            current = record;
        } else {
            results.lstRecFile.push_back(current);
            current = record;
        }
    }
    // The walk writes a record only when a later one closes it, so the last is still open here.
    if (haveCurrent) results.lstRecFile.push_back(current);
}
