/*
 * Converts between seconds and pixels by simple proportion and builds the scale ticks and handle
 * labels on top of that. Times before or after the range are held at its ends, and a geometry
 * without a span yields fixed fallback values. The pixel conversions truncate, so neighbouring
 * seconds can share a column.
 */
#include "player/pages/core/timeline_geometry.h"

#include <algorithm>
#include <cstdio>

namespace zv::timeline {
namespace {

// Rounds down for negative values too, where plain division rounds towards zero: -1 / 86400 gives
// 0 with remainder -1, corrected to -1. ClockParts thus shows -1 as 23:59:59.
int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Hour, minute and second of a time as the clock shows it.
void ClockParts(int t, int& hour, int& minute, int& second) {
    const int64_t ofDay = t - FloorDiv(t, kDaySeconds) * kDaySeconds;
    hour = static_cast<int>(ofDay / 3600);
    minute = static_cast<int>(ofDay / 60 % 60);
    second = static_cast<int>(ofDay % 60);
}

std::wstring ClockText(int hour, int minute, int second) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%02d:%02d:%02d", hour, minute, second);
    return text;
}

}  // namespace

int TimelineGeometry::TimeToXAtZoom(int t, int z) const {
    const int64_t span = static_cast<int64_t>(ViewWidth()) * z;
    const int64_t range = static_cast<int64_t>(endTime) - startTime;
    // Besides giving the fallback, this keeps the divisor below positive.
    if (span <= 0 || range <= 0 || t < startTime) return kMargin;
    const int64_t clamped = std::min(t, endTime);
    return static_cast<int>(span * (clamped - startTime) / range + kMargin);
}

int TimelineGeometry::XToTimeAtZoom(int x, int z) const {
    const int64_t span = static_cast<int64_t>(ViewWidth()) * z;
    // Has to precede the division, since span can be zero.
    if (span <= 0 || x < 0) return startTime;
    if (x > span) return endTime;
    const int64_t range = static_cast<int64_t>(endTime) - startTime;
    return static_cast<int>(x * range / span + startTime);
}

int TimelineGeometry::ClampOffset(int offset) const {
    // std::clamp requires its upper bound not to be below the lower one, which a negative span
    // would break.
    return std::clamp(offset, 0, std::max(0, Span()));
}

int TimelineGeometry::CursorOffsetOfTime(int t) const {
    const int64_t span = std::max(0, Span());
    const int64_t range = static_cast<int64_t>(endTime) - startTime;
    if (t <= startTime || range <= 0) return 0;
    if (t >= endTime) return static_cast<int>(span);
    return static_cast<int>((static_cast<int64_t>(t) - startTime) * span / range);
}

int TimelineGeometry::RowHeight(int rowCount) const {
    if (rowCount <= 0) return 0;
    // The member needs this-> because the local of the same name hides it.
    const int height = (this->height - kRowsTop - kScaleHeight) / rowCount;
    return height >= 1 ? height : 0;
}

ScaleTick ScaleTickAt(const TimelineGeometry& g, int i) {
    // The span is cut into 24 equal parts whatever the range, so a tick is an hour only when the
    // range is a day.
    const float step = static_cast<float>(std::max(0, g.Span())) / 24.0f;
    const float tstep = static_cast<float>(g.endTime - g.startTime) / 24.0f;
    ScaleTick tick;
    tick.x = static_cast<int>(static_cast<float>(kMargin) + step * static_cast<float>(i));
    tick.bottom = g.height - (i % 2 == 0 ? 15 : 10);
    tick.major = i % 4 == 0;
    // Tested before the general case because 24 is also a multiple of 4, and ClockParts would fold
    // 86400 to 00:00:00.
    if (i == 24) {
        tick.label = L"24:00:00";
        tick.labelRight = true;
    } else if (i > 0 && i % 4 == 0) {
        int hour = 0, minute = 0, second = 0;
        ClockParts(static_cast<int>(static_cast<float>(g.startTime) + tstep * static_cast<float>(i)), hour,
                   minute, second);
        tick.label = ClockText(hour, minute, second);
    }
    return tick;
}

std::wstring HandleLabelText(int t, const std::wstring& prefix) {
    int hour = 0, minute = 0, second = 0;
    ClockParts(t, hour, minute, second);
    if (t % 100000 == kDaySeconds) hour = 24;
    const std::wstring clock = ClockText(hour, minute, second);
    return prefix.empty() ? clock : prefix + L"," + clock;
}

LabelPlacement PlaceLabel(int offset, int textWidth, int textHeight, int top, int vx0, int vx1,
                          int canvasWidth) {
    const int line = offset + kMargin;
    int left = line - textWidth / 2;
    if (left + kMargin <= vx0 && line >= vx0) {
        // Window x 20 shows vx0, so this is the window's left edge, over the row-number column.
        left = vx0 - kMargin;
    } else if (line >= vx0 - textWidth && line < vx0) {
        left = offset;
    }
    left = std::max(left, 0);
    int right = left + textWidth;
    if (right > vx1 && line <= vx1) {
        right = vx1;
        left = right - textWidth;
    } else if (line > vx1 && line <= vx1 + textWidth) {
        right = 2 * line - vx1;
        left = right - textWidth;
    }
    LabelPlacement placement;
    // Comes last so that the canvas end overrides the placement chosen from the view.
    if (right > canvasWidth) {
        right = canvasWidth;
        left = right - textWidth;
        placement.alignRight = true;
    }
    placement.rect = Box{left, top, right, top + textHeight};
    return placement;
}

}  // namespace zv::timeline
