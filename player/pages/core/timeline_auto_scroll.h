#pragma once
// Dragging a timeline handle past either edge of the view scrolls the zoomed view: 10 s a tick just past
// an edge, 100 s a tick further out. A move picks the zone; each tick checks the pointer is still in it.

#include "player/pages/core/timeline_geometry.h"

namespace zv::timeline {

enum class ScrollZone { kNone, kSlowLeft, kSlowRight, kFastLeft, kFastRight };

// The handles, in the order they are hit-tested for dragging.
enum class HandleKind { kCursor = 0, kMark1 = 1, kMark2 = 2 };

// The period of the scroll and arrow-repeat timers, in milliseconds.
inline constexpr unsigned kRepeatTimerMs = 12;

// The zone a move to window x (width W) starts scrolling in: fast left -20..10, fast right W + 5 and on,
// slow left 11..19, slow right W..W + 4; none inside the view.
ScrollZone ZoneOfMove(int x, int width);
// Whether a tick that reads the pointer at x keeps scrolling in the zone.
bool StillInZone(ScrollZone zone, int x, int width);
// Seconds the view moves per tick: -10, +10, -100, +100.
int ZoneStepSeconds(ScrollZone zone);
// The step identifier of a zone (20001 -10 s, 20002 +10 s, 20003 -100 s, 20004 +100 s) and back.
int ZoneStepId(ScrollZone zone);
int StepIdSeconds(int stepId);
// The window timer of a handle's zone: 3000 slow left, 4000 slow right, 5000 fast left, 6000 fast right,
// plus 100 for marker 1 and 200 for marker 2; and back (false for other identifiers).
unsigned ZoneTimerId(ScrollZone zone, HandleKind handle);
bool ZoneOfTimerId(unsigned id, ScrollZone& zone, HandleKind& handle);
// Where a tick puts the dragged handle: at the view's new left edge going back, at its new right edge going
// on, within the span.
int HandleOffsetAfterStep(const TimelineGeometry& g, ScrollZone zone);

// The scroll bar's page at a zoom, and the position that centres the view on the cursor there.
int ZoomPage(const TimelineGeometry& g, int zoom);
int CentredScrollPos(const TimelineGeometry& g, int cursorOffset, int page);

// The second under window x: the view's left time, plus the time within the view when x is right of the
// row numbers.
int PickedSecond(const TimelineGeometry& g, int x);

}  // namespace zv::timeline
