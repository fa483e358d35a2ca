#pragma once
// Calendar date and time of a recording time (seconds since 1970 of the recorder's wall clock, no zone).
#include <cstdint>

namespace zv::search {

struct CivilTime {
    int year, month, day, hour, minute, second;
};

CivilTime ToCivilTime(uint32_t seconds);

}  // namespace zv::search
