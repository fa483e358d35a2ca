/*
 * Splits a played range into slider pages of fixed length and converts between slider positions
 * and times on the current page. Reset sets the page length and must come before SetRange, which
 * builds the pages; RelativeSliderPosition then moves index_ on as play advances, and DragTimeMs
 * reads the page it has reached. One mutex guards all of this state.
 */
#include "player/play/core/progress_pages.h"

#include <algorithm>
#include <cmath>

#include "player/base/core/log.h"

void ProgressPages::Reset(uint32_t lengthSeconds) {
    std::lock_guard lock(lock_);
    length_ = lengthSeconds;
    index_ = 0;
    pages_.clear();
}

void ProgressPages::SetRange(uint32_t start, uint32_t end) {
    std::lock_guard lock(lock_);
    if (length_ == 0) return;
    pages_.clear();
    index_ = 0;
    if (end <= start) return;
    const uint32_t range = end - start;
    uint32_t count = range / length_;
    // Rounds up for a shorter last page: a range of 9000 s with pages of 3600 s gives 2, then 3,
    // with pages 0-3600, 3600-7200 and 7200-9000 (length 1800).
    if (uint64_t{count} * length_ < range) ++count;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t pageStart = i * length_;
        const bool last = i + 1 == count;
        const ProgressTimeRange page{pageStart, last ? range : pageStart + length_,
                                     last ? range - pageStart : length_};
        pages_.push_back(page);
        LogInfoA(ZV_LOG_LOCATION("CPlayWndDlg::SetiProgressTimeRange"), "page:%u,start:%u,end:%u,length:%u",
                 i, page.start, page.end, page.length);
    }
}

bool ProgressPages::Paging() const {
    std::lock_guard lock(lock_);
    return length_ != 0;
}

double ProgressPages::DragTimeMs(int position) const {
    std::lock_guard lock(lock_);
    if (index_ >= pages_.size()) {
        LogWarnA(ZV_LOG_LOCATION("CPlayWndDlg::CalculateiProgressDragTime"),
                 "m_iProgressOffsetIndex:%u,size:%zu\n", index_, pages_.size());
        return 0;
    }
    const ProgressTimeRange& page = pages_[index_];
    // Position 50 on the page 3600-7200 gives (1800 + 3600) * 1000 = 5400000 ms.
    return (position * page.length * 0.01 + page.start) * 1000;
}

int ProgressPages::RelativeSliderPosition(uint32_t totalMs, uint32_t playedMs) {
    std::lock_guard lock(lock_);
    if (index_ >= pages_.size()) {
        LogWarnA(ZV_LOG_LOCATION("CPlayWndDlg::CalculateRelativeSliderPostion"),
                 "m_iProgressOffsetIndex:%u,size:%zu,total:%u\n", index_, pages_.size(), totalMs);
        return 0;
    }
    // A time equal to the end stays on the page, at 100. The product is 64-bit because an end
    // above 4294967 s overflows 32 bits in milliseconds. A call moves on by one page at most, and
    // going back to page 0 takes SetRange or Reset.
    if (playedMs > uint64_t{pages_[index_].end} * 1000) {
        if (index_ + 1 >= pages_.size()) {
            LogWarnA(ZV_LOG_LOCATION("CPlayWndDlg::CalculateRelativeSliderPostion"),
                     "last page passed, m_iProgressOffsetIndex:%u,size:%zu\n", index_, pages_.size());
            return 0;
        }
        ++index_;
        LogInfoA(ZV_LOG_LOCATION("CPlayWndDlg::CalculateRelativeSliderPostion"), "m_iProgressOffsetIndex:%u",
                 index_);
    }
    const ProgressTimeRange& page = pages_[index_];
    // Computed in double, so a time before the page start turns negative and is clamped to 0
    // instead of wrapping; 5400000 ms on the page 3600-7200 gives 50.
    const double position = (playedMs - page.start * 1000.0) / (page.length * 1000.0) * 100;
    return static_cast<int>(std::clamp(std::lround(position), 0L, 100L));
}

std::vector<ProgressTimeRange> ProgressPages::Pages() const {
    std::lock_guard lock(lock_);
    return pages_;
}

uint32_t ProgressPages::Index() const {
    std::lock_guard lock(lock_);
    return index_;
}
