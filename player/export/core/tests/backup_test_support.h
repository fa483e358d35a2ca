/*
 * Builds the times and search conditions that the backup tests pass in.
 */
#pragma once
// Times and search conditions for the backup's tests.
#include <string>

#include "player/export/core/backup_conditions.h"
#include "player/search/core/tests/search_test_support.h"

namespace zv::backup::test {

// Goes through the recorder's seconds, so the result agrees with values the tests make with
// Seconds.
inline SYSTEMTIME Time(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    SYSTEMTIME t{};
    TimeToSystemTime(search::test::Seconds(year, month, day, hour, minute, second), t);
    return t;
}

// The time type and the seconds before and after keep the defaults of BackupSearchCondition.
inline BackupSearchCondition Condition(std::wstring serial, std::wstring car, uint16_t mask, SYSTEMTIME start,
                                       SYSTEMTIME end) {
    BackupSearchCondition condition;
    condition.strHdSN = std::move(serial);
    condition.strCarNum = std::move(car);
    condition.wChannelMask = mask;
    condition.stStart = start;
    condition.stEnd = end;
    return condition;
}

}  // namespace zv::backup::test
