/*
 * Hosts a map view in a child window and draws each car on its own named layer. Create must come
 * before CreateMapControl, because the view is built on the window. Position and track calls
 * update the car model and the view together; until the view exists they do nothing, which keeps
 * the two in step.
 */
#include "player/pages/ui/mapx_map_wnd.h"

#include <filesystem>

#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"
#include "player/shell/core/system_config.h"

CMapInfoWnd::~CMapInfoWnd() {
    // The view goes before the window it was created on. The parent may already have destroyed
    // that window, hence the IsWindow check.
    view_.reset();
    if (hwnd_ && zv::win::IsWindow(hwnd_)) zv::win::DestroyWindow(hwnd_);
}

bool CMapInfoWnd::Create(HWND parent, RECT rect) {
    hwnd_ = zv::win::CreateChildWindow(parent, this, false);
    if (!hwnd_) return false;
    zv::win::SetWindowClassName(hwnd_, L"DrivingMapInfo");
    zv::win::SetWindowText(hwnd_, L"DrivingMapInfo");
    zv::win::SetWindowPos(hwnd_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    zv::win::ShowWindow(hwnd_, 1);
    return true;
}

bool CMapInfoWnd::CreateMapControl() {
    // A repeated call succeeds without loading the geoset again.
    if (view_) return true;
    if (!hwnd_) return false;
    view_ = zv::mapx::MapView::Create(hwnd_);
    if (!view_) return false;
    LoadGeoset(g_SysTemInfo.strGstFile);
    return true;
}

void CMapInfoWnd::LoadGeoset(const std::wstring& path) {
    if (!view_ || path.empty()) return;
    const std::string file = WStringToString(path);
    // With an error code, exists() reports failure instead of throwing; a missing file leaves the
    // current map and tool unchanged.
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return;
    view_->LoadGeoset(file);
    view_->SetTool(zv::mapx::MapTool::kPan);
}

void CMapInfoWnd::SetTool(zv::mapx::MapTool tool) {
    if (view_) view_->SetTool(tool);
}
void CMapInfoWnd::SetZoomInTool() {
    SetTool(zv::mapx::MapTool::kZoomIn);
}
void CMapInfoWnd::SetZoomOutTool() {
    SetTool(zv::mapx::MapTool::kZoomOut);
}
void CMapInfoWnd::SetPanTool() {
    SetTool(zv::mapx::MapTool::kPan);
}

void CMapInfoWnd::MoveCarFeature(double lon, double lat, unsigned heading, const std::wstring& carName) {
    if (!view_) return;
    const auto moved = cars_.MoveCar(carName, {lon, lat}, heading);
    // The heading selects a symbol file from the program folder.
    const std::wstring symbol = zv::GetProgramFolder() + L"/" + zv::maps::CarSymbolFile(heading);
    view_->SetSymbol(zv::maps::CarLayerName(carName), {lon, lat}, WStringToString(symbol));
    if (moved.centre) view_->SetCenter({lon, lat});
}

void CMapInfoWnd::AddTrackPoint(double lon, double lat, unsigned, const std::wstring& carName) {
    if (!view_) return;
    cars_.AddTrackPoint(carName, {lon, lat});
    view_->AppendLinePoint(zv::maps::CarLayerName(carName), {lon, lat});
}

void CMapInfoWnd::ClearTrack(const std::wstring& carName) {
    if (!view_ || !cars_.ClearTrack(carName)) return;
    view_->RemoveLayer(zv::maps::CarLayerName(carName));
}

void CMapInfoWnd::PostClearTrack(std::wstring carName) {
    if (zv::win::IsUiThread()) return ClearTrack(carName);
    // The closure holds a plain this pointer, so the window object must still exist when it runs.
    zv::win::RunOnUiThread(hwnd_, [this, name = std::move(carName)] { ClearTrack(name); });
}

LRESULT CMapInfoWnd::OnWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return zv::win::DefWindowProc(hwnd, message, wParam, lParam);
}
