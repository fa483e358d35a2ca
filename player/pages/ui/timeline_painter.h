#pragma once
// Drawing of the timeline in canvas coordinates: the canvas is as wide as the whole zoomed range plus the
// row-number margin, and a paint draws only the part of it between two canvas x values, so that showing
// a slice of a zoomed day costs what the slice holds.

#include <array>
#include <string>
#include <vector>

#include "platform/win/draw_surface.h"
#include "player/pages/core/timeline_geometry.h"
#include "player/pages/core/timeline_rows.h"

namespace zv::timeline {

struct TimelineHandle {
    int x = 0;      // offset from the start of the span; its line is at canvas x + 20
    Box labelRect;  // the label as last drawn, canvas pixels
    int dragging = 0;
};

// What a paint reads.
struct TimelinePaintState {
    TimelineGeometry geometry;
    int rowCount = 0;
    const std::vector<TimelineRow>* rows = nullptr;
    std::array<TimelineHandle, 3>* handles = nullptr;  // cursor, marker 1, marker 2; label rects written back
    bool selectMode = false;
    zv::win::COLORREF segmentColor = zv::win::RGB(10, 99, 198);
    std::wstring timePrefix;
};

inline constexpr zv::win::COLORREF kBackground = zv::win::RGB(30, 30, 30);
inline constexpr zv::win::COLORREF kCursorLabel = zv::win::RGB(57, 125, 243);
inline constexpr zv::win::COLORREF kSelection = zv::win::RGB(51, 129, 17);
inline constexpr int kSelectionAlpha = 63;

// Draws the canvas columns from to to (exclusive) onto the surface, whose origin the caller has set.
void PaintCanvas(zv::win::DrawSurface& surface, const TimelinePaintState& view, int from, int to);

// Shows the window's view of the canvas on a surface in window coordinates: the row numbers stay at the
// left, the scrolled slice fills the rest, and the top-left corner follows the scroll so that a label
// reaching past the view's left edge shows there.
void PaintWindowView(zv::win::DrawSurface& surface, const TimelinePaintState& view);

}  // namespace zv::timeline
