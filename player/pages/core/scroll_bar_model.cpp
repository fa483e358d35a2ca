/*
 * Keeps a scroll position within its range and converts between that position and pixels.
 * SetScrollInfo, SetPos and DragPos all pass through Clamp, which relies on LargestPos. DragPos
 * takes its scale from Layout, so a drag and the drawn thumb agree.
 */
#include "player/pages/core/scroll_bar_model.h"

#include <algorithm>

namespace zv::timeline {

void ScrollBarModel::SetScrollInfo(const SCROLLINFO& si) {
    if (si.fMask & SIF_RANGE) {
        min_ = si.nMin;
        max_ = si.nMax;
    }
    if (si.fMask & SIF_PAGE) page_ = si.nPage;
    if (si.fMask & SIF_TRACKPOS) trackPos_ = si.nTrackPos;
    // A new range or page can leave the old position past the end: it is clamped as well.
    pos_ = Clamp((si.fMask & SIF_POS) ? si.nPos : pos_);
}

void ScrollBarModel::GetScrollInfo(SCROLLINFO& si) const {
    if (si.fMask & SIF_RANGE) {
        si.nMin = min_;
        si.nMax = max_;
    }
    if (si.fMask & SIF_PAGE) si.nPage = page_;
    if (si.fMask & SIF_POS) si.nPos = pos_;
    if (si.fMask & SIF_TRACKPOS) si.nTrackPos = trackPos_;
}

// Positions count from 0, not from min_. The floor of 0 keeps the bounds of std::clamp in order
// when the page exceeds the range.
int ScrollBarModel::LargestPos() const {
    return std::max(0, max_ - page_ - min_);
}

int ScrollBarModel::Clamp(int pos) const {
    return std::clamp(pos, 0, LargestPos());
}

ScrollBarLayout ScrollBarModel::Layout(int width, int height) const {
    ScrollBarLayout layout;
    layout.left = Box{0, 0, height, height};
    layout.right = Box{width - height, 0, width, height};
    layout.track = width - 2 * height;
    // The thumb stays empty and freeTrack 0, which DragPos takes as nothing to drag.
    if (layout.track <= 0) return layout;
    const int range = max_ - min_;
    // Width 220, height 10, range 100 and page 50 give a track of 200 and a thumb of 100; position
    // 25 then puts x at 60.
    const int thumbLength =
        range > 0 ? std::clamp(static_cast<int>(layout.track * (page_ / static_cast<double>(range))), 0,
                               layout.track)
                  : layout.track;
    layout.freeTrack = layout.track - thumbLength;
    const int largest = max_ - min_ - page_;
    const float f = largest > 0 ? static_cast<float>(pos_ / static_cast<double>(largest)) : 0.0f;
    const int x = static_cast<int>(static_cast<float>(height) + static_cast<float>(layout.freeTrack) * f);
    layout.thumb = Box{x, 0, x + thumbLength, height};
    return layout;
}

int ScrollBarModel::DragPos(int startPos, int dx, int width, int height) const {
    const ScrollBarLayout layout = Layout(width, height);
    if (layout.freeTrack <= 0) return Clamp(startPos);
    // With 100 free pixels and a largest position of 50, moving 20 pixels adds 10.
    const double moved = static_cast<double>(dx) / layout.freeTrack * (max_ - page_ - min_);
    return Clamp(startPos + static_cast<int>(moved));
}

}  // namespace zv::timeline
