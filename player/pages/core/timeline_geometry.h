#pragma once
// The timeline's coordinates. The timeline draws a day (or any time range) onto a canvas as wide as the
// whole zoomed range plus a 20-pixel margin for the row numbers; the window shows a slice of it chosen by
// the scroll position. Handle offsets count from the start of the span (canvas x = offset + 20). All
// products are formed in 64 bits: a 4000-pixel view at zoom 15 spans 60,000 pixels and a day is 86,400 s.

#include <cstdint>
#include <string>

namespace zv::timeline {

inline constexpr int kMargin = 20;       // the row-number column, and the canvas x of offset 0
inline constexpr int kRowsTop = 24;      // top of the first row
inline constexpr int kScaleHeight = 20;  // the hour scale under the rows (H - 44 = rows area)
inline constexpr int kMinZoom = 1;
inline constexpr int kMaxZoom = 15;
inline constexpr int kDaySeconds = 86400;

// A rectangle in canvas pixels, right and bottom exclusive.
struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend bool operator==(const Box&, const Box&) = default;
};

struct TimelineGeometry {
    int width = 0;      // W, the window's client width
    int height = 0;     // H
    int zoom = 1;       // 1 to 15
    int startTime = 0;  // the range, seconds
    int endTime = 100;
    int scrollPos = 0;  // P: seconds from startTime to the view's left edge

    int ViewWidth() const { return width - kMargin; }  // V
    int Span() const { return ViewWidth() * zoom; }    // S; at most 0 is no view at all
    int SpanAtZoom(int z) const { return ViewWidth() * z; }
    bool HasView() const { return Span() > 0; }
    int CanvasWidth() const { return Span() + kMargin; }

    // Canvas x of time t (with the margin); the margin when there is no view.
    int TimeToX(int t) const { return TimeToXAtZoom(t, zoom); }
    int TimeToXAtZoom(int t, int z) const;
    // The time at handle offset x (without the margin); the range start when there is no view.
    int XToTime(int x) const { return XToTimeAtZoom(x, zoom); }
    int XToTimeAtZoom(int x, int z) const;

    int ViewX0() const { return TimeToX(startTime + scrollPos); }  // canvas x shown at window x 20
    int ViewX1() const { return ViewX0() + ViewWidth(); }
    // The handle offset under window x.
    int OffsetAtWindowX(int x) const { return ViewX0() + x - 2 * kMargin; }
    int ClampOffset(int offset) const;
    // The offset of the cursor at time t, as SetCurTime places it.
    int CursorOffsetOfTime(int t) const;

    // R; 0 when there are no rows or they do not fit (then no rows are drawn).
    int RowHeight(int rowCount) const;
    int RowTop(int row, int rowCount) const { return kRowsTop + row * RowHeight(rowCount); }
    int RowsBottom(int rowCount) const { return RowTop(rowCount, rowCount); }
};

// One tick of the hour scale; label empty for the ticks without one.
struct ScaleTick {
    int x = 0;
    int bottom = 0;      // the tick runs from the scale's top to here
    bool major = false;  // every fourth tick
    std::wstring label;
    bool labelRight = false;  // the last label, right-aligned against the tick
};
// Tick i of 0..24 over the span (single-precision steps, as the scale always was).
ScaleTick ScaleTickAt(const TimelineGeometry& g, int i);

// "hh:mm:ss" of the time (a handle label); a time that lands on the day's end reads "24:00:00". A prefix
// goes in front with a comma.
std::wstring HandleLabelText(int t, const std::wstring& prefix = {});

struct LabelPlacement {
    Box rect;
    bool alignRight = false;
};
// Where the label of the handle at offset x goes: centred on its line, kept inside the view while the line
// is, following the line out of the view, and never past the canvas's right end.
LabelPlacement PlaceLabel(int offset, int textWidth, int textHeight, int top, int vx0, int vx1,
                          int canvasWidth);

}  // namespace zv::timeline
