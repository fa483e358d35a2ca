#pragma once
// What the driving-record page asks of the record-log page: list the device-log records of a day.

#include "player/search/core/record_map.h"

class RecordLogView {
public:
    virtual ~RecordLogView() = default;

    // The rows of the day's device-log records, newest first; the old rows go.
    virtual void ShowDeviceLog(DayRecordMap day) = 0;
    // The column captions and the export button's text in the current language.
    virtual void SetLogTexts() = 0;
};
