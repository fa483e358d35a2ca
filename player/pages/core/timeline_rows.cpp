#include "player/pages/core/timeline_rows.h"

#include <algorithm>

namespace zv::timeline {

void TimelineRow::Add(const TimelineSegment& segment) {
    if (!segments_.empty() && segment.t0 < segments_.back().t0) sorted_ = false;
    segments_.push_back(segment);
    if (sorted_)
        largestEnd_.push_back(largestEnd_.empty() ? segment.t1 : std::max(largestEnd_.back(), segment.t1));
}

void TimelineRow::Reserve(size_t n) {
    // Growing at least twofold keeps many small batches linear.
    auto grow = [n](auto& v) {
        if (v.capacity() < v.size() + n) v.reserve(std::max(v.size() + n, 2 * v.capacity()));
    };
    grow(segments_);
    if (sorted_) grow(largestEnd_);
}

void TimelineRow::Clear() {
    segments_.clear();
    largestEnd_.clear();
    sorted_ = true;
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
    // A run grows in time as long as the next bar starts before the run's latest end: such a bar starts at
    // or left of the run's right column, so its pixels are needed only for the run's end. Recordings that
    // follow one another cost no arithmetic. The bars merged that way since the run's right was last
    // worked out are pending: their right is the column of the latest end, one more when the last of them
    // is a one-pixel bar in that very column.
    int runLeft = 0, runRight = 0;
    int runLatestEnd = 0;
    bool inRun = false;
    bool pending = false;
    int pendingLatestEnd = 0, pendingLastStart = 0;
    auto settle = [&] {
        if (!pending) return;
        const int right = g.TimeToX(pendingLatestEnd);
        const bool onePixel = right != kMargin && g.TimeToX(pendingLastStart) == right;
        runRight = std::max(runRight, onePixel ? right + 1 : right);
        pending = false;
    };
    for (size_t i = static_cast<size_t>(it - largestEnd_.begin()); i < segments_.size(); ++i) {
        const TimelineSegment& s = segments_[i];
        if (s.t0 > lastTime) break;
        if (inRun && s.t0 <= runLatestEnd) {
            pendingLatestEnd = pending ? std::max(pendingLatestEnd, s.t1) : s.t1;
            pendingLastStart = s.t0;
            pending = true;
            runLatestEnd = std::max(runLatestEnd, s.t1);
            continue;
        }
        int left = 0, right = 0;
        SegmentPixels(g, s, left, right);
        if (right <= left || right <= from) continue;
        settle();
        if (inRun && left <= runRight) {
            runRight = std::max(runRight, right);
            runLatestEnd = std::max(runLatestEnd, s.t1);
            continue;
        }
        if (inRun) fill(runLeft, runRight);
        runLeft = left;
        runRight = right;
        runLatestEnd = s.t1;
        inRun = true;
    }
    settle();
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
