#pragma once
// The driving-record page as far as the main frame uses it so far: it builds its skin, hosts the grid of play
// windows, plays a single recording in window 1, keeps what the main frame hands it and notes each call, so
// that the frame's routing can be seen working. It stands in for its calendar and timeline, which note what
// the grid asks of them. The search and the other pages fill it in.

#include <memory>
#include <string>
#include <vector>

#include "player/base/ui/dui_child_dlg.h"
#include "player/export/core/cut_jobs.h"
#include "player/export/ui/cut_dialogs.h"
#include "player/export/ui/engine_media_writer.h"
#include "player/pages/core/page_services.h"
#include "player/pages/core/timeline_services.h"
#include "player/pages/ui/page_panes.h"
#include "player/pages/ui/record_play_back.h"
#include "player/play/ui/play_wnd_dlg.h"

class CZVMainFrmDlg;

class CZVDrivingRecord : public CDuiChildDlg, public DrivingRecordServices, public PlayTimelineServices {
public:
    void SetMainFrame(CPaintManagerUI* mainManager, CZVMainFrmDlg* mainFrame);
    CZVMainFrmDlg* GetMainFrame() const { return m_pMainFrame; }
    CControlUI* GetRoot() const { return m_pRoot; }
    // The skin's custom classes: "PageWnd" (exactly) the pages' container with the playback pane, the record
    // log, backup and analysis pages; "TimelineWnd" and "ZVCalendar" their panes' containers.
    CControlUI* CreateControl(const wchar_t* className) override;

    // Builds the play grid into the play area, then plays the file named on the command line, when there is
    // one.
    void InitWindow();
    void OnNotify(TNotifyUI& notification);
    void SetDrivingRecordText();
    void UpdateMapType(int mapType);
    void UpdateMapUserKey();
    void UpdateConvertGps(int convert);
    void UpdateMediaInfoShow(int show);
    void UpdateVideoScale(int scale);
    void UpdatePlayWndTool(int show);
    void ShowDrivingPage(int page);
    void RefreshPageData();
    void StopPlayBack();
    void ReleasePlayDecoder();
    void SetFullScreenLayout(bool on);
    void PlayOrPause();
    // Plays the file in window 1, alone in the grid; a ".krd" recording goes onto the timeline. A ".rpo"
    // recording plays the same way until the page searches its disk.
    void PlayOneRecordFile(std::wstring path) override;
    void OnLButtonDownMsg(const CDuiString& controlName);
    void OnLButtonDbClickMsg(const CDuiString& controlName);
    void OnRButtonUpMsg(const CDuiString& controlName);
    // The dropped files; the first one is played.
    void OnDropFilesMsg(const std::vector<std::wstring>& files, POINT screenPoint);
    void OnSetPlaySliderMsg();
    void OnSetMediaAttachInfo();
    void OnBackupProgressMsg();
    // A new row for the record-log list, which takes it.
    void OnRecordLogMsg(std::unique_ptr<CControlUI> row);
    void OnGSensorFilterMsg(int mask);
    void OnWarnFilterMsg(int mask);

    // What the play windows ask of the page. The map, the timeline and the event list are not here yet:
    // their calls answer nothing.
    void ShowMediaAttachInfo(const std::wstring& text, const uint8_t* record) override;
    // Asks the main frame for the video password.
    int PostNeedVideoPassword(int code) override;
    void GetEventTextByTime(int second, char* buffer, int size, int* length) override;
    void ClearMapHistoryLine() override;
    void ClearAttachRecords() override;
    void SetTimelineSelectMode(bool on) override;

    // What the grid asks of the calendar, the timeline and the cut search. Until they are built, the page
    // notes each call; nothing is selected, the timeline has no rows (the grid takes sixteen) and a cut
    // search finds nothing.
    void LoadSingleFileToTimeline(const std::wstring& path, uint32_t start, uint32_t end,
                                  int channel) override;
    void ClearTimeline() override;
    void GetCalendarSelectDate(int& year, int& month, int& day) override;
    void GetTimelineSelectTime(uint32_t& start, uint32_t& end) override;
    int GetTimelineChannelCount() override;
    bool SearchCutRecordInfo(const CutRequest& request) override;

    CPlayWndDlg& GetPlayWndDlg() { return m_RecordPlayBack.GetPlayWndDlg(); }
    CRecordPlayBack& GetRecordPlayBack() { return m_RecordPlayBack; }
    // The panes; null while absent.
    TimelinePane* GetTimeline() const { return m_pTimeline.get(); }
    CalendarPane* GetCalendar() const { return m_pCalendar.get(); }
    RecordLogPane* GetRecordLog() const { return m_pRecordLog.get(); }

    // Every call in order, as "Name" or "Name:argument".
    const std::vector<std::wstring>& Calls() const { return m_calls; }
    const std::vector<std::wstring>& PlayedFiles() const { return m_playedFiles; }

private:
    void Note(const std::wstring& call) { m_calls.push_back(call); }
    void OnPlayWndMenu(bool showMediaInfo);
    CControlUI* CreatePageContainer();
    CControlUI* CreateTimelineContainer();
    CControlUI* CreateCalendarContainer();
    static void OnDbClilcKTimeLine(void* page);
    CPlayWndDlg& Grid() { return m_RecordPlayBack.GetPlayWndDlg(); }

    CPaintManagerUI* m_pMainManager = nullptr;
    CZVMainFrmDlg* m_pMainFrame = nullptr;
    std::vector<std::wstring> m_calls;
    std::vector<std::wstring> m_playedFiles;
    bool m_bPlayWndBuilt = false;
    CContainerUI* m_pPageContainer = nullptr;
    std::unique_ptr<TimelinePane> m_pTimeline;
    std::unique_ptr<CalendarPane> m_pCalendar;
    std::unique_ptr<DeviceInfoPane> m_pDeviceInfo;
    std::unique_ptr<FilterPopup> m_pGSensorWnd;
    std::unique_ptr<FilterPopup> m_pWarningWnd;
    std::unique_ptr<RecordLogPane> m_pRecordLog;
    std::unique_ptr<BackupPage> m_pBackupMedia;
    std::unique_ptr<AnalysisPage> m_pAnalysisMedia;
    // Before the grid: its windows' workers run the cut jobs until they end.
    zv::cut::EngineMediaWriters m_mediaWriters;
    CutJobs m_cutJobs{&m_mediaWriters};
    CutDialogs m_cutDialogs;
    CRecordPlayBack m_RecordPlayBack;  // last: its grid's workers call the page until it is gone
};
