#include "player/pages/ui/driving_record.h"

#include <functional>
#include <utility>

#include "player/base/core/log.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/pages/ui/pane_makers.h"
#include "player/shell/core/system_config.h"
#include "player/shell/ui/custom_messages.h"
#include "player/shell/ui/main_frame.h"

namespace {

bool IsVideoPicture(const CDuiString& name) {
    return name.rfind(L"VideoPicture_", 0) == 0;
}

// Builds the page's skin into the container, hidden, and initialises it once built.
void AddHiddenPage(CContainerUI* container, CDuiChildDlg& page, const wchar_t* skinFile,
                   const std::function<void()>& init) {
    if (!page.LoadSkinXml(skinFile)) return;
    page.GetRoot()->SetVisible(false);
    init();
    container->Add(page.GetRoot());
}

}  // namespace

void CZVDrivingRecord::SetMainFrame(CPaintManagerUI* mainManager, CZVMainFrmDlg* mainFrame) {
    m_pMainManager = mainManager;
    m_pMainFrame = mainFrame;
}

CControlUI* CZVDrivingRecord::CreateControl(const wchar_t* className) {
    const std::wstring name = className ? className : L"";
    if (name == L"PageWnd") return CreatePageContainer();
    if (zv::EqualsNoCase(name, L"TimelineWnd")) return CreateTimelineContainer();
    if (zv::EqualsNoCase(name, L"ZVCalendar")) return CreateCalendarContainer();
    return nullptr;
}

// The playback pane, then the record log (hidden), the backup and the analysis pages.
CControlUI* CZVDrivingRecord::CreatePageContainer() {
    auto* container = new CContainerUI;
    m_pPageContainer = container;
    m_RecordPlayBack.SetOwner(m_pMainManager, this);
    m_RecordPlayBack.GetPlayWndDlg().SetCutJobRunner(&m_cutJobs);
    m_RecordPlayBack.GetPlayWndDlg().SetCutDialogFactory(&m_cutDialogs);
    if (m_RecordPlayBack.LoadSkinXml(L"RecordPlayBack.xml")) container->Add(m_RecordPlayBack.GetRoot());
    if (!m_pRecordLog) m_pRecordLog = MakeRecordLogPane();
    if (m_pRecordLog) {
        m_pRecordLog->SetOwner(m_pMainManager, m_pMainFrame);
        AddHiddenPage(container, *m_pRecordLog, L"Log.xml", [this] { m_pRecordLog->InitLogList(); });
    }
    if (!m_pBackupMedia) m_pBackupMedia = MakeBackupPage();
    if (!m_pAnalysisMedia) m_pAnalysisMedia = MakeAnalysisPage();
    const std::pair<OwnedPage*, const wchar_t*> pages[] = {{m_pBackupMedia.get(), L"BackupMedia.xml"},
                                                           {m_pAnalysisMedia.get(), L"AnalysisMedia.xml"}};
    for (auto [page, skin] : pages) {
        if (!page) continue;
        page->SetPageOwner(m_pMainManager, this);
        AddHiddenPage(container, *page, skin, [page] { page->InitWindow(); });
    }
    return container;
}

CControlUI* CZVDrivingRecord::CreateTimelineContainer() {
    auto* container = new CContainerUI;
    if (!m_pTimeline)
        m_pTimeline = MakeTimelinePane(&CZVDrivingRecord::OnDbClilcKTimeLine, m_pMainManager, this);
    if (m_pTimeline && m_pTimeline->LoadSkinXml(L"TimelineWnd.xml")) container->Add(m_pTimeline->GetRoot());
    return container;
}

CControlUI* CZVDrivingRecord::CreateCalendarContainer() {
    auto* container = new CContainerUI;
    if (!m_pCalendar) m_pCalendar = MakeCalendarPane(m_pMainManager);
    if (m_pCalendar && m_pCalendar->LoadSkinXml(L"Calendar.xml")) {
        m_pCalendar->InitCalendar();
        container->Add(m_pCalendar->GetRoot());
    }
    return container;
}

void CZVDrivingRecord::OnDbClilcKTimeLine(void*) {}

void CZVDrivingRecord::InitWindow() {
    Note(L"InitWindow");
    auto* page = dynamic_cast<CContainerUI*>(m_pRoot);
    m_bPlayWndBuilt = m_RecordPlayBack.BuildPlayWnd();
    if (page && m_bPlayWndBuilt) {
        Grid().SetPlayControlUI(
            PlayControlButtons::Find(page, L"Driving_Slider_Progress", L"Driving_Label_PlayTime"));
        m_RecordPlayBack.GetPlayContainer()->SetVisible(true);
        Grid().InitPlayWnd();
        Grid().StopAllPlay();
    }
    SetDrivingRecordText();
    const std::wstring file = zv::GetCmdLineFile();
    if (!file.empty()) PlayOneRecordFile(file);
}

void CZVDrivingRecord::OnNotify(TNotifyUI& notification) {
    const CDuiString name = notification.pSender ? notification.pSender->GetName() : CDuiString();
    Note(L"OnNotify:" + notification.sType + L":" + name);
    if (notification.sType == L"PlayWnd_Menu_CloseInfo" || notification.sType == L"PlayWnd_Menu_OpenInfo") {
        OnPlayWndMenu(notification.sType == L"PlayWnd_Menu_OpenInfo");
        return;
    }
    if (m_pRecordLog && notification.sType == L"click" && notification.pSender &&
        notification.pSender->GetUserData() == L"logpage") {
        m_pRecordLog->Notify(notification);
        return;
    }
    if (m_bPlayWndBuilt) Grid().Notify(notification);
}

void CZVDrivingRecord::SetDrivingRecordText() {
    Note(L"SetDrivingRecordText");
    if (m_bPlayWndBuilt) Grid().SetControlText();
}

// The play windows' menu turns the MEDIAINFO setting off or on; the close path writes it back.
void CZVDrivingRecord::OnPlayWndMenu(bool showMediaInfo) {
    g_SysTemInfo.bMediaInfo = showMediaInfo ? 1 : 0;
    zv::PublishSystemInfo();
    if (m_bPlayWndBuilt) Grid().ShowPlayToolWnd(showMediaInfo);
}

void CZVDrivingRecord::UpdateMapType(int mapType) {
    Note(L"UpdateMapType:" + std::to_wstring(mapType));
}

void CZVDrivingRecord::UpdateMapUserKey() {
    Note(L"UpdateMapUserKey");
}

void CZVDrivingRecord::UpdateConvertGps(int convert) {
    Note(L"UpdateConvertGps:" + std::to_wstring(convert));
}

void CZVDrivingRecord::UpdateMediaInfoShow(int show) {
    Note(L"UpdateMediaInfoShow:" + std::to_wstring(show));
    if (m_bPlayWndBuilt) Grid().ShowPlayToolWnd(show != 0);
}

void CZVDrivingRecord::UpdateVideoScale(int scale) {
    Note(L"UpdateVideoScale:" + std::to_wstring(scale));
    if (m_bPlayWndBuilt) Grid().SetVideoDisplayScale(scale);
}

void CZVDrivingRecord::UpdatePlayWndTool(int show) {
    Note(L"UpdatePlayWndTool:" + std::to_wstring(show));
    if (m_bPlayWndBuilt) Grid().ShowFrameRateLabel(show != 0);
}

void CZVDrivingRecord::ShowDrivingPage(int page) {
    Note(L"ShowDrivingPage:" + std::to_wstring(page));
}

void CZVDrivingRecord::RefreshPageData() {
    Note(L"RefreshPageData");
}

void CZVDrivingRecord::StopPlayBack() {
    Note(L"StopPlayBack");
    if (m_bPlayWndBuilt) Grid().StopAllPlay();
}

void CZVDrivingRecord::ReleasePlayDecoder() {
    Note(L"ReleasePlayDecoder");
    if (m_bPlayWndBuilt) Grid().ReleaseDecoders();
}

void CZVDrivingRecord::SetFullScreenLayout(bool on) {
    Note(on ? L"SetFullScreenLayout:1" : L"SetFullScreenLayout:0");
}

void CZVDrivingRecord::PlayOrPause() {
    Note(L"PlayOrPause");
    if (m_bPlayWndBuilt) Grid().SwitchPlayPause();
}

void CZVDrivingRecord::PlayOneRecordFile(std::wstring path) {
    LogInfoA(ZV_LOG_LOCATION("CZVDrivingRecord::PlayOneRecordFile"), "play %s",
             WStringToString(path).c_str());
    Note(L"PlayOneRecordFile");
    m_playedFiles.push_back(path);
    if (!m_bPlayWndBuilt) return;
    Grid().SetPlayType(kPlayTypeFile);
    Grid().SetPlayWndLayout(0, true);
    Grid().SelectPlayWnd(1);
    Grid().ShowVideoPicture(1, false);
    Grid().Buttons().ShowPlaying(true);
    Grid().Core().PlaySingleKrdFile(1, std::move(path));
}

void CZVDrivingRecord::OnLButtonDownMsg(const CDuiString& controlName) {
    Note(L"OnLButtonDownMsg:" + controlName);
    if (m_bPlayWndBuilt && IsVideoPicture(controlName))
        Grid().SelectPlayWndByName(m_pMainManager->FindControl(controlName));
}

void CZVDrivingRecord::OnLButtonDbClickMsg(const CDuiString& controlName) {
    Note(L"OnLButtonDbClickMsg:" + controlName);
    if (m_bPlayWndBuilt && IsVideoPicture(controlName))
        Grid().MaximizePlayWnd(m_pMainManager->FindControl(controlName));
}

void CZVDrivingRecord::OnRButtonUpMsg(const CDuiString& controlName) {
    Note(L"OnRButtonUpMsg:" + controlName);
    // The sound buttons' right click opens the equalizer.
    if (m_bPlayWndBuilt && (controlName == L"Driving_Btn_Sound" || controlName == L"Driving_Btn_SoundClose"))
        Grid().showEqualizeDlg();
}

void CZVDrivingRecord::OnDropFilesMsg(const std::vector<std::wstring>& files, POINT) {
    Note(L"OnDropFilesMsg");
    if (files.empty() || files.front().empty()) return;
    StopPlayBack();
    PlayOneRecordFile(files.front());
}

void CZVDrivingRecord::OnSetPlaySliderMsg() {
    Note(L"OnSetPlaySliderMsg");
    if (m_bPlayWndBuilt) Grid().SetSlider();
}

void CZVDrivingRecord::OnSetMediaAttachInfo() {
    Note(L"OnSetMediaAttachInfo");
}

void CZVDrivingRecord::OnBackupProgressMsg() {
    Note(L"OnBackupProgressMsg");
}

void CZVDrivingRecord::OnRecordLogMsg(std::unique_ptr<CControlUI> row) {
    Note(L"OnRecordLogMsg");
    if (m_pRecordLog) m_pRecordLog->OnAddRowMsg(std::move(row));
}

void CZVDrivingRecord::OnGSensorFilterMsg(int mask) {
    Note(L"OnGSensorFilterMsg:" + std::to_wstring(mask));
}

void CZVDrivingRecord::OnWarnFilterMsg(int mask) {
    Note(L"OnWarnFilterMsg:" + std::to_wstring(mask));
}

void CZVDrivingRecord::ShowMediaAttachInfo(const std::wstring&, const uint8_t*) {}

int CZVDrivingRecord::PostNeedVideoPassword(int code) {
    LogInfoA(ZV_LOG_LOCATION("CZVDrivingRecord::PostNeedVideoPassword"), "read error %d", code);
    const HWND frame = m_pMainManager ? m_pMainManager->GetPaintWindow() : nullptr;
    return zv::win::PostMessage(frame, WM_VIDEO_PASSWORD_PROMPT, 0, 0);
}

void CZVDrivingRecord::GetEventTextByTime(int, char*, int, int*) {}

void CZVDrivingRecord::ClearMapHistoryLine() {}

void CZVDrivingRecord::ClearAttachRecords() {}

void CZVDrivingRecord::SetTimelineSelectMode(bool) {}

void CZVDrivingRecord::LoadSingleFileToTimeline(const std::wstring& path, uint32_t start, uint32_t end,
                                                int channel) {
    Note(L"LoadSingleFileToTimeline:" + path + L"," + std::to_wstring(start) + L"," + std::to_wstring(end) +
         L"," + std::to_wstring(channel));
}

void CZVDrivingRecord::ClearTimeline() {
    Note(L"ClearTimeline");
}

void CZVDrivingRecord::GetCalendarSelectDate(int& year, int& month, int& day) {
    Note(L"GetCalendarSelectDate");
    year = month = day = 0;
}

void CZVDrivingRecord::GetTimelineSelectTime(uint32_t& start, uint32_t& end) {
    Note(L"GetTimelineSelectTime");
    start = end = 0;
}

int CZVDrivingRecord::GetTimelineChannelCount() {
    Note(L"GetTimelineChannelCount");
    return 0;
}

bool CZVDrivingRecord::SearchCutRecordInfo(const CutRequest&) {
    Note(L"SearchCutRecordInfo");
    return false;
}
