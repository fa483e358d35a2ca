/*
 * Orders recordings for sorting; two with equal times compare false both ways, as strict ordering
 * requires.
 */
#include "player/pages/core/play_job_info.h"

bool RecordTimeLess(const RecFileInfo& a, const RecFileInfo& b) {
    const uint32_t aStart = a.start_time, bStart = b.start_time;
    if (aStart != bStart) return aStart < bStart;
    const uint32_t aEnd = a.endtime, bEnd = b.endtime;
    return aEnd < bEnd;
}
