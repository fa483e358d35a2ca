#pragma once
// What the driving-record page does with a notification of its skin: by the notification's type, then for a
// click by the sender's user data, then by its name; the first row that matches decides.

#include <string_view>

namespace zv::pages {

enum class PageAction {
    kNone,
    kCalendarNotify,
    kGridNotify,
    kRecordLogNotify,
    kBackupNotify,
    kAnalysisNotify,
    kMoveDiskSource,
    kLocalFileSource,
    kStorageTab,
    kDeviceTab,
    kRecordInfo,
    kSpeedTab,
    kGSensorFilter,
    kIOUrgentWarnFilter,
    kTimelinePaneOff,
    kTimelinePaneOn,
    kMapPaneOff,
    kMapPaneOn,
    kSearchPaneOff,
    kSearchPaneOn,
    kFullScreen,
    kOpenFile,
    kAlarmOption,
    kAllOption,
    kMapXZoomIn,
    kMapXZoomOut,
    kMapXPan,
    kDeviceChosen,
    kDiskChosen,
    kPlayToolOff,
    kPlayToolOn,
    kSliderReleased,
};

PageAction PageNotifyAction(std::wstring_view type, std::wstring_view userData, std::wstring_view name);

}  // namespace zv::pages
