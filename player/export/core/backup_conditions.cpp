/*
 * Matches recordings against the user's search conditions and does the calendar arithmetic around
 * them. Calendar times go through SecondsOf, so comparing and clipping is plain arithmetic on
 * 32-bit seconds, and results go back to SYSTEMTIME where a caller needs one. Texts match as
 * substrings without regard to ASCII case, and an empty text in a condition matches everything.
 * The functions share no state; matches are appended to the caller's vectors, which are not
 * cleared first.
 */
#include "player/export/core/backup_conditions.h"

#include <cstdio>
#include <cstring>

#include "player/base/core/code_page_string.h"
#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"

namespace zv::backup {
namespace {

// Only the letters a-z change; everything else stays as it is.
std::wstring UpperAscii(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return text;
}

// "ab1" is found in "XAB12". Characters outside a-z must match exactly, as UpperAscii leaves them
// alone.
bool ContainsNoCase(const std::wstring& text, const std::wstring& pattern) {
    return pattern.empty() || UpperAscii(text).find(UpperAscii(pattern)) != std::wstring::npos;
}

std::wstring CarNumberOf(const RecFileInfo& record) {
    // strnlen stops at the field's size, so a car number that fills the whole field without a
    // terminator is not read past its end.
    return CodePage936ToWide(
        std::string_view(record.car_num, ::strnlen(record.car_num, sizeof record.car_num)));
}

std::string TimeText(uint32_t seconds) {
    SYSTEMTIME t{};
    TimeToSystemTime(seconds, t);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
    return text;
}

// The day held to the days of the month.
SYSTEMTIME WithYear(SYSTEMTIME time, int year) {
    time.wYear = static_cast<uint16_t>(year);
    // Looked up for the new year, so 29 February 2024 moved to 2023 becomes the 28th. The weekday
    // has to be worked out after this, from the final day.
    const int days = DaysInMonth(year, time.wMonth);
    if (days > 0 && time.wDay > days) time.wDay = static_cast<uint16_t>(days);
    time.wDayOfWeek = static_cast<uint16_t>(DayOfWeek(year, time.wMonth, time.wDay));
    return time;
}

}  // namespace

uint32_t SecondsOf(const SYSTEMTIME& time) {
    // Starts at zero, which is what comes back if the conversion writes nothing.
    uint64_t seconds = 0;
    SystemTimeToTime(time, seconds);
    return static_cast<uint32_t>(seconds);
}

bool FilterConditionsByText(const std::wstring& text, bool byCar,
                            const std::vector<BackupSearchCondition>& conditions,
                            std::vector<BackupSearchCondition>& out) {
    // True with nothing appended means there was nothing to filter by; false means that no
    // condition matched.
    if (conditions.empty()) return true;
    bool any = false;
    for (const BackupSearchCondition& condition : conditions) {
        if (!ContainsNoCase(text, byCar ? condition.strCarNum : condition.strHdSN)) continue;
        out.push_back(condition);
        any = true;
    }
    return any;
}

// Appends one match for each condition the record meets, so a record can appear several times,
// each copy cut to its condition's time. Returns 0 when something matched and -1 otherwise, which
// includes an empty condition list.
int GetFileSearchStartAndEndTime(const RecFileInfo& record,
                                 const std::vector<BackupSearchCondition>& conditions,
                                 std::vector<ConditionMatch>& out) {
    const char* method = "CBackupMediaFile::GetFileSearchStartAndEndTime";
    const std::wstring car = CarNumberOf(record);
    bool any = false;
    for (size_t m = 0; m < conditions.size(); ++m) {
        const BackupSearchCondition& condition = conditions[m];
        const uint32_t start = SecondsOf(condition.stStart);
        const uint32_t end = SecondsOf(condition.stEnd);
        LogInfoA(ZV_LOG_LOCATION(method), "m=%zu,bakStartTime:%u(%s),bakEndTime:%u(%s)", m, start,
                 TimeText(start).c_str(), end, TimeText(end).c_str());
        if (!ContainsNoCase(car, condition.strCarNum)) {
            LogInfoA(ZV_LOG_LOCATION(method), "CarNum:%s Not Satify bakCarNum:%s",
                     WStringToString(car).c_str(), WStringToString(condition.strCarNum).c_str());
            continue;
        }
        const bool startIn = record.start_time >= start && record.start_time <= end;
        const bool endIn = record.endtime >= start && record.endtime <= end;
        // Needed for a record that covers the whole condition: with a condition of 100 to 200 and
        // a record of 50 to 300, neither end lies inside. The bounds are inclusive, so a record
        // that starts at 200 matches too.
        const bool spans = record.start_time <= start && record.endtime >= end;
        if (!startIn && !endIn && !spans) {
            LogInfoA(ZV_LOG_LOCATION(method), "Not In Search");
            continue;
        }
        // The range check must come first, as channel 0 would shift by a negative count. Channel 3
        // tests bit 2, mask value 4.
        if (record.chnno < 1 || record.chnno > 16 || !(condition.wChannelMask & (1u << (record.chnno - 1))))
            continue;
        ConditionMatch match;
        match.nConditionIndex = static_cast<int>(m);
        match.record = record;
        // Cuts the copy, not the caller's record: 50 to 300 against 100 to 200 is stored as 100 to
        // 200.
        if (match.record.start_time < start) match.record.start_time = start;
        if (match.record.endtime > end) match.record.endtime = end;
        LogInfoA(ZV_LOG_LOCATION(method), "fileInfo channel_no:%d,start_time:%u,end_time:%u", record.chnno,
                 match.record.start_time, match.record.endtime);
        out.push_back(match);
        any = true;
    }
    return any ? 0 : -1;
}

void GetSearchConditionsRange(const std::vector<BackupSearchCondition>& conditions,
                              const SYSTEMTIME& rangeMax, SYSTEMTIME& start, SYSTEMTIME& end,
                              uint16_t& mask) {
    uint32_t earliest = 0;
    uint32_t latest = 0;
    // Separate flags rather than a test for zero, so that a time of 0 seconds still counts as a
    // real bound.
    bool haveStart = false;
    bool haveEnd = false;
    mask = 0;
    for (const BackupSearchCondition& condition : conditions) {
        mask = static_cast<uint16_t>(mask | condition.wChannelMask);
        // A year of 0 marks a bound that is not set; it is left out of the comparison.
        if (condition.stStart.wYear != 0) {
            const uint32_t s = SecondsOf(condition.stStart);
            if (!haveStart || s < earliest) earliest = s;
            haveStart = true;
        }
        if (condition.stEnd.wYear != 0) {
            const uint32_t e = SecondsOf(condition.stEnd);
            if (!haveEnd || e > latest) latest = e;
            haveEnd = true;
        }
    }
    if (haveStart) {
        TimeToSystemTime(earliest, start);
    } else {
        // No condition has a start: the range opens at 1 January 2000, midnight, and a missing end
        // takes the caller's maximum below.
        start = SYSTEMTIME{};
        start.wYear = 2000;
        start.wMonth = 1;
        start.wDay = 1;
        start.wDayOfWeek = static_cast<uint16_t>(DayOfWeek(2000, 1, 1));
    }
    if (haveEnd) {
        TimeToSystemTime(latest, end);
    } else {
        end = rangeMax;
    }
}

// Needs both bounds set; equal times are accepted as a range of one second.
bool EndsBeforeItStarts(const BackupSearchCondition& condition) {
    return condition.stStart.wYear != 0 && condition.stEnd.wYear != 0 &&
           SecondsOf(condition.stEnd) < SecondsOf(condition.stStart);
}

SYSTEMTIME OffsetSystemTime(const SYSTEMTIME& in, int seconds) {
    // Added in 64 bits and then held to the 32-bit range: 30 seconds moved by -60 gives 0 instead
    // of wrapping round to a far future time.
    const int64_t moved = static_cast<int64_t>(SecondsOf(in)) + seconds;
    SYSTEMTIME out{};
    TimeToSystemTime(moved < 0 ? 0u : moved > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(moved), out);
    return out;
}

std::wstring FormatRecordTime(uint32_t seconds) {
    return StringToWString(TimeText(seconds));
}

// From 29 February 2024, 15:30, this gives 28 February 2023, 00:00:00; YearsLater keeps the time
// of day.
SYSTEMTIME YearBeforeAtMidnight(const SYSTEMTIME& now) {
    SYSTEMTIME start = WithYear(now, now.wYear - 1);
    start.wHour = 0;
    start.wMinute = 0;
    start.wSecond = 0;
    return start;
}

SYSTEMTIME YearsLater(const SYSTEMTIME& now, int years) {
    return WithYear(now, now.wYear + years);
}

}  // namespace zv::backup
