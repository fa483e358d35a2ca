#pragma once
// The driving-record page: the main page of the player window. It searches recordings on a recorder disk or
// in a local folder, lists the devices found, shows a device's days on the calendar and a day's recordings on
// the timeline, turns a double click on the timeline into a time play of the grid, a cut request into batch
// jobs, and the play windows' attach records into the car on the map. It holds the playback pane with the
// grid and the map, the timeline, the calendar, the storage and device panes, the filter pop-ups, and the
// record-log, backup and analysis pages, which it switches.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/window_api.h"
#include "player/base/ui/dui_child_dlg.h"
#include "player/export/core/cut_jobs.h"
#include "player/export/ui/cut_dialogs.h"
#include "player/export/ui/engine_media_writer.h"
#include "player/pages/core/attach_records.h"
#include "player/pages/core/page_gates.h"
#include "player/pages/core/page_services.h"
#include "player/pages/core/record_path.h"
#include "player/pages/core/search_roads.h"
#include "player/pages/core/timeline_services.h"
#include "player/pages/ui/page_panes.h"
#include "player/pages/ui/pane_makers.h"
#include "player/pages/ui/record_play_back.h"
#include "player/play/ui/play_wnd_dlg.h"
#include "player/search/core/search_record_file.h"
#include "player/search/ui/storage_info.h"

class CZVMainFrmDlg;

// The text colours of the selected and the other mode options.
inline constexpr DWORD kSelectedModeColour = 0x1E90FFFF;
inline constexpr DWORD kModeColour = 0xFFFFFFFF;

class CZVDrivingRecord : public CDuiChildDlg,
                         public DrivingRecordServices,
                         public PlayTimelineServices,
                         private zv::win::MessageHandler {
public:
    CZVDrivingRecord();
    // Joins the search thread first.
    ~CZVDrivingRecord() override;
    CZVDrivingRecord(const CZVDrivingRecord&) = delete;
    CZVDrivingRecord& operator=(const CZVDrivingRecord&) = delete;

    void SetMainFrame(CPaintManagerUI* mainManager, CZVMainFrmDlg* mainFrame);
    // Before the skin is built: who makes the timeline and the calendar.
    void SetDayPaneMakers(DayPaneMakers makers) { m_dayPaneMakers = std::move(makers); }
    CZVMainFrmDlg* GetMainFrame() const { return m_pMainFrame; }
    // The skin's custom classes: "PageWnd" (exactly) the pages' container with the playback pane, the record
    // log, backup and analysis pages; "TimelineWnd" and "ZVCalendar" their panes' containers; "MyImage".
    CControlUI* CreateControl(const wchar_t* className) override;

    // Once the skin is built and placed.
    void InitWindow();
    void SetDrivingRecordText();
    void OnNotify(TNotifyUI& notification);
    // Page 1 driving record, 2 record log, 3 backup, 4 analysis.
    void ShowDrivingPage(int page);
    // After a page switch: the page's search again, once the switch is drawn.
    void RefreshPageData();
    void StopPlayBack();
    void ReleasePlayDecoder();
    // Stops a running backup as the backup page's end button does (nothing when none runs).
    void EndBackUp();
    void ShowTimelinePane(bool on);
    void ShowMapPane(bool on);
    void ShowSearchPane(bool on);
    void SetFullScreenLayout(bool on);
    void PlayOrPause();
    void SetPlayWndType(int highestChannel);
    void SetPlayWndTypeByDay(const DayRecordMap& day);
    void RestorePlayWndType();
    void UpdateStorageInfo();

    // The settings dialog's changes.
    void UpdateMapType(int mapType);
    void UpdateMapUserKey();
    void UpdateConvertGps(int convert);
    void UpdateMediaInfoShow(int show);
    void UpdateVideoScale(int scale);
    void UpdatePlayWndTool(int show);

    // The searches.
    void StartSearchThread();
    void SearchLocalFileMode();
    void ShowDeviceCalendar(const DeviceRecordEntry& device);
    void FillMoveDiskCombo(const DiskVolumeMap& disks);
    void ShowMoveDiskCombo(bool visible);
    // Plays the file in window 1, alone in the grid; a recording goes onto the timeline.
    void PlayOneRecordFile(std::wstring path) override;
    void PlayFolder(const std::wstring& folder);

    // The day view and the time play.
    void ShowOneDayKRDInfoToTimeline(uint32_t typeMask);
    static void OnDbClilcKTimeLine(void* page);
    void SearchRecordTodbClickTimeLine(uint32_t picked, int year, int month, int day);

    // The main frame's routed messages.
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
    // The filter pop-ups' event types; without them only the option is selected.
    void OnGSensorFilterMsg(std::optional<int> mask);
    void OnWarnFilterMsg(std::optional<int> mask);

    // What the play windows ask of the page.
    void ShowMediaAttachInfo(const std::wstring& text, const uint8_t* record) override;
    int PostNeedVideoPassword(int code) override;
    void GetEventTextByTime(int second, char* buffer, int size, int* length) override;
    void ClearMapHistoryLine() override;
    void ClearAttachRecords() override;
    void SetTimelineSelectMode(bool on) override;

    // What the grid asks of the calendar, the timeline and the cut search.
    void LoadSingleFileToTimeline(const std::wstring& path, uint32_t start, uint32_t end,
                                  int channel) override;
    void ClearTimeline() override;
    void GetCalendarSelectDate(int& year, int& month, int& day) override;
    void GetTimelineSelectTime(uint32_t& start, uint32_t& end) override;
    int GetTimelineChannelCount() override;
    bool SearchCutRecordInfo(const CutRequest& request) override;

    CPlayWndDlg& GetPlayWndDlg() { return m_RecordPlayBack.GetPlayWndDlg(); }
    CRecordPlayBack& GetRecordPlayBack() { return m_RecordPlayBack; }
    CSearchRecordFile& GetSearch() { return *m_pSearch; }
    // The search the page runs (tests give one over volumes of their own); before the first search.
    void SetSearch(std::unique_ptr<CSearchRecordFile> search) { m_pSearch = std::move(search); }
    // The panes; null while absent.
    TimelinePane* GetTimeline() const { return m_pTimeline.get(); }
    CalendarPane* GetCalendar() const { return m_pCalendar.get(); }
    RecordLogPane* GetRecordLog() const { return m_pRecordLog.get(); }
    int GetCurrentPage() const { return m_nCurrentPage; }
    const std::wstring& GetDeviceKey() const { return m_strDeviceKey; }
    const DayRecordMap& GetDayMap() const { return m_mapDay; }
    bool IsSearchRunning() const { return m_searchGate.Running(); }
    // The searches started on the search thread since the page was made.
    int SearchesStarted() const { return m_nSearchesStarted; }
    bool IsInitialised() const { return m_bInitialised; }
    // Until the search thread has ended.
    void WaitForSearch();
    // The double click's wait before the time play is built (40 ms).
    static constexpr int kDoubleClickWaitMs = 40;

private:
    CControlUI* Find(const wchar_t* name) const;
    template <class Control>
    Control* FindAs(const wchar_t* name) const {
        return dynamic_cast<Control*>(Find(name));
    }
    void ShowControl(const wchar_t* name, bool show) const;
    void SetTextColour(const wchar_t* name, DWORD colour) const;
    bool IsTicked(COptionUI* option) const { return option && option->IsSelected(); }
    zv::pages::SearchTypes ChosenTypes() const;
    HWND PageWindow() const;
    void ShowMessage(const wchar_t* textKey);
    CPlayWndDlg& Grid() { return m_RecordPlayBack.GetPlayWndDlg(); }
    RecordPathContext PathContext();

    CControlUI* CreatePageContainer();
    CControlUI* CreateTimelineContainer();
    CControlUI* CreateCalendarContainer();
    void InitInfoPanes();
    void InitDateOptions();

    // Notifications.
    void OnClickRecordInfo();
    void OnFilterOption(const wchar_t* name, uint32_t mask);
    void OnDeviceChosen();
    void OnDiskChosen();
    void OpenFileDialog();
    void ShowFilterPopup(std::unique_ptr<FilterPopup>& popup, bool gSensor, CControlUI* option);
    void SelectModeOption(const wchar_t* selected);
    void ShowEventOptionsForTypes();

    // Searches. A search's work runs on the search thread and returns what the UI thread then shows; one at
    // a time ("Search_Execute" otherwise), the page disabled and the busy label shown meanwhile.
    using SearchWork = std::function<std::function<void()>()>;
    bool RunOnSearchThread(SearchWork work);
    void ShowDiskSearchOutcome(const zv::pages::DiskSearchOutcome& outcome);
    void ShowBusy(bool busy);
    void FillDeviceCombo(const std::vector<std::wstring>& devices);
    void EmptyDeviceCombo();
    void SearchLocalFolder(const zv::pages::SearchTypes& types);
    // The device log's days on the calendar; none: nothing shown.
    void ShowDeviceLog(const DeviceRecordEntry* deviceLog);
    void SetSingleFileGUIInfo(int mode, const std::wstring& path);
    void PlayRpoFile(const std::wstring& path);
    void ShowWindowOnePlaying();

    // The double click, after its wait.
    void ServeDoubleClick();
    LRESULT OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    static constexpr UINT_PTR kDoubleClickTimer = 1;

    // A recording given to the program shows its first picture before the web map's engine starts: the map
    // starts at the play's second progress report (the first picture has been shown by then), or once the
    // bound has passed when the play reports none.
    void HoldMapStart();
    void ReleaseMapStart();
    static constexpr UINT_PTR kMapStartTimer = 2;
    static constexpr unsigned kMapStartBoundMs = 2000;
    int m_mapStartReports = 0;  // progress reports still to come before the held map starts

    CPaintManagerUI* m_pMainManager = nullptr;
    CZVMainFrmDlg* m_pMainFrame = nullptr;
    CComboUI* m_pDeviceCombo = nullptr;
    CComboUI* m_pDiskCombo = nullptr;
    CTabLayoutUI* m_pTabLayout = nullptr;
    CTabLayoutUI* m_pInfoTabs = nullptr;
    COptionUI* m_pOptionAll = nullptr;
    COptionUI* m_pOptionAlarm = nullptr;
    COptionUI* m_pOptionEvent = nullptr;
    std::unique_ptr<CSearchRecordFile> m_pSearch;
    zv::pages::AttachQueue m_attachQueue;
    std::wstring m_strDeviceKey;
    int m_nWindowCount = 4;
    CContainerUI* m_pPageContainer = nullptr;
    int m_nCurrentPage = 1;
    DeviceRecordEntry m_selectedDevice;
    DayRecordMap m_mapDay;
    DayPaneMakers m_dayPaneMakers;
    std::unique_ptr<TimelinePane> m_pTimeline;
    CStorageInfo m_StorageInfo;
    std::unique_ptr<DeviceInfoPane> m_pDeviceInfo;
    std::unique_ptr<CalendarPane> m_pCalendar;
    std::unique_ptr<FilterPopup> m_pGSensorWnd;
    std::unique_ptr<FilterPopup> m_pWarningWnd;
    std::unique_ptr<RecordLogPane> m_pRecordLog;
    std::unique_ptr<BackupPage> m_pBackupMedia;
    std::unique_ptr<AnalysisPage> m_pAnalysisMedia;
    // Before the grid: its windows' workers run the cut jobs until they end.
    zv::cut::EngineMediaWriters m_mediaWriters;
    CutJobs m_cutJobs{&m_mediaWriters};
    CutDialogs m_cutDialogs;
    zv::pages::SearchGate m_searchGate;
    zv::pages::DoubleClickGate m_doubleClickGate;
    bool m_bPlayWndBuilt = false;
    bool m_bInitialised = false;
    int m_nSearchesStarted = 0;
    int m_nRefreshes = 0;          // page switches; a switch's search runs only while no later one came
    HWND m_hMessageWnd = nullptr;  // the timer's and the hand-overs' window, gone with the page
    std::jthread m_searchThread;
    CRecordPlayBack m_RecordPlayBack;  // last: its grid's workers call the page until it is gone
};
