/*
 * Works out the auto-scroll of a dragged handle, and the scroll position and second that go with
 * zooming and picking. A move is turned into a zone, the zone and handle are packed into a timer
 * identifier, and a tick can unpack it, test the pointer again and compute the handle's new
 * offset. The functions keep no state: the caller holds the geometry and applies the results.
 */
#include "player/pages/core/timeline_auto_scroll.h"

#include <algorithm>

namespace zv::timeline {

ScrollZone ZoneOfMove(int x, int width) {
    if (x >= -20 && x <= 10) return ScrollZone::kFastLeft;
    // This must come before the slow right test, which these positions also pass. At width 1000, x
    // 1004 is slow and 1005 fast.
    if (x >= width + 5) return ScrollZone::kFastRight;
    if (x >= 11 && x <= 19) return ScrollZone::kSlowLeft;
    if (x >= width) return ScrollZone::kSlowRight;
    return ScrollZone::kNone;
}

// Tests one zone only and never switches to another. Slow right has no outer limit, so a pointer
// that a tick finds at width + 30 goes on at 10 s.
bool StillInZone(ScrollZone zone, int x, int width) {
    switch (zone) {
        case ScrollZone::kSlowLeft:
            return x > 10 && x < 20;
        case ScrollZone::kSlowRight:
            return x >= width;
        case ScrollZone::kFastLeft:
            return x >= -20 && x <= 10;
        case ScrollZone::kFastRight:
            return x >= width + 5;
        case ScrollZone::kNone:
            break;
    }
    return false;
}

int ZoneStepSeconds(ScrollZone zone) {
    switch (zone) {
        case ScrollZone::kSlowLeft:
            return -10;
        case ScrollZone::kSlowRight:
            return 10;
        case ScrollZone::kFastLeft:
            return -100;
        case ScrollZone::kFastRight:
            return 100;
        case ScrollZone::kNone:
            break;
    }
    return 0;
}

int ZoneStepId(ScrollZone zone) {
    switch (zone) {
        case ScrollZone::kSlowLeft:
            return 20001;
        case ScrollZone::kSlowRight:
            return 20002;
        case ScrollZone::kFastLeft:
            return 20003;
        case ScrollZone::kFastRight:
            return 20004;
        case ScrollZone::kNone:
            break;
    }
    return 0;
}

// Repeats the pairs of ZoneStepId and ZoneStepSeconds, so a changed step has to be changed in all
// three. Unknown identifiers give 0, no movement.
int StepIdSeconds(int stepId) {
    switch (stepId) {
        case 20001:
            return -10;
        case 20002:
            return 10;
        case 20003:
            return -100;
        case 20004:
            return 100;
        default:
            return 0;
    }
}

unsigned ZoneTimerId(ScrollZone zone, HandleKind handle) {
    unsigned base = 0;
    switch (zone) {
        case ScrollZone::kSlowLeft:
            base = 3000;
            break;
        case ScrollZone::kSlowRight:
            base = 4000;
            break;
        case ScrollZone::kFastLeft:
            base = 5000;
            break;
        case ScrollZone::kFastRight:
            base = 6000;
            break;
        case ScrollZone::kNone:
            return 0;
    }
    // The zone sets the thousands and the handle the hundreds: slow right with marker 1 is 4000 +
    // 100 = 4100.
    return base + 100 * static_cast<unsigned>(handle);
}

// Searches by calling ZoneTimerId, so the numbering is defined in one place. On false, zone and
// handle are left as they were.
bool ZoneOfTimerId(unsigned id, ScrollZone& zone, HandleKind& handle) {
    static constexpr ScrollZone kZones[] = {ScrollZone::kSlowLeft, ScrollZone::kSlowRight,
                                            ScrollZone::kFastLeft, ScrollZone::kFastRight};
    for (ScrollZone z : kZones) {
        // The bound is the number of HandleKind values and must grow with them.
        for (int h = 0; h < 3; ++h) {
            if (ZoneTimerId(z, static_cast<HandleKind>(h)) == id) {
                zone = z;
                handle = static_cast<HandleKind>(h);
                return true;
            }
        }
    }
    return false;
}

int HandleOffsetAfterStep(const TimelineGeometry& g, ScrollZone zone) {
    const int step = ZoneStepSeconds(zone);
    const int viewStart = g.startTime + g.scrollPos;
    // A step to before the range start needs no special case, as TimeToX returns the margin and
    // the offset becomes 0.
    if (step < 0) return std::max(0, g.TimeToX(viewStart + step) - kMargin);
    return std::min(std::max(0, g.Span()), g.TimeToX(viewStart + step) + g.ViewWidth() - kMargin);
}

// The seconds one view shows, rounded down: a day at zoom 4 gives 21600.
int ZoomPage(const TimelineGeometry& g, int zoom) {
    return zoom > 0 ? (g.endTime - g.startTime) / zoom : 0;
}

int CentredScrollPos(const TimelineGeometry& g, int cursorOffset, int page) {
    // XToTime returns a time that includes startTime, while scroll positions count from it. The
    // result may be negative or past the last page.
    return g.XToTime(cursorOffset) - g.startTime - page / 2;
}

int PickedSecond(const TimelineGeometry& g, int x) {
    int second = g.startTime + g.scrollPos;
    // Converts the distance into the view as if it began at the range start, then removes that
    // start, leaving only elapsed seconds.
    if (x >= kMargin) second += g.XToTime(x - kMargin) - g.startTime;
    return second;
}

}  // namespace zv::timeline
