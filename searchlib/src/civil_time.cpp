/*
 * Splits seconds since 1970 into whole days for the date and a remainder for the clock: 90061 is
 * day 1 and 3661 seconds, so 1970-01-02 01:01:01.
 */
#include "searchlib/src/civil_time.h"

#include "platform/calendar/civil_date.h"

namespace zv::search {

CivilTime ToCivilTime(uint32_t seconds) {
    int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(seconds / 86400, year, month, day);
    const int rest = static_cast<int>(seconds % 86400);
    CivilTime out{};
    out.year = static_cast<int>(year);
    out.month = static_cast<int>(month);
    out.day = static_cast<int>(day);
    out.hour = rest / 3600;
    out.minute = rest / 60 % 60;
    out.second = rest % 60;
    return out;
}

}  // namespace zv::search
