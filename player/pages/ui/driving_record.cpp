/*
 * Assembles the driving-record page and steers its panes. The skin's custom elements come through
 * CreateControl, which builds the playback, log, backup, analysis, timeline and calendar panes;
 * InitWindow then needs the finished root to find controls, build the play grid and start the map.
 * ShowDrivingPage switches between the four pages, and RefreshPageData stops playback and queues a
 * new search on the message loop. The grid may be used only once m_bPlayWndBuilt is set, so calls
 * to it are guarded by that flag. Controls are looked up by name, and ones the skin lacks are
 * mostly skipped.
 */
#include "player/pages/ui/driving_record.h"

#include <ctime>
#include <functional>
#include <utility>

#include "player/base/core/gps_correction.h"
#include "player/base/core/language_text.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/base/ui/message_dialog.h"
#include "player/pages/core/day_view.h"
#include "player/pages/ui/my_image.h"
#include "player/pages/ui/pane_makers.h"
#include "player/shell/core/system_config.h"
#include "player/shell/ui/main_frame.h"

namespace {

// Builds the page's skin into the container, hidden, and initialises it once built.
void AddHiddenPage(CContainerUI* container, CDuiChildDlg& page, const wchar_t* skinFile,
                   const std::function<void()>& init) {
    // A page whose skin does not load is neither initialised nor added.
    if (!page.LoadSkinXml(skinFile)) return;
    page.GetRoot()->SetVisible(false);
    init();
    container->Add(page.GetRoot());
}

// Each captioned control and the language key of its text.
constexpr std::pair<const wchar_t*, const wchar_t*> kCaptions[] = {
    {L"Driving_Label_Type", L"Record_Label_PATH"},
    {L"Driving_Label_CarNumber", L"Record_Label_CarNumber"},
    {L"Driving_Option_Alarm", L"Record_Label_Alarm"},
    {L"Driving_Option_Event", L"Record_Label_Event"},
    {L"Driving_Label_Chn", L"Record_Label_Chn"},
    {L"Driving_Label_Event", L"Record_Label_Type"},
    {L"Driving_Label_Disk", L"Main_Combox_MovingDisk2"},
    {L"Driving_Option_All", L"Record_Label_All"},
    {L"Driving_Label_Move", L"Record_Label_Move"},
    {L"Driving_Storage", L"Record_Label_Storage"},
    {L"Driving_Device", L"Record_Label_DeviceInfo"},
    {L"Driving_Option_MoveHD", L"Main_Combox_MovingDisk"},
    {L"Driving_Option_LocalFile", L"Main_Combox_LocalFile"},
    {L"Driving_Option_RecordInfo", L"Record_Btn_RecordInfo"},
    {L"Driving_Option_Speed", L"Record_Btn_Speed"},
    {L"Driving_Option_IOUrgentWarn", L"Driving_Option_IOUrgentWarn"},
    {L"Driving_Option_GSensor", L"Driving_Option_GSensor"},
};

}  // namespace

CZVDrivingRecord::CZVDrivingRecord() : m_pSearch(std::make_unique<CSearchRecordFile>()) {}

CZVDrivingRecord::~CZVDrivingRecord() {
    // The thread must be joined before its member is destroyed: destroying a joinable std::thread
    // ends the program.
    WaitForSearch();
    if (m_hMessageWnd) zv::win::DestroyWindow(m_hMessageWnd);
}

void CZVDrivingRecord::WaitForSearch() {
    // Blocks the caller until a running search ends. With no thread, or one already joined, it
    // returns at once.
    if (m_searchThread.joinable()) m_searchThread.join();
}

void CZVDrivingRecord::SetMainFrame(CPaintManagerUI* mainManager, CZVMainFrmDlg* mainFrame) {
    m_pMainManager = mainManager;
    m_pMainFrame = mainFrame;
}

CControlUI* CZVDrivingRecord::Find(const wchar_t* name) const {
    // A missing root and a root that is no container both give null, so callers test the result.
    auto* root = dynamic_cast<CContainerUI*>(m_pRoot);
    return root ? root->FindSubControl(name) : nullptr;
}

void CZVDrivingRecord::ShowControl(const wchar_t* name, bool show) const {
    if (CControlUI* control = Find(name)) control->SetVisible(show);
}

void CZVDrivingRecord::SetTextColour(const wchar_t* name, DWORD colour) const {
    if (CControlUI* control = Find(name)) control->SetTextColor(colour);
}

HWND CZVDrivingRecord::PageWindow() const {
    return m_pMainManager ? m_pMainManager->GetPaintWindow() : nullptr;
}

void CZVDrivingRecord::ShowMessage(const wchar_t* textKey) {
    ShowMessageDialog(m_pMainFrame, GetLangString(textKey).c_str(), GetLangString(L"Main_Msg_ClueOn").c_str(),
                      0, 48);
}

zv::pages::SearchTypes CZVDrivingRecord::ChosenTypes() const {
    // The alarm option has no part in this: just the All and Event options decide what is
    // searched.
    return zv::pages::SearchTypes{IsTicked(m_pOptionAll), IsTicked(m_pOptionEvent)};
}

// Makes the control for a custom element of the skin, and null for a name it does not know.
// PageWnd must match in case; the other names need not. A null class name is treated as empty and
// also gives null.
CControlUI* CZVDrivingRecord::CreateControl(const wchar_t* className) {
    const std::wstring name = className ? className : L"";
    if (name == L"PageWnd") return CreatePageContainer();
    if (zv::EqualsNoCase(name, L"TimelineWnd")) return CreateTimelineContainer();
    if (zv::EqualsNoCase(name, L"ZVCalendar")) return CreateCalendarContainer();
    if (zv::EqualsNoCase(name, L"MyImage")) return new CMyImageUI;
    return nullptr;
}

// The playback pane, then the record log (hidden), the backup and the analysis pages.
CControlUI* CZVDrivingRecord::CreatePageContainer() {
    auto* container = new CContainerUI;
    m_pPageContainer = container;
    m_RecordPlayBack.SetOwner(m_pMainManager, this);
    // The grid gets pointers to members of this page, so they must stay in place while the grid
    // can still use them.
    m_RecordPlayBack.GetPlayWndDlg().SetCutJobRunner(&m_cutJobs);
    m_RecordPlayBack.GetPlayWndDlg().SetCutDialogFactory(&m_cutDialogs);
    if (m_RecordPlayBack.LoadSkinXml(L"RecordPlayBack.xml")) container->Add(m_RecordPlayBack.GetRoot());
    // An existing pane is kept, so building the container again does not make a second one.
    if (!m_pRecordLog) m_pRecordLog = MakeRecordLogPane();
    if (m_pRecordLog) {
        m_pRecordLog->SetOwner(m_pMainManager, m_pMainFrame);
        AddHiddenPage(container, *m_pRecordLog, L"Log.xml", [this] { m_pRecordLog->InitLogList(); });
    }
    if (!m_pBackupMedia) m_pBackupMedia = MakeBackupPage();
    if (!m_pAnalysisMedia) m_pAnalysisMedia = MakeAnalysisPage();
    const std::pair<OwnedPage*, const wchar_t*> pages[] = {{m_pBackupMedia.get(), L"BackupMedia.xml"},
                                                           {m_pAnalysisMedia.get(), L"AnalysisMedia.xml"}};
    for (const auto& [owned, skin] : pages) {
        // The lambda captures this plain copy because C++17 does not let a lambda capture a
        // structured binding.
        OwnedPage* page = owned;
        if (!page) continue;
        page->SetPageOwner(m_pMainManager, this);
        AddHiddenPage(container, *page, skin, [page] { page->InitWindow(); });
    }
    return container;
}

// The timeline has one root and one place. Whichever of this method and InitInfoPanes comes first
// loads it; the other sees the root and leaves it alone.
CControlUI* CZVDrivingRecord::CreateTimelineContainer() {
    auto* container = new CContainerUI;
    if (!m_pTimeline)
        m_pTimeline = m_dayPaneMakers.timeline(&CZVDrivingRecord::OnDbClilcKTimeLine, m_pMainManager, this);
    if (m_pTimeline && !m_pTimeline->GetRoot() && m_pTimeline->LoadSkinXml(L"TimelineWnd.xml"))
        container->Add(m_pTimeline->GetRoot());
    return container;
}

CControlUI* CZVDrivingRecord::CreateCalendarContainer() {
    auto* container = new CContainerUI;
    if (!m_pCalendar) m_pCalendar = m_dayPaneMakers.calendar(m_pMainManager);
    if (m_pCalendar && m_pCalendar->LoadSkinXml(L"Calendar.xml")) {
        m_pCalendar->InitCalendar();
        container->Add(m_pCalendar->GetRoot());
    }
    return container;
}

void CZVDrivingRecord::InitWindow() {
    auto* page = dynamic_cast<CContainerUI*>(m_pRoot);
    // Runs once, and only with a root. A call that comes before the skin is built leaves the flag
    // clear, so a later one can still do the work.
    if (!page || m_bInitialised) return;
    m_bInitialised = true;
    // RefreshPageData posts its searches through this window, so it has to exist before the first
    // refresh.
    m_hMessageWnd = zv::win::CreateMessageWindow(this);
    m_pTabLayout = FindAs<CTabLayoutUI>(L"Driving_TabLayout");
    m_pInfoTabs = FindAs<CTabLayoutUI>(L"Driving_TabInfo");
    for (const wchar_t* hidden : {L"Driving_BtUp", L"Driving_BtLeft", L"Driving_BtRightSearch"})
        ShowControl(hidden, false);
    ShowControl(L"Driving_Btn_VisibleTool", false);
    // The result gates the use of Grid() here and in the later methods.
    m_bPlayWndBuilt = m_RecordPlayBack.BuildPlayWnd();
    if (m_bPlayWndBuilt)
        Grid().SetPlayControlUI(
            PlayControlButtons::Find(page, L"Driving_SliderWnd", L"Driving_Label_PlayTime"));
    m_pOptionAll = FindAs<COptionUI>(L"Driving_Option_All");
    m_pOptionAlarm = FindAs<COptionUI>(L"Driving_Option_Alarm");
    m_pOptionEvent = FindAs<COptionUI>(L"Driving_Option_Event");
    for (COptionUI* option : {m_pOptionAll, m_pOptionAlarm, m_pOptionEvent})
        if (option) option->Selected(true, false);
    InitDateOptions();
    const std::wstring file = zv::GetCmdLineFile();
    // Has to come before InitMapWindow, since a browser start can be held only while the browser
    // has not been requested. Without a file on the command line there is no first picture to
    // protect, and the map starts at once.
    if (!file.empty()) HoldMapStart();
    m_RecordPlayBack.InitMapWindow();
    LoadGpsOffsetTable(kGpsGridPoints);
    InitInfoPanes();
    if (m_bPlayWndBuilt) {
        m_RecordPlayBack.GetPlayContainer()->SetVisible(true);
        Grid().InitPlayWnd();
        Grid().StopAllPlay();
    }
    ShowControl(L"Driving_Ver_HDInfo", false);
    if (CControlUI* fullScreen = Find(L"Driving_Btn_FullScreen"))
        fullScreen->SetToolTip(GetLangString(L"PlayBack_ToolTip_FullScreen"));
    // Comes after InitPlayWnd and StopAllPlay; started earlier, the file would be stopped again by
    // them.
    if (!file.empty()) PlayOneRecordFile(file);
    SetDrivingRecordText();
    for (const wchar_t* hidden : {L"Driving_Option_Speed", L"Driving_Option_IO", L"Driving_Option_GSensor"})
        ShowControl(hidden, false);
    if (CControlUI* warn = Find(L"Driving_Option_IOUrgentWarn")) {
        warn->SetText(GetLangString(L"Driving_Option_IOUrgentWarn"));
        warn->SetVisible(false);
    }
    ShowMapPane(true);
}

// The year options show the current year; the months and days wait disabled.
void CZVDrivingRecord::InitDateOptions() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills the caller's own struct; localtime would share a static one between threads.
    localtime_r(&now, &local);
    // Just the first of the five year options is used; the others are hidden.
    for (int i = 1; i <= 5; ++i) {
        CControlUI* year = Find((L"Driving_Option_Year" + std::to_wstring(i)).c_str());
        if (!year) continue;
        year->SetUserData(L"OptionYear");
        // tm_year counts from 1900, so 125 shows as 2025.
        if (i == 1)
            year->SetText(std::to_wstring(local.tm_year + 1900));
        else
            year->SetVisible(false);
    }
    for (int i = 1; i <= 12; ++i) {
        if (CControlUI* month = Find((L"Driving_Option_Month" + std::to_wstring(i)).c_str()))
            month->SetEnabled(false);
    }
    // The skin may have 42 day options, six weeks of seven. No month goes past 31, so options 32
    // to 42 are hidden and the rest are just disabled.
    for (int i = 1; i <= 42; ++i) {
        if (CControlUI* day = Find((L"Driving_Option_Day" + std::to_wstring(i)).c_str())) {
            day->SetEnabled(false);
            if (i >= 32) day->SetVisible(false);
        }
    }
}

// The timeline under its tab, the storage and device panes under theirs.
void CZVDrivingRecord::InitInfoPanes() {
    // Does the work only when the skin's own timeline element has not already done it. The pane
    // goes in at index 0, the tab selected right after.
    if (!m_pTimeline)
        m_pTimeline = m_dayPaneMakers.timeline(&CZVDrivingRecord::OnDbClilcKTimeLine, m_pMainManager, this);
    if (m_pTimeline && !m_pTimeline->GetRoot() && m_pTimeline->LoadSkinXml(L"TimelineWnd.xml") &&
        m_pTabLayout)
        m_pTabLayout->AddAt(m_pTimeline->GetRoot(), 0);
    if (m_pTabLayout) m_pTabLayout->SelectItem(0);
    // The storage pane gets its paint manager before its skin is loaded and its controls are set
    // up.
    m_StorageInfo.SetStoragePaintManager(m_pMainManager);
    if (m_StorageInfo.LoadSkinXml(L"StorageInfo.xml")) {
        m_StorageInfo.InitStorageControls();
        if (m_pInfoTabs) m_pInfoTabs->Add(m_StorageInfo.GetRoot());
    }
    if (!m_pDeviceInfo) m_pDeviceInfo = MakeDeviceInfoPane();
    if (m_pDeviceInfo && m_pDeviceInfo->LoadSkinXml(L"DeviceInfo.xml")) {
        m_pDeviceInfo->SetCaptions();
        if (m_pInfoTabs) m_pInfoTabs->Add(m_pDeviceInfo->GetRoot());
    }
    // Selects after both panes have had their chance to be added, so the choice is made on the
    // final list.
    if (m_pInfoTabs) m_pInfoTabs->SelectItem(0);
}

// Writes the page's texts and passes the call on to the panes that exist. It can be repeated after
// a language change, as it builds nothing; a pane without an object is skipped.
void CZVDrivingRecord::SetDrivingRecordText() {
    for (const auto& [name, key] : kCaptions) {
        if (CControlUI* control = Find(name)) control->SetText(GetLangString(key));
    }
    // InitWindow looks up these two combos by calling this method, not along with its own lookups.
    m_pDeviceCombo = FindAs<CComboUI>(L"Driving_Combo_Device");
    m_pDiskCombo = FindAs<CComboUI>(L"Driving_Combo_MoveDisk");
    // The busy label follows the search gate, so changing texts in mid-search does not hide it.
    ShowControl(L"Login_Label_Schedule", m_searchGate.Running());
    if (CControlUI* busy = Find(L"Login_Label_Schedule"))
        busy->SetText(GetLangString(L"Login_Label_Schedule"));
    m_StorageInfo.SetStorageText();
    // A running search writes the disk's figures and shows them when it ends.
    if (!m_searchGate.Running()) UpdateStorageInfo();
    if (m_bPlayWndBuilt) Grid().SetControlText();
    if (m_pCalendar) m_pCalendar->SetLanguageTexts();
    if (m_pRecordLog) m_pRecordLog->SetLogTexts();
    if (m_pBackupMedia) m_pBackupMedia->SetBackupPageText();
    if (m_pAnalysisMedia) m_pAnalysisMedia->SetAnalysisPageText();
}

// The search object fills the three values by reference. The units differ: the total is in GB, the
// free space in MB. They start at 0, which is shown for a value left unfilled.
void CZVDrivingRecord::UpdateStorageInfo() {
    int totalGB = 0;
    int freeMB = 0;
    int driveType = 0;
    m_pSearch->GetDiskSpaceInfo(totalGB, freeMB, driveType);
    m_StorageInfo.ShowStorageInfo(totalGB, freeMB, driveType);
}

// Page 1 is playback, 2 the log, 3 backup and 4 analysis. Unless all five panes named here are in
// the skin, nothing changes.
void CZVDrivingRecord::ShowDrivingPage(int page) {
    CControlUI* timeline = Find(L"Driving_Hor_TimeLine");
    CControlUI* lower = Find(L"Driving_Hor1");
    CControlUI* car = Find(L"Driving_Ver_Car");
    CControlUI* left = Find(L"Driving_Ver1");
    CControlUI* search = Find(L"Driving_Ver_RecordSearch");
    if (!timeline || !lower || !car || !left || !search) return;
    // A real change of page drops the old page's devices and timeline; showing the current page
    // again keeps them. The test precedes the range check, so page 7 also empties both while
    // m_nCurrentPage stays as it was.
    if (page != m_nCurrentPage) {
        EmptyDeviceCombo();
        ClearTimeline();
    }
    if (page < 1 || page > 4) return;
    m_nCurrentPage = page;
    // The order matters: index i holds the root of page i + 1, which the loop compares with page.
    // A null entry is a pane that was not made.
    CControlUI* roots[] = {m_RecordPlayBack.GetRoot(), m_pRecordLog ? m_pRecordLog->GetRoot() : nullptr,
                           m_pBackupMedia ? m_pBackupMedia->GetRoot() : nullptr,
                           m_pAnalysisMedia ? m_pAnalysisMedia->GetRoot() : nullptr};
    for (int i = 0; i < 4; ++i) {
        if (roots[i]) roots[i]->SetVisible(i + 1 == page);
    }
    const bool driving = page == 1;
    for (CControlUI* pane : {timeline, car, lower}) pane->SetVisible(driving);
    ShowControl(L"Driving_Option_Event", driving);
    // The log shares the left column and the search pane with playback, so both stay for pages 1
    // and 2.
    left->SetVisible(page <= 2);
    search->SetVisible(page <= 2);
    // Coming back to playback applies the window layout of the last day again.
    if (driving) RestorePlayWndType();
}

void CZVDrivingRecord::RefreshPageData() {
    StopPlayBack();
    ClearTimeline();
    // The switch is drawn first; the search follows from the message loop, for the latest switch only.
    const int refresh = ++m_nRefreshes;
    // Two quick switches queue the numbers 1 and 2 while m_nRefreshes reaches 2. The first task
    // finds 1 and returns; the second matches and goes on, so one search starts instead of two.
    zv::win::RunOnUiThread(m_hMessageWnd, [this, refresh] {
        if (refresh != m_nRefreshes || !m_pOptionAll || !m_pOptionEvent) return;
        // With no type ticked there is nothing to search, so the old devices and timeline are
        // emptied instead.
        if (!ChosenTypes().Any()) {
            EmptyDeviceCombo();
            ClearTimeline();
            return;
        }
        // The page is read when the task runs, not when it was queued. Backup and analysis, pages
        // 3 and 4, start no search.
        if (m_nCurrentPage <= 2) StartSearchThread();
    });
}

// Drops the attached records and waiting scripts as well, so that nothing of the old recording is
// left for the next one.
void CZVDrivingRecord::StopPlayBack() {
    ClearAttachRecords();
    m_RecordPlayBack.ClearScriptQueue();
    if (m_bPlayWndBuilt) Grid().StopAllPlay();
}

void CZVDrivingRecord::EndBackUp() {
    if (m_pBackupMedia) m_pBackupMedia->EndBackUp();
}

void CZVDrivingRecord::ReleasePlayDecoder() {
    if (m_bPlayWndBuilt) Grid().ReleaseDecoders();
}

// The down button shows with the pane and the up button without it, so one of the two is there to
// switch back. Without the pane, the buttons are left alone.
void CZVDrivingRecord::ShowTimelinePane(bool on) {
    CControlUI* pane = Find(L"Driving_Hor_TimeLine");
    if (!pane) return;
    pane->SetVisible(on);
    ShowControl(L"Driving_BtDown", on);
    ShowControl(L"Driving_BtUp", !on);
}

void CZVDrivingRecord::ShowMapPane(bool on) {
    CControlUI* browserPane = Find(L"Driving_Ver_Map");
    CControlUI* vectorPane = Find(L"Driving_Ver_MapInfo");
    if (!browserPane && !vectorPane) return;
    ShowControl(L"Driving_BtLeft", !on);
    ShowControl(L"Driving_BtRight", on);
    // Map type 2 uses Driving_Ver_MapInfo and the other types use Driving_Ver_Map. Turning the map
    // on shows the one that fits and hides the other; turning it off hides both.
    const bool vector = g_SysTemInfo.nMapType == 2;
    if (browserPane) browserPane->SetVisible(on && !vector);
    if (vectorPane) vectorPane->SetVisible(on && vector);
}

void CZVDrivingRecord::ShowSearchPane(bool on) {
    CControlUI* pane = Find(L"Driving_Ver_RecordSearch");
    if (!pane) return;
    pane->SetVisible(on);
    ShowControl(L"Driving_BtLeftSearch", on);
    ShowControl(L"Driving_BtRightSearch", !on);
}

// Full screen hides the three panes through their own methods, which keeps their buttons in step,
// and then the surrounding areas. Leaving shows all of them again: a pane the operator had closed
// before comes back open, as its state is not kept.
void CZVDrivingRecord::SetFullScreenLayout(bool on) {
    if (on) {
        ShowTimelinePane(false);
        ShowMapPane(false);
        ShowSearchPane(false);
    }
    for (const wchar_t* name : {L"Driving_Ver1", L"Driving_Ver2", L"Driving_Hor1", L"Driving_PlayControl"})
        ShowControl(name, !on);
    if (!on) {
        ShowTimelinePane(true);
        ShowMapPane(true);
        ShowSearchPane(true);
    }
}

void CZVDrivingRecord::PlayOrPause() {
    if (m_bPlayWndBuilt) Grid().SwitchPlayPause();
}

void CZVDrivingRecord::SetPlayWndType(int highestChannel) {
    if (m_bPlayWndBuilt) Grid().SetPlayWndLayout(zv::pages::PlayWndLayoutFor(highestChannel), true);
}

// Stores the layout's window count, not the day's highest channel, for RestorePlayWndType.
void CZVDrivingRecord::SetPlayWndTypeByDay(const DayRecordMap& day) {
    const int layout = zv::pages::PlayWndLayoutFor(zv::pages::HighestChannel(day));
    m_nWindowCount = zv::pages::WindowCountOfLayout(layout);
    if (m_bPlayWndBuilt) Grid().SetPlayWndLayout(layout, true);
}

// Passes the stored window count where a highest channel is expected. This works as long as
// PlayWndLayoutFor gives a layout back for its own window count; keep that in mind when adding
// layouts.
void CZVDrivingRecord::RestorePlayWndType() {
    SetPlayWndType(m_nWindowCount);
}

// Goes by the argument, while ShowMapPane reads g_SysTemInfo.nMapType. The two must agree, or the
// next ShowMapPane brings up the other pane. The pane is shown here even if it was closed.
void CZVDrivingRecord::UpdateMapType(int mapType) {
    m_RecordPlayBack.LoadMapPage(mapType, true);
    const bool vector = mapType == 2;
    ShowControl(L"Driving_Ver_MapInfo", vector);
    ShowControl(L"Driving_Ver_Map", !vector);
}

void CZVDrivingRecord::UpdateMapUserKey() {
    m_RecordPlayBack.SendMapUserKey();
}

void CZVDrivingRecord::UpdateConvertGps(int convert) {
    m_RecordPlayBack.SetMapConvertFlag(convert);
}

// Before the grid is built the setting is dropped, not kept for later; the same holds for the
// video scale and the frame rate label below.
void CZVDrivingRecord::UpdateMediaInfoShow(int show) {
    if (m_bPlayWndBuilt) m_RecordPlayBack.ShowPlayToolWnd(show != 0);
}

void CZVDrivingRecord::UpdateVideoScale(int scale) {
    if (m_bPlayWndBuilt) m_RecordPlayBack.SetVideoDisplayScale(scale);
}

void CZVDrivingRecord::UpdatePlayWndTool(int show) {
    if (m_bPlayWndBuilt) Grid().ShowFrameRateLabel(show != 0);
}
