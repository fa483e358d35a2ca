#include "player/pages/ui/driving_record.h"

#include "player/base/core/log.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/shell/core/system_config.h"
#include "player/shell/ui/custom_messages.h"
#include "player/shell/ui/main_frame.h"

namespace {

bool IsVideoPicture(const CDuiString& name) {
    return name.rfind(L"VideoPicture_", 0) == 0;
}

}  // namespace

void CZVDrivingRecord::SetMainFrame(CPaintManagerUI* mainManager, CZVMainFrmDlg* mainFrame) {
    m_pMainManager = mainManager;
    m_pMainFrame = mainFrame;
}

void CZVDrivingRecord::InitWindow() {
    Note(L"InitWindow");
    auto* page = dynamic_cast<CContainerUI*>(m_pRoot);
    auto* playArea = page ? dynamic_cast<CContainerUI*>(page->FindSubControl(L"Driving_PlayArea")) : nullptr;
    if (playArea && m_pMainManager && !m_bPlayWndBuilt) {
        m_PlayWndDlg.SetOwner(m_pMainManager, this);
        m_PlayWndDlg.SetMessageOwner(m_pMainFrame);
        m_PlayWndDlg.Core().SetTimeline(this);
        if (m_PlayWndDlg.LoadSkinXml(L"VideoWnd.xml") && playArea->Add(m_PlayWndDlg.GetRoot())) {
            m_bPlayWndBuilt = true;
            m_PlayWndDlg.SetPlayControlUI(
                PlayControlButtons::Find(page, L"Driving_Slider_Progress", L"Driving_Label_PlayTime"));
            m_PlayWndDlg.InitPlayWnd();
            m_PlayWndDlg.StopAllPlay();
        }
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
    if (m_bPlayWndBuilt) m_PlayWndDlg.Notify(notification);
}

void CZVDrivingRecord::SetDrivingRecordText() {
    Note(L"SetDrivingRecordText");
    if (m_bPlayWndBuilt) m_PlayWndDlg.SetControlText();
}

// The play windows' menu turns the MEDIAINFO setting off or on; the close path writes it back.
void CZVDrivingRecord::OnPlayWndMenu(bool showMediaInfo) {
    g_SysTemInfo.bMediaInfo = showMediaInfo ? 1 : 0;
    zv::PublishSystemInfo();
    if (m_bPlayWndBuilt) m_PlayWndDlg.ShowPlayToolWnd(showMediaInfo);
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
    if (m_bPlayWndBuilt) m_PlayWndDlg.ShowPlayToolWnd(show != 0);
}

void CZVDrivingRecord::UpdateVideoScale(int scale) {
    Note(L"UpdateVideoScale:" + std::to_wstring(scale));
    if (m_bPlayWndBuilt) m_PlayWndDlg.SetVideoDisplayScale(scale);
}

void CZVDrivingRecord::UpdatePlayWndTool(int show) {
    Note(L"UpdatePlayWndTool:" + std::to_wstring(show));
    if (m_bPlayWndBuilt) m_PlayWndDlg.ShowFrameRateLabel(show != 0);
}

void CZVDrivingRecord::ShowDrivingPage(int page) {
    Note(L"ShowDrivingPage:" + std::to_wstring(page));
}

void CZVDrivingRecord::RefreshPageData() {
    Note(L"RefreshPageData");
}

void CZVDrivingRecord::StopPlayBack() {
    Note(L"StopPlayBack");
    if (m_bPlayWndBuilt) m_PlayWndDlg.StopAllPlay();
}

void CZVDrivingRecord::ReleasePlayDecoder() {
    Note(L"ReleasePlayDecoder");
    if (m_bPlayWndBuilt) m_PlayWndDlg.ReleaseDecoders();
}

void CZVDrivingRecord::SetFullScreenLayout(bool on) {
    Note(on ? L"SetFullScreenLayout:1" : L"SetFullScreenLayout:0");
}

void CZVDrivingRecord::PlayOrPause() {
    Note(L"PlayOrPause");
    if (m_bPlayWndBuilt) m_PlayWndDlg.SwitchPlayPause();
}

void CZVDrivingRecord::PlayOneRecordFile(std::wstring path) {
    LogInfoA(ZV_LOG_LOCATION("CZVDrivingRecord::PlayOneRecordFile"), "play %s",
             WStringToString(path).c_str());
    Note(L"PlayOneRecordFile");
    m_playedFiles.push_back(path);
    if (!m_bPlayWndBuilt) return;
    m_PlayWndDlg.SetPlayType(kPlayTypeFile);
    m_PlayWndDlg.SetPlayWndLayout(0, true);
    m_PlayWndDlg.SelectPlayWnd(1);
    m_PlayWndDlg.ShowVideoPicture(1, false);
    m_PlayWndDlg.Buttons().ShowPlaying(true);
    m_PlayWndDlg.Core().PlaySingleKrdFile(1, std::move(path));
}

void CZVDrivingRecord::OnLButtonDownMsg(const CDuiString& controlName) {
    Note(L"OnLButtonDownMsg:" + controlName);
    if (m_bPlayWndBuilt && IsVideoPicture(controlName))
        m_PlayWndDlg.SelectPlayWndByName(m_pMainManager->FindControl(controlName));
}

void CZVDrivingRecord::OnLButtonDbClickMsg(const CDuiString& controlName) {
    Note(L"OnLButtonDbClickMsg:" + controlName);
    if (m_bPlayWndBuilt && IsVideoPicture(controlName))
        m_PlayWndDlg.MaximizePlayWnd(m_pMainManager->FindControl(controlName));
}

void CZVDrivingRecord::OnRButtonUpMsg(const CDuiString& controlName) {
    Note(L"OnRButtonUpMsg:" + controlName);
    // The sound buttons' right click opens the equalizer.
    if (m_bPlayWndBuilt && (controlName == L"Driving_Btn_Sound" || controlName == L"Driving_Btn_SoundClose"))
        m_PlayWndDlg.showEqualizeDlg();
}

void CZVDrivingRecord::OnDropFilesMsg(const std::vector<std::wstring>& files, POINT) {
    Note(L"OnDropFilesMsg");
    if (files.empty() || files.front().empty()) return;
    StopPlayBack();
    PlayOneRecordFile(files.front());
}

void CZVDrivingRecord::OnSetPlaySliderMsg() {
    Note(L"OnSetPlaySliderMsg");
    if (m_bPlayWndBuilt) m_PlayWndDlg.SetSlider();
}

void CZVDrivingRecord::OnSetMediaAttachInfo() {
    Note(L"OnSetMediaAttachInfo");
}

void CZVDrivingRecord::OnBackupProgressMsg() {
    Note(L"OnBackupProgressMsg");
}

void CZVDrivingRecord::OnRecordLogMsg(std::unique_ptr<CControlUI>) {
    Note(L"OnRecordLogMsg");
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
