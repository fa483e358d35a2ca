// The driving-record page's notifications, mouse clicks, dropped files and routed messages.
#include "platform/win/shell_dialogs.h"
#include "player/algolink/core/algorithm_link.h"
#include "player/base/core/language_text.h"
#include "player/base/core/log.h"
#include "player/base/core/text_convert.h"
#include "player/pages/core/page_notify.h"
#include "player/pages/ui/driving_record.h"
#include "player/pages/ui/pane_makers.h"
#include "player/shell/core/system_config.h"
#include "player/shell/core/test_server_settings.h"

namespace {

using zv::pages::PageAction;

// The event types the two filter options show: the G-sensor events and the IO and urgent alarms.
constexpr uint32_t kGSensorMask = (1u << 5) | (1u << 6) | (1u << 14) | (1u << 15) | (1u << 16);
// Bits 1, 2 and 7 make 2 + 4 + 128 = 134. The masks of the two filters share no bit.
constexpr uint32_t kIOUrgentMask = (1u << 1) | (1u << 2) | (1u << 7);

// The options SelectModeOption colours: one is shown as selected and the other two go back to the
// plain colour.
const wchar_t* const kModeOptions[] = {L"Driving_Option_RecordInfo", L"Driving_Option_GSensor",
                                       L"Driving_Option_IOUrgentWarn"};

}  // namespace

// PageNotifyAction sorts a notification by its type and the sender's user data and name, and the
// switch passes it to the pane or method concerned. A notification without a sender is sorted with
// empty names. Panes are made separately from the page, so each is tested before use.
void CZVDrivingRecord::OnNotify(TNotifyUI& notification) {
    CControlUI* sender = notification.pSender;
    const std::wstring name = sender ? std::wstring(sender->GetName()) : std::wstring();
    const std::wstring userData = sender ? std::wstring(sender->GetUserData()) : std::wstring();
    const std::wstring type = notification.sType;
    switch (zv::pages::PageNotifyAction(type, userData, name)) {
        case PageAction::kCalendarNotify:
            // The calendar handles the click first. A year button then also empties the timeline,
            // whose segments belong to a day picked before the change.
            if (m_pCalendar) m_pCalendar->Notify(notification);
            if (type == L"click" && name.find(L"Calendar_Year_Bt") != std::wstring::npos && m_pTimeline)
                m_pTimeline->ClearSegments();
            break;
        case PageAction::kGridNotify:
            if (m_bPlayWndBuilt) Grid().Notify(notification);
            break;
        case PageAction::kRecordLogNotify:
            if (m_pRecordLog) m_pRecordLog->Notify(notification);
            break;
        case PageAction::kBackupNotify:
            if (m_pBackupMedia) m_pBackupMedia->OnNotify(notification);
            break;
        case PageAction::kAnalysisNotify:
            if (m_pAnalysisMedia) m_pAnalysisMedia->OnNotify(notification);
            break;
        case PageAction::kMoveDiskSource:
            StartSearchThread();
            break;
        case PageAction::kLocalFileSource:
            if (IsTestServerConfigured()) SendConnectToservice(0);
            SearchLocalFileMode();
            break;
        case PageAction::kStorageTab:
            if (m_pInfoTabs) m_pInfoTabs->SelectItem(0);
            break;
        case PageAction::kDeviceTab:
            if (m_pInfoTabs) m_pInfoTabs->SelectItem(1);
            break;
        case PageAction::kRecordInfo:
            OnClickRecordInfo();
            break;
        case PageAction::kSpeedTab:
            if (m_pTabLayout) m_pTabLayout->SelectItem(1);
            break;
        case PageAction::kGSensorFilter:
            OnFilterOption(L"Driving_Option_GSensor", kGSensorMask);
            break;
        case PageAction::kIOUrgentWarnFilter:
            OnFilterOption(L"Driving_Option_IOUrgentWarn", kIOUrgentMask);
            break;
        case PageAction::kTimelinePaneOff:
            ShowTimelinePane(false);
            break;
        case PageAction::kTimelinePaneOn:
            ShowTimelinePane(true);
            break;
        case PageAction::kMapPaneOff:
            ShowMapPane(false);
            break;
        case PageAction::kMapPaneOn:
            ShowMapPane(true);
            break;
        case PageAction::kSearchPaneOff:
            ShowSearchPane(false);
            break;
        case PageAction::kSearchPaneOn:
            ShowSearchPane(true);
            break;
        case PageAction::kFullScreen:
            SetFullScreenLayout(true);
            break;
        case PageAction::kOpenFile:
            OpenFileDialog();
            break;
        case PageAction::kAlarmOption:
            // The click arrives before the option changes: it is being ticked now when it was not.
            if (!IsTicked(m_pOptionAlarm) && m_pOptionAll) m_pOptionAll->Selected(false, false);
            break;
        case PageAction::kAllOption:
            // Here too the click comes before the change: an option ticked now is being unticked,
            // so the event option is selected in its place.
            if (IsTicked(m_pOptionAll) && m_pOptionEvent) m_pOptionEvent->Selected(true, false);
            break;
        case PageAction::kMapXZoomIn:
            m_RecordPlayBack.MapXZoomInTool();
            break;
        case PageAction::kMapXZoomOut:
            m_RecordPlayBack.MapXZoomOutTool();
            break;
        case PageAction::kMapXPan:
            m_RecordPlayBack.MapXPanTool();
            break;
        case PageAction::kDeviceChosen:
            OnDeviceChosen();
            break;
        case PageAction::kDiskChosen:
            OnDiskChosen();
            break;
        case PageAction::kPlayToolOff:
        case PageAction::kPlayToolOn:
            if (m_bPlayWndBuilt) {
                // Both tool actions share this case, and the notification's type tells which one
                // came.
                m_RecordPlayBack.ShowPlayToolWnd(type == L"PlayWnd_Menu_OpenInfo");
                zv::PublishSystemInfo();
            }
            break;
        case PageAction::kSliderReleased:
            // Scripts still queued describe car positions from before the slider was moved, so
            // they are dropped before the grid takes the new position.
            m_RecordPlayBack.ClearScriptQueue();
            if (m_bPlayWndBuilt) Grid().ReleasedcaptureSlider();
            break;
        case PageAction::kNone:
            // The transport bar's clicks are the grid's.
            if (type == L"click" && m_bPlayWndBuilt) Grid().Notify(notification);
            break;
    }
}

// Compares the text, not the pointers, since callers pass literals of their own. Colours alone
// change here; the option's selected state is set by the callers.
void CZVDrivingRecord::SelectModeOption(const wchar_t* selected) {
    for (const wchar_t* option : kModeOptions)
        SetTextColour(option, std::wstring_view(option) == selected ? kSelectedModeColour : kModeColour);
}

// With the all option ticked, only the tab changes and the timeline keeps what it shows. Otherwise
// the filter is dropped by showing the day again with mask 0.
void CZVDrivingRecord::OnClickRecordInfo() {
    if (m_pTabLayout) m_pTabLayout->SelectItem(0);
    if (IsTicked(m_pOptionAll)) return;
    if (auto* option = FindAs<COptionUI>(L"Driving_Option_RecordInfo")) option->Selected(true, false);
    SelectModeOption(L"Driving_Option_RecordInfo");
    ShowOneDayKRDInfoToTimeline(0);
}

// The option is coloured even when the day has nothing of its types, so the page still shows which
// filter was asked for.
void CZVDrivingRecord::OnFilterOption(const wchar_t* name, uint32_t mask) {
    ShowOneDayKRDInfoToTimeline(mask);
    SelectModeOption(name);
}

void CZVDrivingRecord::OpenFileDialog() {
    const std::optional<std::wstring> file =
        zv::win::GetOpenFileName(nullptr, L"krd File (*.krd)|*.krd|", L".krd");
    // A cancelled dialog leaves the running play alone; playback stops only once a file has been
    // chosen.
    if (!file) return;
    StopPlayBack();
    PlayOneRecordFile(*file);
}

// Serves two kinds of control: a video picture selects its play window, and a calendar day button
// shows that day. Clicks on other controls end without effect.
void CZVDrivingRecord::OnLButtonDownMsg(const CDuiString& controlName) {
    CControlUI* control = Find(std::wstring(controlName).c_str());
    if (!control) return;
    if (control->GetUserData() == L"videopicture") {
        if (m_bPlayWndBuilt) Grid().SelectPlayWndByName(control);
        return;
    }
    const std::wstring name = controlName;
    // The name is tested first, so the calendar is asked only about day buttons. When it answers
    // false, the shown day and the options stay as they are.
    if (name.find(L"Calendar_Day_Bt") == std::wstring::npos || !m_pCalendar ||
        !m_pCalendar->OnDayButtonDown(name))
        return;
    // A newly picked day starts unfiltered: record info becomes the selected mode and mask 0 is
    // passed, whatever filter was used for the day before.
    if (auto* option = FindAs<COptionUI>(L"Driving_Option_RecordInfo")) option->Selected(true, false);
    ShowEventOptionsForTypes();
    SelectModeOption(L"Driving_Option_RecordInfo");
    ShowOneDayKRDInfoToTimeline(0);
}

// With every type searched the timeline shows recordings; with events only it shows the filter options.
void CZVDrivingRecord::ShowEventOptionsForTypes() {
    const bool all = IsTicked(m_pOptionAll);
    ShowControl(L"Driving_Option_GSensor", !all);
    ShowControl(L"Driving_Option_IOUrgentWarn", !all);
    if (CControlUI* recordInfo = Find(L"Driving_Option_RecordInfo"))
        recordInfo->SetText(GetLangString(all ? L"Record_Btn_RecordInfo" : L"Record_Btn_EventInfo"));
}

// The first press of a double click goes through OnLButtonDownMsg, so the window is normally
// selected already when it is maximised.
void CZVDrivingRecord::OnLButtonDbClickMsg(const CDuiString& controlName) {
    CControlUI* control = Find(std::wstring(controlName).c_str());
    if (control && control->GetUserData() == L"videopicture" && m_bPlayWndBuilt)
        Grid().MaximizePlayWnd(control);
}

// A right click opens the equaliser from the sound buttons or a filter's pop-up from its option; a
// left click on the option applies the fixed mask instead. The sound names are compared without
// regard to case, the option names exactly.
void CZVDrivingRecord::OnRButtonUpMsg(const CDuiString& controlName) {
    const std::wstring name = controlName;
    if (name.empty()) {
        LogInfoA(ZV_LOG_LOCATION("CZVDrivingRecord::OnRButtonUpMsg"), "btnName Null");
        return;
    }
    if (zv::EqualsNoCase(name, L"Driving_Btn_Sound") || zv::EqualsNoCase(name, L"Driving_Btn_SoundClose")) {
        if (m_bPlayWndBuilt) Grid().showEqualizeDlg();
    } else if (name == L"Driving_Option_GSensor") {
        ShowFilterPopup(m_pGSensorWnd, true, Find(name.c_str()));
    } else if (name == L"Driving_Option_IOUrgentWarn") {
        ShowFilterPopup(m_pWarningWnd, false, Find(name.c_str()));
    } else {
        LogInfoA(ZV_LOG_LOCATION("CZVDrivingRecord::OnRButtonUpMsg"), "RightBtn:%s",
                 WStringToString(name).c_str());
    }
}

// The pop-up is made at its first use and kept in the member passed by reference, so later calls
// show the same one again. A maker that returns null leaves the member empty, and the next right
// click tries again.
void CZVDrivingRecord::ShowFilterPopup(std::unique_ptr<FilterPopup>& popup, bool gSensor,
                                       CControlUI* option) {
    if (!option) return;
    if (!popup) {
        popup = gSensor ? MakeGSensorPopup() : MakeWarningPopup();
        if (!popup) return;
        popup->SetTargetPaintManager(m_pMainManager);
    }
    // The option's position is relative to the page window, while the pop-up is placed on the
    // screen. With the window's client area starting at 100, 50, a corner at 20, 30 becomes 120,
    // 80. Without a window the position is used unconverted.
    RECT anchor = option->GetPos();
    if (HWND window = PageWindow()) {
        const POINT topLeft = zv::win::ClientToScreen(window, POINT{anchor.left, anchor.top});
        const POINT bottomRight = zv::win::ClientToScreen(window, POINT{anchor.right, anchor.bottom});
        anchor = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    }
    popup->PlaceAbove(anchor);
    popup->ShowPopup();
}

// The test comes before the stop, so a drop without a usable first path does not end the running
// play. Further files are ignored.
void CZVDrivingRecord::OnDropFilesMsg(const std::vector<std::wstring>& files, POINT) {
    if (files.empty() || files.front().empty()) return;
    StopPlayBack();
    PlayOneRecordFile(files.front());
}

void CZVDrivingRecord::OnSetPlaySliderMsg() {
    if (m_bPlayWndBuilt) Grid().SetSlider();
    // HoldMapStart sets the count to 2: the first report brings it to 1, the second to 0, which
    // releases the map. At 0 the first test fails, so later reports only move the slider.
    if (m_mapStartReports > 0 && --m_mapStartReports == 0) ReleaseMapStart();
}

// The map is held before the count and the timer are set, so whichever ends first finds it held.
// If no timer can be had, the map is released at once, since a play without reports would
// otherwise hold it for good.
void CZVDrivingRecord::HoldMapStart() {
    m_RecordPlayBack.HoldMapStart();
    m_mapStartReports = 2;
    if (!m_hMessageWnd || !zv::win::SetTimer(m_hMessageWnd, kMapStartTimer, kMapStartBoundMs))
        ReleaseMapStart();
}

// Called by the second progress report or by the timer. Whichever comes first resets the count and
// kills the timer, so the other does not release the map a second time.
void CZVDrivingRecord::ReleaseMapStart() {
    m_mapStartReports = 0;
    if (m_hMessageWnd) zv::win::KillTimer(m_hMessageWnd, kMapStartTimer);
    m_RecordPlayBack.ReleaseMapStart();
}

void CZVDrivingRecord::OnBackupProgressMsg() {
    EndBackUp();
}

// The row is owned by this call: without a record-log pane it is destroyed on return, so the
// sender need not free it.
void CZVDrivingRecord::OnRecordLogMsg(std::unique_ptr<CControlUI> row) {
    if (m_pRecordLog) m_pRecordLog->OnAddRowMsg(std::move(row));
}

// The mask chosen in the pop-up is used in place of the fixed kGSensorMask. No mask leaves the
// timeline as it is, but a mask of 0 counts as given and shows the day as record info does.
void CZVDrivingRecord::OnGSensorFilterMsg(std::optional<int> mask) {
    if (auto* option = FindAs<COptionUI>(L"Driving_Option_GSensor")) option->Selected(true, false);
    if (mask) ShowOneDayKRDInfoToTimeline(static_cast<uint32_t>(*mask));
}

// Works as OnGSensorFilterMsg does, for the IO and urgent alarms: the option is selected in both
// cases, and the day is shown again only when a mask came with the message.
void CZVDrivingRecord::OnWarnFilterMsg(std::optional<int> mask) {
    if (auto* option = FindAs<COptionUI>(L"Driving_Option_IOUrgentWarn")) option->Selected(true, false);
    if (mask) ShowOneDayKRDInfoToTimeline(static_cast<uint32_t>(*mask));
}
