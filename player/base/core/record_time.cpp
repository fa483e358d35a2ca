/*
 * Converts between seconds and calendar fields through a day number: the day part goes through the
 * civil date functions, the rest is plain division. 64-bit intermediates hold times that a zone
 * shift moves below zero or past 32 bits.
 */
#include "player/base/core/record_time.h"

#include <ctime>
#include <limits>

#include "platform/calendar/civil_date.h"

namespace {

using zv::CivilFromDays;
using zv::DaysFromCivil;

constexpr int64_t kSecondsPerDay = 86400;

void FillFromSeconds(int64_t seconds, SYSTEMTIME& out) {
    // Rounds down for negative times: -1 gives day -1 and second 86399, where plain division would
    // give day 0 and second -1.
    const int64_t days = (seconds >= 0 ? seconds : seconds - kSecondsPerDay + 1) / kSecondsPerDay;
    const int64_t secondOfDay = seconds - days * kSecondsPerDay;
    int64_t year;
    unsigned month, day;
    CivilFromDays(days, year, month, day);
    out.wYear = static_cast<uint16_t>(year);
    out.wMonth = static_cast<uint16_t>(month);
    // The remainder runs from -6 to 6, so adding 11 (4 for Thursday plus 7) keeps the sum
    // positive.
    out.wDayOfWeek = static_cast<uint16_t>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    out.wDay = static_cast<uint16_t>(day);
    out.wHour = static_cast<uint16_t>(secondOfDay / 3600);
    out.wMinute = static_cast<uint16_t>(secondOfDay / 60 % 60);
    out.wSecond = static_cast<uint16_t>(secondOfDay % 60);
    out.wMilliseconds = 0;
}

}  // namespace

void TimeToSystemTime(uint32_t seconds, SYSTEMTIME& out, bool toLocal) {
    int64_t shifted = seconds;
    if (toLocal) {
        const time_t t = seconds;
        tm local{};
        if (localtime_r(&t, &local) != nullptr) shifted += local.tm_gmtoff;
    }
    FillFromSeconds(shifted, out);
}

void SystemTimeToTime(const SYSTEMTIME& time, uint64_t& out) {
    // 0 marks a failure but is also the valid result for 1970-01-01 00:00:00.
    out = 0;
    if (time.wMonth < 1 || time.wMonth > 12 || time.wDay < 1 ||
        time.wDay > DaysInMonth(time.wYear, time.wMonth) || time.wHour > 23 || time.wMinute > 59 ||
        time.wSecond > 59) {
        return;
    }
    const int64_t seconds = DaysFromCivil(time.wYear, time.wMonth, time.wDay) * kSecondsPerDay +
                            time.wHour * 3600 + time.wMinute * 60 + time.wSecond;
    if (seconds < 0 || seconds > std::numeric_limits<uint32_t>::max()) return;
    out = static_cast<uint64_t>(seconds);
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

int DayOfWeek(int year, int month, int day) {
    if (year <= 0 || month <= 0 || day <= 0 || month > 12 || day > 31) return 0;
    int m = month;
    int y = year;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // last.
    if (month <= 2) {
        m += 12;
        --y;
    }
    // 2024-03-01 gives 1 + 6 + 2 + 2024 + 506 - 20 + 5 + 1 = 2525, and 2525 % 7 = 5, a Friday.
    return (day + 2 * m + (3 * m + 3) / 5 + y + y / 4 - y / 100 + y / 400 + 1) % 7;
}
