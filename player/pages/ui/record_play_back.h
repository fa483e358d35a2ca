#pragma once
// The playback pane of the driving-record page: the grid of play windows and the map beside it. It is built
// from "RecordPlayBack.xml"; its "DrivingPlayWnd" element becomes the container of the play grid, built
// hidden, which the page shows once the map is loaded. Every map action of the page goes through the pane,
// which picks the map window: the web map for map types 0, 1 and 3, the vector map for type 2. A map that
// the skin does not hold leaves its calls without effect. UI thread.

#include <memory>
#include <string>

#include "player/base/ui/dui_child_dlg.h"
#include "player/pages/core/map_car_info.h"
#include "player/pages/core/map_scripts.h"
#include "player/pages/ui/browser_map_wnd.h"
#include "player/pages/ui/mapx_map_wnd.h"
#include "player/play/ui/play_wnd_dlg.h"

class CZVDrivingRecord;

class CRecordPlayBack : public CDuiChildDlg {
public:
    CRecordPlayBack() = default;
    ~CRecordPlayBack() override = default;
    CRecordPlayBack(const CRecordPlayBack&) = delete;
    CRecordPlayBack& operator=(const CRecordPlayBack&) = delete;

    // Before "RecordPlayBack.xml" is built: the page window's paint manager and the page.
    void SetOwner(CPaintManagerUI* manager, CZVDrivingRecord* page);
    // "DrivingPlayWnd": the play grid's container, hidden; "DrivingMap" and "DrivingMapInfo": the browser
    // map's and the drawn map's windows on their hosting controls; null for the library's own classes.
    CControlUI* CreateControl(const wchar_t* className) override;
    // Null until the skin held "DrivingPlayWnd".
    // Once the page is placed in its window: the play grid into the "DrivingPlayWnd" container (its play
    // windows are native children of the page's window, made once that window holds the page). True when the
    // grid exists, built now or before; false when the skin had no such container.
    bool BuildPlayWnd();
    CContainerUI* GetPlayContainer() const { return m_pPlayContainer; }
    CPlayWndDlg& GetPlayWndDlg() { return m_PlayWndDlg; }
    CZVDrivingRecord* GetDrivingRecord() const { return m_pOwner; }

    // Once, from the page's initialisation: finds the map controls and loads the map of the map type.
    void InitMapWindow();
    // The web map's browser made only on release (CCEFWnd::HoldBrowserStart); the drawn map is not held.
    void HoldMapStart();
    void ReleaseMapStart();
    // The map of a map type; rewrite when the map type or the language changed.
    void LoadMapPage(int mapType, bool rewrite);
    // The map key, the geography flag or the geoset file changed.
    void SendMapUserKey();
    // The ConvertGPS setting changed.
    void SetMapConvertFlag(int convertGps);
    void SendMapLanguage(int mapType);

    // Every window's info bar shown or hidden, and the MEDIAINFO setting with it.
    void ShowPlayToolWnd(bool show);
    void SetVideoDisplayScale(int scale);
    void ShowFrameRateLabel(bool show);

    // The vector map's tools and car. ClearMapXTrack may come from any thread: the map gets it on the UI
    // thread.
    void MapXZoomInTool();
    void MapXZoomOutTool();
    void MapXPanTool();
    void ShowCarOnMapX(const MapXCarInfo& car);
    void ClearMapXTrack(const std::wstring& carName);

    // The web map: true when its window exists.
    bool HasBrowserMap() const;
    // The map windows; null when the skin held no element for them.
    CCEFWnd* GetCEFWnd() const { return m_pCEFWnd.get(); }
    CMapInfoWnd* GetMapInfoWnd() const { return m_pMapInfoWnd.get(); }
    // Writes the web-map key setting into the page file (the English page); 0 when it cannot be read.
    static int RewriteMapKeyInPage(const std::wstring& pagePath);
    // Moves the car's marker, opens its information view and extends its track (queued for the map page; any
    // thread).
    void QueueCarScripts(const zv::maps::MapCarPosition& car);
    // Removes every drawn track (queued).
    void QueueClearHistoryLines();
    // Drops what waits for the map page.
    void ClearScriptQueue();

private:
    // The page file of a browser map type in the current language, in the program folder.
    static std::wstring MapPagePath(int mapType);

    CPaintManagerUI* m_pManager = nullptr;
    CContainerUI* m_pPlayContainer = nullptr;
    CZVDrivingRecord* m_pOwner = nullptr;
    CControlUI* m_pBrowserMapControl = nullptr;  // "Driving_DrivingMap"
    CControlUI* m_pMapXControl = nullptr;        // "Driving_MapInfo"
    std::unique_ptr<CCEFWnd> m_pCEFWnd;
    std::unique_ptr<CMapInfoWnd> m_pMapInfoWnd;
    CPlayWndDlg m_PlayWndDlg;  // last: its workers call the page until it is gone
};
