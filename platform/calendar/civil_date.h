#pragma once
// Proleptic Gregorian calendar arithmetic on day numbers, without time zones: recording times are the
// recorder's wall clock, counted from 1970-01-01.

#include <cstdint>

namespace zv {

// Days since 1970-01-01 of a date, for any year.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);
// The date of a day number (days since 1970-01-01, negative before it).
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day);

}  // namespace zv
