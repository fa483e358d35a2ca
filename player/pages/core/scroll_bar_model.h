#pragma once
// The values and geometry of the timeline's horizontal scroll bar: a range, a page and a position kept
// between 0 and the largest position; two square arrow buttons at the ends and a thumb in the track
// between them whose length is the page's share of the range.

#include "player/pages/core/timeline_geometry.h"

namespace zv::timeline {

// Which values a scroll-info call carries.
inline constexpr unsigned SIF_RANGE = 0x1;
inline constexpr unsigned SIF_PAGE = 0x2;
inline constexpr unsigned SIF_POS = 0x4;
inline constexpr unsigned SIF_TRACKPOS = 0x10;
inline constexpr unsigned SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO {
    unsigned fMask = 0;
    int nMin = 0;
    int nMax = 0;
    int nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

// Seconds an arrow moves the view per repeat.
inline constexpr int kArrowStep = 300;

struct ScrollBarLayout {
    Box left;  // the arrow squares
    Box right;
    Box thumb;  // empty when the track has no room
    int track = 0;
    int freeTrack = 0;  // the track less the thumb
};

class ScrollBarModel {
public:
    void SetScrollInfo(const SCROLLINFO& si);
    void GetScrollInfo(SCROLLINFO& si) const;
    int Pos() const { return pos_; }
    void SetPos(int pos) { pos_ = Clamp(pos); }
    // max - page - min, never below 0.
    int LargestPos() const;
    int Clamp(int pos) const;

    ScrollBarLayout Layout(int width, int height) const;
    // The position a thumb drag reaches after moving dx pixels from where it began at startPos; the
    // start when the thumb fills the track.
    int DragPos(int startPos, int dx, int width, int height) const;

private:
    int min_ = 0;
    int max_ = 100;
    int page_ = 50;
    int pos_ = 0;
    int trackPos_ = 0;
};

}  // namespace zv::timeline
