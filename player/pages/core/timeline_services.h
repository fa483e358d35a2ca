#pragma once
// What the play grid asks of the driving-record page's calendar, timeline and cut search: a single file put
// on the timeline, the range the operator marked for a cut, and the search that turns a cut request into
// batch jobs. UI thread.

#include <cstdint>
#include <string>

#include "player/pages/core/cut_request.h"

class PlayTimelineServices {
public:
    virtual ~PlayTimelineServices() = default;

    // Shows one file's span on the timeline, under the channel it read (0 shows as channel 1).
    virtual void LoadSingleFileToTimeline(const std::wstring& path, uint32_t start, uint32_t end,
                                          int channel) = 0;
    virtual void ClearTimeline() = 0;
    // The calendar's selected date; all 0 when none is selected.
    virtual void GetCalendarSelectDate(int& year, int& month, int& day) = 0;
    // The timeline's selection on the selected date.
    virtual void GetTimelineSelectTime(uint32_t& start, uint32_t& end) = 0;
    // The timeline's rows.
    virtual int GetTimelineChannelCount() = 0;
    // Finds the recordings of the request's range per selected channel and hands them to the grid as batch
    // jobs; true when jobs were handed out (the page tells the operator when it found none).
    virtual bool SearchCutRecordInfo(const CutRequest& request) = 0;
};
