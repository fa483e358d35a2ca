/*
 * Draws the timeline in layers, later ones over earlier: background, scale, rows with their bars,
 * then the cursor and markers. PaintWindowView calls PaintCanvas for three regions of the window,
 * each with its own clip and origin, and the helpers use the column range to skip ticks, labels
 * and bars outside it. Painting also writes: DrawLabel stores the label rectangles back through
 * the state, and the window's hit test relies on them.
 */
#include "player/pages/ui/timeline_painter.h"

#include <algorithm>

namespace zv::timeline {
namespace {

using zv::win::DrawSurface;
using zv::win::Pen;
using zv::win::RGB;

constexpr Pen kGridPen{RGB(100, 100, 100), 2, false};
constexpr Pen kMajorTickPen{RGB(187, 2, 80), 2, false};
constexpr Pen kMinorTickPen{RGB(43, 132, 103), 2, false};
constexpr Pen kMarkerPen{RGB(255, 255, 255), 2, true};
constexpr Pen kCursorPen{RGB(255, 255, 255), 2, false};
constexpr zv::win::COLORREF kScaleText = RGB(150, 150, 150);
constexpr zv::win::COLORREF kLabelText = RGB(255, 255, 255);
constexpr int kCursorLabelTop = 4;
constexpr int kMark1LabelTop = 24;
constexpr int kMark2LabelTop = 44;

RECT ToRect(const Box& b) {
    return RECT{b.left, b.top, b.right, b.bottom};
}

// Whether something drawn between canvas x left and right (a few pixels of slack for pens and glyphs) can
// reach the columns a paint shows.
bool Reaches(int left, int right, int from, int to) {
    constexpr int kSlack = 4;
    // The range excludes to: with to at 100, something starting at 103 still counts, at 104 it
    // doesn't.
    return right + kSlack > from && left - kSlack < to;
}

void DrawScale(DrawSurface& surface, const TimelinePaintState& view, int stripTop, int from, int to) {
    const TimelineGeometry& g = view.geometry;
    for (int i = g.ViewX0() > kMargin ? 1 : 0; i <= 24; ++i) {
        const ScaleTick tick = ScaleTickAt(g, i);
        if (Reaches(tick.x, tick.x, from, to))
            surface.Line({tick.x, stripTop}, {tick.x, tick.bottom},
                         tick.major ? kMajorTickPen : kMinorTickPen);
        if (tick.label.empty()) continue;
        // The box is wider than the tick, so a label may need drawing where its tick line doesn't:
        // a centred one at 500 takes 400 to 600, a right-aligned one 300 to 500.
        const RECT box = tick.labelRight ? RECT{tick.x - 200, stripTop, tick.x, g.height}
                                         : RECT{tick.x - 100, stripTop, tick.x + 100, g.height};
        if (!Reaches(box.left, box.right, from, to)) continue;
        surface.DrawText(tick.label, box,
                         (tick.labelRight ? DT_RIGHT : DT_CENTER) | DT_VCENTER | DT_SINGLELINE, kScaleText);
    }
}

void DrawRows(DrawSurface& surface, const TimelinePaintState& view, int from, int to) {
    const TimelineGeometry& g = view.geometry;
    const int rowHeight = g.RowHeight(view.rowCount);
    // Lines run two pixels past the columns, within the canvas, so their ends fall outside the
    // slice: 300 to 500 gives 298 to 502.
    const int lineLeft = std::max(0, from - 2);
    const int lineRight = std::min(g.CanvasWidth(), to + 2);
    for (int r = 0; r < view.rowCount; ++r) {
        const int y = g.RowTop(r, view.rowCount);
        surface.Line({lineLeft, y}, {lineRight, y}, kGridPen);
        // The numbers sit in the margin, so a slice starting right of it skips them.
        if (from < kMargin) {
            surface.DrawText(std::to_wstring(r + 1), RECT{0, y, kMargin, y + rowHeight},
                             DT_CENTER | DT_VCENTER | DT_SINGLELINE, kScaleText);
        }
        // There may be fewer rows of data than rows shown; the rest stay empty.
        if (view.rows && static_cast<size_t>(r) < view.rows->size()) {
            (*view.rows)[r].ForEachRun(g, from, to, [&](int left, int right) {
                // One pixel stays free above and below for the grid: a row of 30 at y 60 fills 61
                // to 89.
                surface.FillRect(RECT{left, y + 1, right, y + rowHeight - 1}, view.segmentColor);
            });
        }
    }
    const int bottom = g.RowsBottom(view.rowCount);
    surface.Line({lineLeft, bottom}, {lineRight, bottom}, kGridPen);
}

void DrawLabel(DrawSurface& surface, const TimelinePaintState& view, TimelineHandle& handle, int top,
               zv::win::COLORREF fill, int from, int to) {
    const TimelineGeometry& g = view.geometry;
    const std::wstring text = HandleLabelText(g.XToTime(handle.x), view.timePrefix);
    const SIZE extent = surface.TextExtent(text);
    const LabelPlacement place =
        PlaceLabel(handle.x, extent.cx, extent.cy, top, g.ViewX0(), g.ViewX1(), g.CanvasWidth());
    // Stored ahead of the visibility test, so the rectangle follows the handle even when this
    // slice doesn't show the label.
    handle.labelRect = place.rect;
    if (!Reaches(place.rect.left, place.rect.right, from, to)) return;
    surface.FillRect(ToRect(place.rect), fill);
    surface.DrawText(text, ToRect(place.rect), (place.alignRight ? DT_RIGHT : DT_LEFT) | DT_SINGLELINE,
                     kLabelText);
}

void DrawHandles(DrawSurface& surface, const TimelinePaintState& view, int from, int to) {
    const TimelineGeometry& g = view.geometry;
    std::array<TimelineHandle, 3>& handles = *view.handles;
    int dragged = -1;
    for (int i = 0; i < 3 && dragged < 0; ++i) {
        if (handles[i].dragging) dragged = i;
    }
    const int rowsBottom = g.RowsBottom(view.rowCount);
    TimelineHandle& cursor = handles[0];
    TimelineHandle& mark1 = handles[1];
    TimelineHandle& mark2 = handles[2];
    // The dragged handle is drawn last, on top of the others.
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 takes the handles that aren't dragged, pass 1 the dragged one; with dragged at -1
        // nothing is left for pass 1.
        auto inPass = [&](int i) { return (dragged == i) == (pass == 1); };
        if (inPass(0)) {
            surface.Line({cursor.x + kMargin, 20}, {cursor.x + kMargin, g.height}, kCursorPen);
            DrawLabel(surface, view, cursor, kCursorLabelTop, kCursorLabel, from, to);
        }
        if (!view.selectMode) continue;
        if (inPass(1))
            surface.Line({mark1.x + kMargin, kRowsTop}, {mark1.x + kMargin, rowsBottom}, kMarkerPen);
        if (inPass(2)) {
            surface.Line({mark2.x + kMargin, kRowsTop}, {mark2.x + kMargin, rowsBottom}, kMarkerPen);
            // The markers may have crossed, so the band runs between the smaller and the larger
            // offset: 360 and 10 give canvas 30 to 380.
            const int left = std::min(mark1.x, mark2.x) + kMargin;
            const int right = std::max(mark1.x, mark2.x) + kMargin;
            surface.BlendRect(RECT{left, kRowsTop, right, rowsBottom}, kSelection, kSelectionAlpha);
        }
        if (inPass(1)) DrawLabel(surface, view, mark1, kMark1LabelTop, kSelection, from, to);
        if (inPass(2)) DrawLabel(surface, view, mark2, kMark2LabelTop, kSelection, from, to);
    }
}

}  // namespace

void PaintCanvas(DrawSurface& surface, const TimelinePaintState& view, int from, int to) {
    const TimelineGeometry& g = view.geometry;
    surface.FillRect(RECT{from, 0, to, g.height}, kBackground);
    if (view.rowCount <= 0 || !g.HasView()) return;
    surface.Line({19, kRowsTop}, {19, g.height}, kGridPen);
    const int rowHeight = g.RowHeight(view.rowCount);
    DrawScale(surface, view, kRowsTop + view.rowCount * rowHeight, from, to);
    if (rowHeight > 0) DrawRows(surface, view, from, to);
    if (view.handles) DrawHandles(surface, view, from, to);
}

// Canvas x ViewX0() lands at window x kMargin. With ViewX0() at 520, a margin of 20 and a window
// 800 wide, the scrolled copy shows canvas 520 to 1300 and the corner 500 to 520, so the two join
// without a gap.
void PaintWindowView(DrawSurface& surface, const TimelinePaintState& view) {
    const TimelineGeometry& g = view.geometry;
    const int vx0 = g.ViewX0();
    const int top = kRowsTop - 1;
    // The row numbers, the scrolled view, then the corner above the row numbers.
    struct Copy {
        POINT source;
        RECT window;
    } const copies[] = {
        {{0, top}, {0, top, kMargin, g.height}},
        {{vx0, 0}, {kMargin, 0, g.width, g.height}},
        {{vx0 - kMargin, 0}, {0, 0, kMargin, top}},
    };
    for (const Copy& copy : copies) {
        // A window narrower than the margin or lower than the rows' top leaves some regions empty.
        if (copy.window.right <= copy.window.left || copy.window.bottom <= copy.window.top) continue;
        surface.SetClip(copy.window);
        surface.SetOrigin(copy.source, POINT{copy.window.left, copy.window.top});
        PaintCanvas(surface, view, copy.source.x, copy.source.x + copy.window.right - copy.window.left);
    }
    // Clip and origin go back to zeroes so that the last copy's values don't stay on the caller's
    // surface.
    surface.SetClip(RECT{});
    surface.SetOrigin(POINT{}, POINT{});
}

}  // namespace zv::timeline
