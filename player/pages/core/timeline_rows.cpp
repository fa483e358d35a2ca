#include "player/pages/core/timeline_rows.h"

#include <algorithm>

namespace zv::timeline {

void TimelineRow::Add(const TimelineSegment& segment) {
    if (!segments_.empty() && segment.t0 < segments_.back().t0) sorted_ = false;
    segments_.push_back(segment);
    if (sorted_)
        largestEnd_.push_back(largestEnd_.empty() ? segment.t1 : std::max(largestEnd_.back(), segment.t1));
}

const std::vector<TimelineSegment>& TimelineRow::Segments() const {
    Sort();
    return segments_;
}

void TimelineRow::Sort() const {
    if (sorted_) return;
    std::stable_sort(segments_.begin(), segments_.end(),
                     [](const TimelineSegment& a, const TimelineSegment& b) { return a.t0 < b.t0; });
    largestEnd_.resize(segments_.size());
    int largest = 0;
    for (size_t i = 0; i < segments_.size(); ++i) {
        largest = i == 0 ? segments_[i].t1 : std::max(largest, segments_[i].t1);
        largestEnd_[i] = largest;
    }
    sorted_ = true;
}

void TimelineRow::ForEachRun(const TimelineGeometry& g, int from, int to,
                             const std::function<void(int, int)>& fill) const {
    if (segments_.empty() || from >= to || !g.HasView()) return;
    Sort();
    // Two pixels of slack each side: times truncate, and a one-pixel bar reaches a column past its end.
    const int firstTime = g.XToTime(from - kMargin - 2) - 1;
    const int lastTime = g.XToTime(to - kMargin + 2) + 1;
    auto it = std::lower_bound(largestEnd_.begin(), largestEnd_.end(), firstTime);
    int runLeft = 0, runRight = 0;
    bool inRun = false;
    for (size_t i = static_cast<size_t>(it - largestEnd_.begin()); i < segments_.size(); ++i) {
        const TimelineSegment& s = segments_[i];
        if (s.t0 > lastTime) break;
        int left = 0, right = 0;
        SegmentPixels(g, s, left, right);
        if (right <= left || right <= from) continue;
        if (inRun && left <= runRight) {
            runRight = std::max(runRight, right);
            continue;
        }
        if (inRun) fill(runLeft, runRight);
        runLeft = left;
        runRight = right;
        inRun = true;
    }
    if (inRun) fill(runLeft, runRight);
}

void SegmentPixels(const TimelineGeometry& g, const TimelineSegment& segment, int& left, int& right) {
    const int a = g.TimeToX(segment.t0) - kMargin;
    int b = g.TimeToX(segment.t1) - kMargin;
    if (b == a && a != 0) b = a + 1;
    left = a + kMargin;
    right = std::max(a, b) + kMargin;
}

int RowsForHighestChannel(int highestChannel) {
    if (highestChannel > 8) return highestChannel;
    if (highestChannel > 4) return 8;
    return 4;
}

void DaySegmentTimes(uint32_t start, uint32_t end, int& t0, int& t1) {
    t0 = static_cast<int>(start % kDaySeconds);
    t1 = start / kDaySeconds == end / kDaySeconds ? static_cast<int>(end % kDaySeconds) : kDaySeconds;
}

}  // namespace zv::timeline
