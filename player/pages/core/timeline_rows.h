#pragma once
// The bars of the timeline, one row per channel. A row keeps its bars sorted by start with the running
// largest end beside them, so that a paint finds the first bar that reaches into the view by binary search
// and walks only the bars it shows.

#include <cstdint>
#include <functional>
#include <vector>

#include "player/pages/core/timeline_geometry.h"

namespace zv::timeline {

struct TimelineSegment {
    int t0 = 0;  // start and end time
    int t1 = 0;
    int value = 0;  // a colour argument kept with the bar; every bar is drawn in the timeline's one colour
};

class TimelineRow {
public:
    // Bars come mostly in time order; one out of order is sorted in before the next look.
    void Add(const TimelineSegment& segment);
    // Room for n more bars, so that a day added bar by bar grows the row once.
    void Reserve(size_t n);
    // No bars; the room stays for the next day.
    void Clear();
    size_t Size() const { return segments_.size(); }
    const std::vector<TimelineSegment>& Segments() const;

    // Calls fill(left, right) with the canvas x ranges, right exclusive, that the row's bars cover between
    // canvas x from and to (exclusive), each pixel column once: neighbouring and overlapping bars come
    // as one run. A bar shorter than a pixel covers one pixel unless it starts at offset 0.
    void ForEachRun(const TimelineGeometry& g, int from, int to,
                    const std::function<void(int, int)>& fill) const;

private:
    void Sort() const;

    mutable std::vector<TimelineSegment> segments_;
    mutable std::vector<int> largestEnd_;  // largest t1 of segments_[0..i]
    mutable bool sorted_ = true;
};

// The canvas x range a bar covers at the geometry, right exclusive; empty (left == right) when it is not
// drawn.
void SegmentPixels(const TimelineGeometry& g, const TimelineSegment& segment, int& left, int& right);

// The rows shown for a day whose highest channel is k: 4 up to channel 4, 8 up to channel 8, else k.
int RowsForHighestChannel(int highestChannel);

// The bar of a recording on the day it starts: seconds of the day of its start and end; an end on another
// date stops the bar at 86400.
void DaySegmentTimes(uint32_t start, uint32_t end, int& t0, int& t1);

}  // namespace zv::timeline
