#pragma once
// The backup page's search conditions: one typed on the page or one per batch template line, each a disk
// serial, a car number, a channel mask and a time window; the union that one index search asks for; which
// conditions a disk or a car passes; and a record's windows, clipped, for every condition it meets.
#include <cstdint>
#include <string>
#include <vector>

#include "player/base/core/record_time.h"
#include "searchlib/include/zvsearch.h"

namespace zv::backup {

struct BackupSearchCondition {
    std::wstring strHdSN;    // disk serial filter; empty: any disk
    std::wstring strCarNum;  // car-number filter; empty: any car
    uint16_t wChannelMask = 0;
    SYSTEMTIME stStart{};
    SYSTEMTIME stEnd{};
    int nTimeType = 0;  // 0 time range, 1 time point
    uint16_t wBeforeSec = 0;
    uint16_t wAfterSec = 0;
};

// One condition a record met: its position in the list matched against and the record clipped to it.
struct ConditionMatch {
    int nConditionIndex = 0;
    RecFileInfo record{};
};

// The conditions that the text passes: each whose car number (byCar) or disk serial, upper-cased, the
// upper-cased text contains; an empty pattern passes. True when any passed; true with none for no conditions.
bool FilterConditionsByText(const std::wstring& text, bool byCar,
                            const std::vector<BackupSearchCondition>& conditions,
                            std::vector<BackupSearchCondition>& out);

// For each condition the record meets (car number, window with inclusive bounds, channel), a match with
// the record clipped to the window. 0 when any matched, else -1.
int GetFileSearchStartAndEndTime(const RecFileInfo& record,
                                 const std::vector<BackupSearchCondition>& conditions,
                                 std::vector<ConditionMatch>& out);

// The union of the conditions: the earliest start (2000-01-01 when none has a year), the latest end
// (rangeMax when none has a year) and every channel.
void GetSearchConditionsRange(const std::vector<BackupSearchCondition>& conditions,
                              const SYSTEMTIME& rangeMax, SYSTEMTIME& start, SYSTEMTIME& end, uint16_t& mask);

// The condition's window ends before it starts (it can match nothing); a window without a start or an end
// does not.
bool EndsBeforeItStarts(const BackupSearchCondition& condition);

// in moved by seconds (recording time, no time zone).
SYSTEMTIME OffsetSystemTime(const SYSTEMTIME& in, int seconds);
// "%04d-%02d-%02d %02d:%02d:%02d" of a recording time.
std::wstring FormatRecordTime(uint32_t seconds);
// The same date a year earlier at 00:00:00 (29 February becomes 28 February), and now with its year raised
// by years (29 February becomes 28 February when that year has no 29th).
SYSTEMTIME YearBeforeAtMidnight(const SYSTEMTIME& now);
SYSTEMTIME YearsLater(const SYSTEMTIME& now, int years);

// b when a is 0 or b < a, else a.
inline uint32_t MinNonZero(uint32_t a, uint32_t b) {
    return (a == 0 || b < a) ? b : a;
}
inline uint32_t MaxOf(uint32_t a, uint32_t b) {
    return a > b ? a : b;
}

// Recording seconds of calendar fields (0 when they are no valid time).
uint32_t SecondsOf(const SYSTEMTIME& time);

}  // namespace zv::backup
