#pragma once
// Search results for the driving-record page's tests: records at times of a date, filed by channel.

#include <cstdint>
#include "player/base/core/record_time.h"
#include "player/search/core/record_map.h"
#include "player/search/core/tests/search_test_support.h"

namespace pagetest {

using zv::search::test::Seconds;

// An index record of the channel's file fileNo on root 0.
inline RecFileInfo Record(int channel, uint32_t start, uint32_t end, uint16_t fileNo = 1, uint8_t type = 1) {
    RecFileInfo record = zv::search::test::Record("CAR", static_cast<uint8_t>(channel), start, end, fileNo);
    record.type = type;
    return record;
}

inline void File(DeviceRecordEntry& device, const RecFileInfo& record, bool alarm = false) {
    SYSTEMTIME day{};
    TimeToSystemTime(record.start_time, day);
    MonthRecordEntry& month = device.mapYear[day.wYear][day.wMonth];
    month.setDay.insert(day.wDay);
    ChannelRecordList& list = month.mapDay[day.wDay][record.chnno];
    list.bEventList = alarm;
    list.lstRecFile.push_back(record);
}

}  // namespace pagetest
