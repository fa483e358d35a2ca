#include "player/pages/ui/record_play_back.h"

#include "player/base/core/text_convert.h"
#include "player/pages/ui/driving_record.h"
#include "player/shell/core/system_config.h"
#include "player/shell/ui/main_frame.h"

void CRecordPlayBack::SetOwner(CPaintManagerUI* manager, CZVDrivingRecord* page) {
    m_pManager = manager;
    m_pOwner = page;
}

CControlUI* CRecordPlayBack::CreateControl(const wchar_t* className) {
    if (!className || !zv::EqualsNoCase(className, L"DrivingPlayWnd")) return nullptr;
    auto* container = new CContainerUI;
    m_pPlayContainer = container;
    m_PlayWndDlg.SetOwner(m_pManager, m_pOwner);
    if (m_pOwner) {
        m_PlayWndDlg.SetMessageOwner(m_pOwner->GetMainFrame());
        m_PlayWndDlg.Core().SetTimeline(m_pOwner);
    }
    if (m_PlayWndDlg.LoadSkinXml(L"VideoWnd.xml")) container->Add(m_PlayWndDlg.GetRoot());
    container->SetVisible(false);
    return container;
}

void CRecordPlayBack::InitMapWindow() {}

void CRecordPlayBack::LoadMapPage(int, bool) {}

void CRecordPlayBack::SendMapUserKey() {}

void CRecordPlayBack::SetMapConvertFlag(int) {}

void CRecordPlayBack::SendMapLanguage(int) {}

void CRecordPlayBack::ShowPlayToolWnd(bool show) {
    m_PlayWndDlg.ShowPlayToolWnd(show);
    g_SysTemInfo.bMediaInfo = show ? 1 : 0;
    zv::PublishSystemInfo();
}

void CRecordPlayBack::SetVideoDisplayScale(int scale) {
    m_PlayWndDlg.SetVideoDisplayScale(scale);
}

void CRecordPlayBack::ShowFrameRateLabel(bool show) {
    m_PlayWndDlg.ShowFrameRateLabel(show);
}

void CRecordPlayBack::MapXZoomInTool() {}

void CRecordPlayBack::MapXZoomOutTool() {}

void CRecordPlayBack::MapXPanTool() {}

void CRecordPlayBack::ShowCarOnMapX(const MapXCarInfo&) {}

void CRecordPlayBack::ClearMapXTrack(const std::wstring&) {}

bool CRecordPlayBack::HasBrowserMap() const {
    return false;
}

void CRecordPlayBack::QueueCarScripts(const zv::maps::MapCarPosition&) {}

void CRecordPlayBack::QueueClearHistoryLines() {}

void CRecordPlayBack::ClearScriptQueue() {}
