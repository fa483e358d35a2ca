#include "player/pages/ui/pane_makers.h"

std::unique_ptr<TimelinePane> MakeTimelinePane(TimelineDblClkCallback, CPaintManagerUI*, void*) {
    return nullptr;
}

std::unique_ptr<CalendarPane> MakeCalendarPane(CPaintManagerUI*) {
    return nullptr;
}

std::unique_ptr<DeviceInfoPane> MakeDeviceInfoPane() {
    return nullptr;
}

std::unique_ptr<FilterPopup> MakeGSensorPopup() {
    return nullptr;
}

std::unique_ptr<FilterPopup> MakeWarningPopup() {
    return nullptr;
}
