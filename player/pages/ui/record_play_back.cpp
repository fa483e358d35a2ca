/*
 * Creates the windows of the two maps and the play grid's container while the skin is built, then
 * routes map calls to the window that fits the configured map type. CreateControl fills m_pCEFWnd,
 * m_pMapInfoWnd and m_pPlayContainer; InitMapWindow later finds the hosting controls and loads the
 * first page. The web map is driven by queued scripts, the vector map by direct calls. Key,
 * language and geoset file are read from g_SysTemInfo during the calls, so a caller must have
 * updated them first.
 */
#include "player/pages/ui/record_play_back.h"

#include "platform/debug/log.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/pages/core/map_key_rewrite.h"
#include "player/pages/core/map_pages.h"
#include "player/pages/ui/driving_record.h"
#include "player/pages/ui/map_host_controls.h"
#include "player/shell/core/system_config.h"
#include "player/shell/ui/main_frame.h"

void CRecordPlayBack::SetOwner(CPaintManagerUI* manager, CZVDrivingRecord* page) {
    m_pManager = manager;
    m_pOwner = page;
}

namespace {

constexpr RECT kBrowserMapRect{0, 0, 220, 220};
constexpr RECT kMapXRect{40, 60, 220, 220};

}  // namespace

CControlUI* CRecordPlayBack::CreateControl(const wchar_t* className) {
    if (!className) return nullptr;
    const HWND parent = m_pManager ? m_pManager->GetPaintWindow() : nullptr;
    if (zv::EqualsNoCase(className, L"DrivingMap")) {
        auto window = std::make_unique<CCEFWnd>();
        // The window is made before its control, so a failure returns null with nothing left over:
        // the unique_ptr deletes the window. The member takes it only once the control is
        // attached.
        if (!parent || !window->Create(parent, kBrowserMapRect)) return nullptr;
        auto* control = new CWndCEFUI;
        control->Attach(window->GetHwnd());
        m_pCEFWnd = std::move(window);
        return control;
    }
    if (zv::EqualsNoCase(className, L"DrivingMapInfo")) {
        auto window = std::make_unique<CMapInfoWnd>();
        if (!parent || !window->Create(parent, kMapXRect)) return nullptr;
        auto* control = new CWndUI;
        control->Attach(window->GetHwnd());
        m_pMapInfoWnd = std::move(window);
        return control;
    }
    if (!zv::EqualsNoCase(className, L"DrivingPlayWnd")) return nullptr;
    auto* container = new CContainerUI;
    m_pPlayContainer = container;
    container->SetVisible(false);
    return container;
}

bool CRecordPlayBack::BuildPlayWnd() {
    if (m_PlayWndDlg.GetRoot()) return true;
    if (!m_pPlayContainer) return false;
    // The owners and the timeline are set before the skin is loaded, and the root goes into the
    // container only if loading succeeded.
    m_PlayWndDlg.SetOwner(m_pManager, m_pOwner);
    if (m_pOwner) {
        m_PlayWndDlg.SetMessageOwner(m_pOwner->GetMainFrame());
        m_PlayWndDlg.Core().SetTimeline(m_pOwner);
    }
    return m_PlayWndDlg.LoadSkinXml(L"VideoWnd.xml") && m_pPlayContainer->Add(m_PlayWndDlg.GetRoot());
}

void CRecordPlayBack::InitMapWindow() {
    if (!m_pManager || !m_pRoot) return;
    m_pBrowserMapControl = m_pManager->FindSubControlByName(m_pRoot, L"Driving_DrivingMap");
    m_pMapXControl = m_pManager->FindSubControlByName(m_pRoot, L"Driving_MapInfo");
    // The first load takes the page file as it stands, without writing the key into it.
    if (m_pBrowserMapControl) LoadMapPage(g_SysTemInfo.nMapType, false);
}

void CRecordPlayBack::HoldMapStart() {
    // The window comes from CreateControl, so a hold asked for before the skin is built has no
    // effect.
    if (m_pCEFWnd) m_pCEFWnd->HoldBrowserStart();
}

void CRecordPlayBack::ReleaseMapStart() {
    if (m_pCEFWnd) m_pCEFWnd->ReleaseBrowserStart();
}

std::wstring CRecordPlayBack::MapPagePath(int mapType) {
    return zv::GetProgramFolder() + L"/" + zv::maps::MapPageFile(mapType, g_SysTemInfo.nLanguage);
}

int CRecordPlayBack::RewriteMapKeyInPage(const std::wstring& pagePath) {
    return zv::maps::RewriteMapKeyInPage(WStringToString(pagePath), g_SysTemInfo.strGoogleKey);
}

void CRecordPlayBack::LoadMapPage(int mapType, bool rewrite) {
    if (!zv::maps::IsBrowserMapType(mapType)) {
        if (!m_pMapInfoWnd) return;
        // Asked before CreateMapControl, since afterwards a view would be there in both cases and
        // a new map could not be told from an old one.
        const bool existed = m_pMapInfoWnd->GetMapView() != nullptr;
        m_pMapInfoWnd->CreateMapControl();  // a new map reads the geoset setting itself
        if (existed) m_pMapInfoWnd->LoadGeoset(g_SysTemInfo.strGstFile);
        return;
    }
    const std::wstring path = MapPagePath(mapType);
    // The key is written into the file before the page is opened, so that the browser reads the
    // new one. An empty key leaves the file untouched.
    if (zv::maps::IsKeyedMapPage(mapType, g_SysTemInfo.nLanguage) && rewrite &&
        !g_SysTemInfo.strGoogleKey.empty())
        RewriteMapKeyInPage(path);
    if (m_pCEFWnd) {
        const std::string tiles = WStringToString(g_SysTemInfo.strMapTileUrl);
        m_pCEFWnd->OpenMapPage(zv::maps::MapPageUrl(WStringToString(path), tiles),
                               zv::maps::IsRemoteTileTemplate(tiles));
        // Queued after OpenMapPage, because opening a page drops the scripts waiting for the
        // earlier one.
        m_pCEFWnd->QueueScript(
            zv::maps::ConvertFlagScript(zv::maps::MapConvertFlagValue(g_SysTemInfo.bConvertGPS)));
    }
    SendMapLanguage(mapType);
}

void CRecordPlayBack::SendMapUserKey() {
    const int mapType = g_SysTemInfo.nMapType;
    // Type 1 gets the key twice: in the page file for later loads and as a script for the page now
    // open. With an empty key the file stays as it is and the default key is sent.
    if (mapType == 1) {
        if (!g_SysTemInfo.strGoogleKey.empty()) RewriteMapKeyInPage(MapPagePath(mapType));
        if (!m_pCEFWnd) return;
        m_pCEFWnd->QueueScript(
            zv::maps::ConvertFlagScript(zv::maps::MapConvertFlagValue(g_SysTemInfo.bConvertGPS)));
        m_pCEFWnd->QueueScript(
            g_SysTemInfo.strGoogleKey.empty()
                ? zv::maps::DefaultUserKeyScript(g_SysTemInfo.strDefaultMapKey)
                : zv::maps::UserKeyScript(g_SysTemInfo.strGoogleKey, g_SysTemInfo.bShowGeo));
    } else if (mapType == 2) {
        // Without a geoset file the drawn map stays as it is.
        if (g_SysTemInfo.strGstFile.empty() || !m_pMapInfoWnd) return;
        const bool existed = m_pMapInfoWnd->GetMapView() != nullptr;
        m_pMapInfoWnd->CreateMapControl();
        if (existed) m_pMapInfoWnd->LoadGeoset(g_SysTemInfo.strGstFile);
    } else {
        SendMapLanguage(mapType);
    }
}

void CRecordPlayBack::SetMapConvertFlag(int convertGps) {
    // m_pBrowserMapControl is set by InitMapWindow, so a change before that is not sent;
    // LoadMapPage then queues the flag from the settings.
    if (m_pBrowserMapControl && m_pCEFWnd)
        m_pCEFWnd->QueueScript(zv::maps::ConvertFlagTextScript(zv::maps::MapConvertFlagValue(convertGps)));
}

void CRecordPlayBack::SendMapLanguage(int mapType) {
    // For type 1 the language enters only through the choice of page file in MapPagePath.
    if ((mapType == 0 || mapType == 3) && m_pCEFWnd)
        m_pCEFWnd->QueueScript(zv::maps::MapLanguageScript(g_SysTemInfo.nLanguage));
}

void CRecordPlayBack::ShowPlayToolWnd(bool show) {
    m_PlayWndDlg.ShowPlayToolWnd(show);
    // The setting must hold the new value before it is published.
    g_SysTemInfo.bMediaInfo = show ? 1 : 0;
    zv::PublishSystemInfo();
}

void CRecordPlayBack::SetVideoDisplayScale(int scale) {
    m_PlayWndDlg.SetVideoDisplayScale(scale);
}

void CRecordPlayBack::ShowFrameRateLabel(bool show) {
    m_PlayWndDlg.ShowFrameRateLabel(show);
}

void CRecordPlayBack::MapXZoomInTool() {
    if (m_pMapXControl && m_pMapInfoWnd) m_pMapInfoWnd->SetZoomInTool();
}

void CRecordPlayBack::MapXZoomOutTool() {
    if (m_pMapXControl && m_pMapInfoWnd) m_pMapInfoWnd->SetZoomOutTool();
}

void CRecordPlayBack::MapXPanTool() {
    if (m_pMapXControl && m_pMapInfoWnd) m_pMapInfoWnd->SetPanTool();
}

void CRecordPlayBack::ShowCarOnMapX(const MapXCarInfo& car) {
    if (!m_pMapXControl || !m_pMapInfoWnd) return;
    m_pMapInfoWnd->MoveCarFeature(car.longitude, car.latitude, car.heading, car.carName);
    m_pMapInfoWnd->AddTrackPoint(car.longitude, car.latitude, car.heading, car.carName);
}

void CRecordPlayBack::ClearMapXTrack(const std::wstring& carName) {
    if (m_pMapXControl && m_pMapInfoWnd) m_pMapInfoWnd->PostClearTrack(carName);
}

bool CRecordPlayBack::HasBrowserMap() const {
    return m_pCEFWnd != nullptr;
}

void CRecordPlayBack::QueueCarScripts(const zv::maps::MapCarPosition& car) {
    if (!m_pCEFWnd) return;
    for (zv::maps::MapScript script :
         {zv::maps::MoveCarScript(car), zv::maps::ShowCarInfoScript(car.carName),
          zv::maps::HistoryPathScript(car.carName, car.latitude, car.longitude, car.heading)}) {
        // The text is logged first, as the move below may leave the script empty.
        zv::log::Debug("player", "map: %s\n", WStringToString(script.text).c_str());
        m_pCEFWnd->QueueScript(std::move(script));
    }
}

void CRecordPlayBack::QueueClearHistoryLines() {
    if (m_pCEFWnd) m_pCEFWnd->QueueScript(zv::maps::ClearHistoryLinesScript());
}

void CRecordPlayBack::ClearScriptQueue() {
    if (m_pCEFWnd) m_pCEFWnd->ClearScriptQueue();
}
