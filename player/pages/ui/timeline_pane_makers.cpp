/*
 * Builds the concrete panes and popups and hands them out as owning pointers to their interfaces,
 * so callers need not include the window classes.
 */
#include "player/pages/ui/device_info.h"
#include "player/pages/ui/event_filter_wnd.h"
#include "player/pages/ui/pane_makers.h"
#include "player/pages/ui/zv_calendar.h"
#include "player/pages/ui/zv_timeline_wnd.h"

std::unique_ptr<TimelinePane> MakeTimelinePane(TimelineDblClkCallback onDoubleClick, CPaintManagerUI* manager,
                                               void* ownerData) {
    // The callback, manager and owner data pass to the window's constructor unchanged.
    return std::make_unique<CZVTimelineWnd>(onDoubleClick, manager, ownerData);
}

std::unique_ptr<CalendarPane> MakeCalendarPane(CPaintManagerUI*) {
    return std::make_unique<CZVCalendar>();
}

std::unique_ptr<DeviceInfoPane> MakeDeviceInfoPane() {
    return std::make_unique<CDeviceInfo>();
}

std::unique_ptr<FilterPopup> MakeGSensorPopup() {
    return std::make_unique<CGSensorWnd>();
}

std::unique_ptr<FilterPopup> MakeWarningPopup() {
    return std::make_unique<CWarningWnd>();
}
