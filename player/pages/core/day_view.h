#pragma once
// The day the driving-record page shows on its timeline, and the time play that a double click on it starts:
// the day filtered by event type, the play-window layout for its channels, and the jobs of every channel
// from the picked second on.

#include <cstdint>

#include "player/pages/core/play_job_info.h"
#include "player/pages/core/record_path.h"
#include "player/search/core/record_map.h"

namespace zv::pages {

// The device's channels of a day; empty when it has none.
DayRecordMap DayOf(const DeviceRecordEntry& device, int year, int month, int day);
// Bit n of the mask selects records of type n; a type of 17 or more counts as 1. Mask 0 selects all.
bool TypeSelected(uint8_t type, uint32_t mask);
// The day with only the selected records; a channel left without records is left out.
DayRecordMap FilterDayByType(const DayRecordMap& day, uint32_t mask);
// The day's highest channel number, 0 for an empty day.
int HighestChannel(const DayRecordMap& day);
// The grid layout for the highest channel (or a window count): 3 (sixteen windows) from 10, 1 (four) below 5,
// else 2 (nine).
int PlayWndLayoutFor(int highestChannel);
// The window count a layout is remembered by: 4, 8 or 16.
int WindowCountOfLayout(int layout);

struct TimePlayJobs {
    ChannelPlayJobMap jobs;  // empty: nothing to play from the picked second on
    uint32_t startTime = 0;  // the play clock: where play starts, where it ends, the current second
    uint32_t endTime = 0;
    uint32_t currTime = 0;
    int highestChannel = 0;  // of the day, whether it has jobs or not
};

// Every recording of each channel that covers the picked second or starts after it, in time order, one job
// per start time (a later recording of the same start replaces the earlier); alarm lists give alarm jobs.
// The date is the day's, for the folders of uploads.
TimePlayJobs BuildTimePlayJobs(const DayRecordMap& day, uint32_t pickedTime, const RecordPathContext& paths,
                               int year, int month, int dayOfMonth);

}  // namespace zv::pages
