// The driving-record page's day view, the time play a double click on the timeline starts, the cut search,
// and what the grid asks of the calendar and the timeline.
#include "player/base/core/log.h"
#include "player/base/core/record_time.h"
#include "player/pages/core/cut_search.h"
#include "player/pages/core/day_view.h"
#include "player/pages/ui/driving_record.h"
#include "player/shell/core/system_config.h"

// Turns the chosen calendar day into what the timeline shows and the grid plays.
// ShowOneDayKRDInfoToTimeline fills m_mapDay from the selected device, filtered by event type, and
// a later double click on the timeline builds its play jobs from that same map, so a day must be
// shown before it can be played. The double click passes a gate and a short timer before
// ServeDoubleClick reads the date and cursor. A cut request instead searches the whole selected
// device. Both hand their jobs to the grid after setting its layout and shared clock.
RecordPathContext CZVDrivingRecord::PathContext() {
    RecordPathContext context;
    for (int i = 0; i < CSearchRecordFile::kMaxRoots; ++i)
        context.roots.push_back(m_pSearch->GetRootPathByIndex(i));
    context.deviceText = m_pDeviceCombo ? std::wstring(m_pDeviceCombo->GetText()) : std::wstring();
    if (m_bPlayWndBuilt) context.lastOpenedPath = Grid().Core().PlayPath();
    return context;
}

// Mask 0 is what the record-info option and a newly picked day pass; the filter options pass their
// event bits. Without a selected date nothing changes except m_strDeviceKey, which follows the
// device combo.
void CZVDrivingRecord::ShowOneDayKRDInfoToTimeline(uint32_t typeMask) {
    if (m_pDeviceCombo && m_pDeviceCombo->GetCurSel() >= 0) m_strDeviceKey = m_pDeviceCombo->GetText();
    int year = 0, month = 0, day = 0;
    if (!m_pCalendar || !m_pCalendar->GetSelectDate(&year, &month, &day)) {
        LogInfoA(ZV_LOG_LOCATION("CZVDrivingRecord::ShowOneDayKRDInfoToTimeline"), "No selected year");
        return;
    }
    // Cleared before the lookup, so a day without recordings leaves nothing for a double click to
    // play.
    m_mapDay.clear();
    const DayRecordMap shown = zv::pages::DayOf(m_selectedDevice, year, month, day);
    if (shown.empty()) {
        LogInfoA(ZV_LOG_LOCATION("CZVDrivingRecord::ShowOneDayKRDInfoToTimeline"), "No krd file");
        return;
    }
    // The record-log page gets the unfiltered day and the running play goes on. m_mapDay stays
    // empty in this case.
    if (m_nCurrentPage == 2) {
        if (m_pRecordLog) m_pRecordLog->ShowDeviceLog(shown);
        return;
    }
    ClearAttachRecords();
    if (m_bPlayWndBuilt) Grid().StopAllPlay();
    // The layout follows the whole day, not the filtered one, so changing the filter does not
    // change the number of windows.
    SetPlayWndTypeByDay(shown);
    if (m_pTimeline) m_pTimeline->ClearSegments();
    m_mapDay = zv::pages::FilterDayByType(shown, typeMask);
    // A filter that matches nothing leaves the timeline with the segments just cleared.
    if ((typeMask == 0 || !m_mapDay.empty()) && m_pTimeline) m_pTimeline->ShowTimelineWndByFile(m_mapDay);
}

// The page comes as a plain pointer because this is a static callback. The gate lets one double
// click through at a time, and ServeDoubleClick closes it again. Without a message window or a
// timer the click is served at once instead of being lost.
void CZVDrivingRecord::OnDbClilcKTimeLine(void* page) {
    auto* self = static_cast<CZVDrivingRecord*>(page);
    if (!self) return;
    switch (self->m_doubleClickGate.Begin()) {
        case zv::pages::DoubleClickGate::Start::kTimeError:
            self->ShowMessage(L"Record_Msg_TimeError");
            return;
        case zv::pages::DoubleClickGate::Start::kAlreadyBusy:
            LogInfoA(ZV_LOG_LOCATION("CZVDrivingRecord::OnDbClilcKTimeLine"), "already Search File,return");
            return;
        case zv::pages::DoubleClickGate::Start::kStart:
            break;
    }
    // The rest of the double click's messages go by first; the play is built when the timer fires.
    if (!self->m_hMessageWnd ||
        !zv::win::SetTimer(self->m_hMessageWnd, kDoubleClickTimer, kDoubleClickWaitMs))
        self->ServeDoubleClick();
}

LRESULT CZVDrivingRecord::OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == zv::win::WM_TIMER && wParam == kDoubleClickTimer) {
        // A window timer repeats until it is killed, so it goes first; otherwise the play would be
        // built anew every 40 ms.
        zv::win::KillTimer(hwnd, kDoubleClickTimer);
        ServeDoubleClick();
        return 0;
    }
    if (message == zv::win::WM_TIMER && wParam == kMapStartTimer) {
        ReleaseMapStart();
        return 0;
    }
    return zv::win::DefWindowProc(hwnd, message, wParam, lParam);
}

// Reads the date and the cursor, joins them into one time and starts the play there. A missing
// calendar, date, timeline or cursor leaves the current play running.
void CZVDrivingRecord::ServeDoubleClick() {
    m_doubleClickGate.SetTimelinePlay(true);
    int year = 0, month = 0, day = 0;
    int second = -1;
    if (m_pCalendar && m_pCalendar->GetSelectDate(&year, &month, &day) && m_pTimeline &&
        m_pTimeline->GetCursorTime(&second) && second >= 0) {
        LogInfoA(ZV_LOG_LOCATION("CZVDrivingRecord::OnDbClilcKTimeLine"), "GetdbClickTimeLineTime");
        SYSTEMTIME picked{};
        picked.wYear = static_cast<uint16_t>(year);
        picked.wMonth = static_cast<uint16_t>(month);
        picked.wDay = static_cast<uint16_t>(day);
        // The cursor counts seconds from midnight: 3725 gives hour 1, then 125 / 60 is minute 2,
        // and 3725 % 60 is second 5.
        picked.wHour = static_cast<uint16_t>(second / 3600);
        picked.wMinute = static_cast<uint16_t>(second % 3600 / 60);
        picked.wSecond = static_cast<uint16_t>(second % 60);
        uint64_t seconds = 0;
        SystemTimeToTime(picked, seconds);
        // The old play ends and its decoder is released before the search gives the grid new jobs.
        StopPlayBack();
        ReleasePlayDecoder();
        SearchRecordTodbClickTimeLine(static_cast<uint32_t>(seconds), year, month, day);
    }
    // Reached on both paths, so a double click that found no date or cursor does not leave the
    // gate busy.
    m_doubleClickGate.End();
}

// Plays from m_mapDay, so with a filter on, only the recordings it left are considered. The picked
// time and the date must belong to the day shown.
void CZVDrivingRecord::SearchRecordTodbClickTimeLine(uint32_t picked, int year, int month, int day) {
    LogInfoA(ZV_LOG_LOCATION("CZVDrivingRecord::SearchRecordTodbClickTimeLine"),
             "SearchRecordTodbClickTimeLine");
    if (zv::pages::DayOf(m_selectedDevice, year, month, day).empty()) return;
    if (m_mapDay.empty()) {
        LogInfoA(ZV_LOG_LOCATION("CZVDrivingRecord::SearchRecordTodbClickTimeLine"), "No Play File");
        return;
    }
    if (!m_bPlayWndBuilt) return;
    // A grid already in the rpo play type keeps it; every other type becomes time play.
    Grid().SetPlayType(Grid().GetPlayType() == kPlayTypeRpo ? kPlayTypeRpo : kPlayTypeTimePlay);
    ClearMapHistoryLine();
    const zv::pages::TimePlayJobs play =
        zv::pages::BuildTimePlayJobs(m_mapDay, picked, PathContext(), year, month, day);
    if (play.jobs.empty()) return;
    LogInfoA(ZV_LOG_LOCATION("CZVDrivingRecord::SearchRecordTodbClickTimeLine"), "SetPlayWndType");
    SetPlayWndType(play.highestChannel);
    Grid().Core().AddPlaySlider(0, 0, 0);
    // The clock and the progress range are set before the jobs are added, so the windows start
    // with the new times.
    SharedPlayState& clock = Grid().State();
    clock.m_sStartTime = play.startTime;
    clock.m_sEndTime = play.endTime;
    clock.m_sCurrTime = play.currTime;
    Grid().Core().SetiProgressTimeRange(play.startTime, play.endTime);
    Grid().AddFileInfo(play.jobs, PLAYCONTROL_TIMEPLAY);
}

// Returns true only once the jobs are with the grid; a refused request shows a message, while a
// missing grid just gives false. The search reads m_selectedDevice rather than m_mapDay, so the
// timeline's event filter does not limit a cut.
bool CZVDrivingRecord::SearchCutRecordInfo(const CutRequest& request) {
    zv::pages::CutSearchInput input;
    input.device = &m_selectedDevice;
    input.timelineRows = GetTimelineChannelCount();
    input.paths = PathContext();
    input.saveDir = request.outputFolder;
    input.deviceKey = m_strDeviceKey;
    // Zero means no time was selected, as GetTimelineSelectTime gives without a date. The end must
    // be later than the start, so 100 to 100 is refused.
    if (request.start == 0 || request.end == 0 || request.end <= request.start) {
        ShowMessage(L"Cut_Time_Error");
        return false;
    }
    if (request.channelMask == 0) {
        ShowMessage(L"Cut_CHN_Error");
        return false;
    }
    g_SysTemInfo.strSaveFilePath = request.outputFolder;
    zv::PublishSystemInfo();
    if (m_bPlayWndBuilt) Grid().SetPlayType(kPlayTypeBatch);
    const zv::pages::CutSearchResult result = zv::pages::SearchCutRecordInfo(request, input);
    if (result.error != zv::pages::CutSearchError::kNone) {
        ShowMessage(result.error == zv::pages::CutSearchError::kTime ? L"Cut_Time_Error" : L"Cut_CHN_Error");
        return false;
    }
    if (!m_bPlayWndBuilt) return false;
    Grid().Core().AddPlaySlider(0, 0, 0);
    Grid().SetPlayWndLayout(zv::pages::PlayWndLayoutFor(result.highestChannel), true);
    SharedPlayState& clock = Grid().State();
    clock.m_sStartTime = result.startTime;
    clock.m_sEndTime = result.endTime;
    // A cut's clock begins at its start time, while a time play takes its current time from the
    // built jobs.
    clock.m_sCurrTime = result.startTime;
    Grid().Core().AddBatchFileInfo(result.jobs);
    return true;
}

void CZVDrivingRecord::ClearTimeline() {
    if (m_pTimeline) m_pTimeline->ClearSegments();
    if (m_pCalendar) m_pCalendar->ClearAll();
}

// Gives three zeros when there is no calendar or no selected date; GetTimelineSelectTime tests the
// year for this.
void CZVDrivingRecord::GetCalendarSelectDate(int& year, int& month, int& day) {
    year = month = day = 0;
    if (m_pCalendar && !m_pCalendar->GetSelectDate(&year, &month, &day)) year = month = day = 0;
}

// Both times stay 0 without a timeline or a date, which SearchCutRecordInfo then refuses as a time
// error.
void CZVDrivingRecord::GetTimelineSelectTime(uint32_t& start, uint32_t& end) {
    start = end = 0;
    int year = 0, month = 0, day = 0;
    GetCalendarSelectDate(year, month, day);
    if (!m_pTimeline || year == 0) return;
    int from = 0, to = 0;
    m_pTimeline->GetSelectTime(year, month, day, &from, &to);
    start = static_cast<uint32_t>(from);
    end = static_cast<uint32_t>(to);
}

int CZVDrivingRecord::GetTimelineChannelCount() {
    return m_pTimeline ? m_pTimeline->GetRowCount() : 0;
}

void CZVDrivingRecord::SetTimelineSelectMode(bool on) {
    if (m_pTimeline) m_pTimeline->SetSelectMode(on);
}
