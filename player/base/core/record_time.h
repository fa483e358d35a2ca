#pragma once
// Recording time: unsigned 32-bit seconds since 1970-01-01 of the recorder's wall clock, converted to and
// from calendar fields without any time-zone shift (the whole range, 1970-01-01 to 2106-02-07 06:28:15).

#include <cstdint>

struct SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;      // 1 to 12
    uint16_t wDayOfWeek;  // 0 Sunday
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

// toLocal shifts the time by this machine's time zone first; recording times never want it.
void TimeToSystemTime(uint32_t seconds, SYSTEMTIME& out, bool toLocal = false);
// out = the recording time of the calendar fields (milliseconds ignored); 0 when the fields are not a valid
// date and time or lie outside the unsigned 32-bit range.
void SystemTimeToTime(const SYSTEMTIME& time, uint64_t& out);
// Days of the month (1 to 12) in the Gregorian calendar; 0 for another month.
int DaysInMonth(int year, int month);
// Day of the week of a date, 0 = Sunday; 0 for a year, month or day that is not positive, a month past 12
// or a day past 31.
int DayOfWeek(int year, int month, int day);
