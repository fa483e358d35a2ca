#pragma once
// What the driving-record page asks of its timeline: show a day's recordings one row per channel, clear it,
// and read the picked second and the marked range. UI thread.

#include "player/search/core/record_map.h"

// Called on the UI thread when the operator double-clicks the timeline; the data the owner gave at creation.
using TimelineDblClkCallback = void (*)(void* ownerData);

class TimelineView {
public:
    virtual ~TimelineView() = default;

    // One row per channel up to the day's highest channel (at least 4, 8 up to 8); the cursor on the earliest
    // start of the day.
    virtual void ShowTimelineWndByFile(const DayRecordMap& day) = 0;
    virtual void ClearSegments() = 0;
    // The rows chosen by the last day shown; 0 before.
    virtual int GetRowCount() = 0;
    // The cursor's second of the day.
    virtual bool GetCursorTime(int* second) = 0;
    // The selection markers follow the play cursor (on) or the selection mode ends.
    virtual void SetSelectMode(bool on) = 0;
    // The marked range as two ordered seconds since 1970 of that date.
    virtual void GetSelectTime(int year, int month, int day, int* from, int* to) = 0;
};
