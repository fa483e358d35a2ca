#pragma once
// The makers of the driving-record page's panes and pages. Each returns null while its pane is not built;
// the page then works without it.

#include <functional>
#include <memory>

#include "player/pages/ui/page_panes.h"

// The timeline calls back with ownerData on a double click; manager's window is its parent.
std::unique_ptr<TimelinePane> MakeTimelinePane(TimelineDblClkCallback onDoubleClick, CPaintManagerUI* manager,
                                               void* ownerData);
std::unique_ptr<CalendarPane> MakeCalendarPane(CPaintManagerUI* manager);
std::unique_ptr<DeviceInfoPane> MakeDeviceInfoPane();
// The G-sensor events' filter ("GSensorMenu.xml") and the alarms' filter ("warningMenu.xml").
std::unique_ptr<FilterPopup> MakeGSensorPopup();
std::unique_ptr<FilterPopup> MakeWarningPopup();

std::unique_ptr<RecordLogPane> MakeRecordLogPane();
std::unique_ptr<BackupPage> MakeBackupPage();
std::unique_ptr<AnalysisPage> MakeAnalysisPage();

// The makers of the timeline and the calendar a page uses: the ones above, or a test's.
struct DayPaneMakers {
    std::function<std::unique_ptr<TimelinePane>(TimelineDblClkCallback, CPaintManagerUI*, void*)> timeline =
        MakeTimelinePane;
    std::function<std::unique_ptr<CalendarPane>(CPaintManagerUI*)> calendar = MakeCalendarPane;
};
