#include "player/pages/ui/driving_record.h"

#include "player/base/core/log.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"

void CZVDrivingRecord::SetMainFrame(CPaintManagerUI* mainManager, CZVMainFrmDlg* mainFrame) {
    m_pMainManager = mainManager;
    m_pMainFrame = mainFrame;
}

void CZVDrivingRecord::InitWindow() {
    Note(L"InitWindow");
    const std::wstring file = zv::GetCmdLineFile();
    if (!file.empty()) PlayOneRecordFile(file);
}

void CZVDrivingRecord::OnNotify(TNotifyUI& notification) {
    Note(L"OnNotify:" + notification.sType + L":" +
         (notification.pSender ? notification.pSender->GetName() : CDuiString()));
}

void CZVDrivingRecord::SetDrivingRecordText() {
    Note(L"SetDrivingRecordText");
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
}

void CZVDrivingRecord::UpdateVideoScale(int scale) {
    Note(L"UpdateVideoScale:" + std::to_wstring(scale));
}

void CZVDrivingRecord::UpdatePlayWndTool(int show) {
    Note(L"UpdatePlayWndTool:" + std::to_wstring(show));
}

void CZVDrivingRecord::ShowDrivingPage(int page) {
    Note(L"ShowDrivingPage:" + std::to_wstring(page));
}

void CZVDrivingRecord::RefreshPageData() {
    Note(L"RefreshPageData");
}

void CZVDrivingRecord::StopPlayBack() {
    Note(L"StopPlayBack");
}

void CZVDrivingRecord::ReleasePlayDecoder() {
    Note(L"ReleasePlayDecoder");
}

void CZVDrivingRecord::SetFullScreenLayout(bool on) {
    Note(on ? L"SetFullScreenLayout:1" : L"SetFullScreenLayout:0");
}

void CZVDrivingRecord::PlayOrPause() {
    Note(L"PlayOrPause");
}

void CZVDrivingRecord::PlayOneRecordFile(std::wstring path) {
    LogInfoA(ZV_LOG_LOCATION("CZVDrivingRecord::PlayOneRecordFile"), "play %s",
             WStringToString(path).c_str());
    Note(L"PlayOneRecordFile");
    m_playedFiles.push_back(std::move(path));
}

void CZVDrivingRecord::OnLButtonDownMsg(const CDuiString& controlName) {
    Note(L"OnLButtonDownMsg:" + controlName);
}

void CZVDrivingRecord::OnLButtonDbClickMsg(const CDuiString& controlName) {
    Note(L"OnLButtonDbClickMsg:" + controlName);
}

void CZVDrivingRecord::OnRButtonUpMsg(const CDuiString& controlName) {
    Note(L"OnRButtonUpMsg:" + controlName);
}

void CZVDrivingRecord::OnDropFilesMsg(const std::vector<std::wstring>& files, POINT) {
    Note(L"OnDropFilesMsg");
    if (files.empty() || files.front().empty()) return;
    StopPlayBack();
    PlayOneRecordFile(files.front());
}

void CZVDrivingRecord::OnSetPlaySliderMsg() {
    Note(L"OnSetPlaySliderMsg");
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
