#pragma once
// The drawn map window of map type 2: a child window of the driving-record page holding the drawn map,
// with the geoset the user chose, the mouse tools of the map buttons and, for each car, a layer with its
// symbol and its own track. UI thread, except PostClearTrack.

#include <memory>
#include <string>

#include "platform/mapx/map_view.h"
#include "platform/win/window_api.h"
#include "player/pages/core/mapx_car_model.h"

class CMapInfoWnd : public zv::win::MessageHandler {
public:
    CMapInfoWnd() = default;
    ~CMapInfoWnd() override;
    CMapInfoWnd(const CMapInfoWnd&) = delete;
    CMapInfoWnd& operator=(const CMapInfoWnd&) = delete;

    // The window "DrivingMapInfo" as a child of parent at rect; false when it cannot be made.
    bool Create(HWND parent, RECT rect);
    HWND GetHwnd() const { return hwnd_; }

    // Makes the map once (with the geoset setting's file when it exists); true when the map exists.
    bool CreateMapControl();
    // Shows the geoset at path when the map exists and the file does; read on a worker.
    void LoadGeoset(const std::wstring& path);
    void SetZoomInTool();
    void SetZoomOutTool();
    void SetPanTool();
    // Places or moves the car's symbol, turned to the heading; the map is centred on a car's first position.
    void MoveCarFeature(double lon, double lat, unsigned heading, const std::wstring& carName);
    // Extends the car's own track.
    void AddTrackPoint(double lon, double lat, unsigned heading, const std::wstring& carName);
    // Removes the car's layer: its symbol and its track.
    void ClearTrack(const std::wstring& carName);
    // ClearTrack from any thread: handed to the UI thread.
    void PostClearTrack(std::wstring carName);

    zv::mapx::MapView* GetMapView() const { return view_.get(); }
    const zv::maps::MapXCarModel& GetCars() const { return cars_; }

    LRESULT OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void SetTool(zv::mapx::MapTool tool);

    HWND hwnd_ = nullptr;
    std::unique_ptr<zv::mapx::MapView> view_;
    zv::maps::MapXCarModel cars_;
};
