/*
 * Maps a notification's three strings to one action through constant tables, keeping no state. The
 * type picks the branch; clicks then try the sender's user data and after it the name, while other
 * types look at one of the two or at neither. Whatever matches nothing ends as kNone.
 */
#include "player/pages/core/page_notify.h"

#include <initializer_list>

namespace zv::pages {

namespace {

struct Row {
    std::wstring_view key;
    PageAction action;
};

// Compares whole strings, case included, in table order. The views and the list need to live only
// for the call, since the action is returned by value.
PageAction Find(std::initializer_list<Row> rows, std::wstring_view key) {
    for (const Row& row : rows) {
        if (row.key == key) return row.action;
    }
    return PageAction::kNone;
}

PageAction ClickAction(std::wstring_view userData, std::wstring_view name) {
    // User data outranks the name: a click with user data "logpage" and name
    // "Driving_Btn_OpenFile" gives kRecordLogNotify.
    const PageAction byUserData = Find({{L"calendarwnd", PageAction::kCalendarNotify},
                                        {L"videopicture", PageAction::kGridNotify},
                                        {L"logpage", PageAction::kRecordLogNotify},
                                        {L"BackupMedia", PageAction::kBackupNotify},
                                        {L"AnalysisMedia", PageAction::kAnalysisNotify}},
                                       userData);
    // kNone doubles as "no row matched", so no row of the first table may map to it; such a row
    // would fall through to the names.
    if (byUserData != PageAction::kNone) return byUserData;
    // Reached also with user data that is filled but unknown, so a sender may carry other user
    // data and still be found by its name.
    return Find({{L"Driving_Option_MoveHD", PageAction::kMoveDiskSource},
                 {L"Driving_Option_LocalFile", PageAction::kLocalFileSource},
                 {L"Driving_Storage", PageAction::kStorageTab},
                 {L"Driving_Device", PageAction::kDeviceTab},
                 {L"Driving_Option_RecordInfo", PageAction::kRecordInfo},
                 {L"Driving_Option_Speed", PageAction::kSpeedTab},
                 {L"Driving_Option_GSensor", PageAction::kGSensorFilter},
                 {L"Driving_Option_IOUrgentWarn", PageAction::kIOUrgentWarnFilter},
                 {L"Driving_BtDown", PageAction::kTimelinePaneOff},
                 {L"Driving_BtUp", PageAction::kTimelinePaneOn},
                 {L"Driving_BtRight", PageAction::kMapPaneOff},
                 {L"Driving_BtLeft", PageAction::kMapPaneOn},
                 {L"Driving_BtLeftSearch", PageAction::kSearchPaneOff},
                 {L"Driving_BtRightSearch", PageAction::kSearchPaneOn},
                 {L"Driving_Btn_FullScreen", PageAction::kFullScreen},
                 {L"Driving_Btn_OpenFile", PageAction::kOpenFile},
                 {L"Driving_Option_Alarm", PageAction::kAlarmOption},
                 {L"Driving_Option_All", PageAction::kAllOption},
                 {L"MapInfo_ZoomIn", PageAction::kMapXZoomIn},
                 {L"MapInfo_ZoomOut", PageAction::kMapXZoomOut},
                 {L"MapInfo_PanTool", PageAction::kMapXPan}},
                name);
}

}  // namespace

PageAction PageNotifyAction(std::wstring_view type, std::wstring_view userData, std::wstring_view name) {
    if (type == L"click") return ClickAction(userData, name);
    // Returns from within the branch, so a selection in another combo gives kNone and is not tried
    // against the later types.
    if (type == L"itemselect") {
        return Find({{L"Driving_Combo_Device", PageAction::kDeviceChosen},
                     {L"Driving_Combo_MoveDisk", PageAction::kDiskChosen}},
                    name);
    }
    // These two types decide alone; the sender's name and user data are ignored.
    if (type == L"PlayWnd_Menu_CloseInfo") return PageAction::kPlayToolOff;
    if (type == L"PlayWnd_Menu_OpenInfo") return PageAction::kPlayToolOn;
    // A double click on the calendar gives the same action as a click, so the action alone does
    // not tell the two apart.
    if (type == L"dbclick")
        return userData == L"calendarwnd" ? PageAction::kCalendarNotify : PageAction::kNone;
    if (type == L"valuechanged")
        return name == L"Driving_SliderWnd" ? PageAction::kSliderReleased : PageAction::kNone;
    // Both item types share one action and depend on user data, not on the name.
    if (type == L"itemclick" || type == L"itemdblclick")
        return userData == L"AnalysisMedia" ? PageAction::kAnalysisNotify : PageAction::kNone;
    return PageAction::kNone;
}

}  // namespace zv::pages
