#pragma once
// The pages of the progress slider: with a page length set, the slider spans one page of the played range
// at a time and moves on to the next page as play passes its end. Any thread.

#include <cstdint>
#include <mutex>
#include <vector>

struct ProgressTimeRange {
    uint32_t start;   // seconds from the range start
    uint32_t end;     // seconds from the range start
    uint32_t length;  // seconds
};

class ProgressPages {
public:
    // No pages, page 0, and the page length (0: no paging).
    void Reset(uint32_t lengthSeconds);
    // Pages of the range from page 0 on; nothing without paging, none when end is not after start.
    void SetRange(uint32_t start, uint32_t end);
    bool Paging() const;
    // Milliseconds from the range start of a slider position 0-100 on the current page; 0 (logged) without
    // a current page.
    double DragTimeMs(int position) const;
    // The slider position of a played time, moving on to the next page once the time passes the current
    // page's end; 0 (logged) without a current or next page. Within 0-100.
    int RelativeSliderPosition(uint32_t totalMs, uint32_t playedMs);

    std::vector<ProgressTimeRange> Pages() const;
    uint32_t Index() const;

private:
    mutable std::mutex lock_;
    uint32_t length_ = 0;
    uint32_t index_ = 0;
    std::vector<ProgressTimeRange> pages_;
};
