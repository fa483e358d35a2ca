#pragma once
// A drawn map in longitude and latitude: the geoset's shapes under layers of symbols and lines, with pan
// and zoom tools for the mouse. Until a geoset has been read (on a worker), and for one that cannot be
// read, the map is a plain plane with a grid. UI thread.

#include <functional>
#include <memory>
#include <string>

#include "platform/mapx/geoset_reader.h"
#include "platform/win/win_types.h"

namespace zv::mapx {

// The mouse tools, by the numbers the map's callers use.
enum class MapTool { kPan = 1001, kZoomIn = 1003, kZoomOut = 1004 };

class MapView {
public:
    // A map filling the window host; it follows the window's size.
    static std::unique_ptr<MapView> Create(HWND host);
    virtual ~MapView() = default;

    // Reads the geoset on a worker and shows it once read, the latest asked for winning; done(ok) runs on
    // the UI thread when the read has ended.
    virtual void LoadGeoset(const std::string& path, std::function<void(bool ok)> done = nullptr) = 0;
    virtual void SetTool(MapTool tool) = 0;
    virtual MapTool Tool() const = 0;
    virtual void SetCenter(GeoPoint centre) = 0;
    virtual GeoPoint Center() const = 0;
    // Pixels per degree.
    virtual void SetScale(double scale) = 0;
    virtual double Scale() const = 0;

    // Layers are made by their first use; a newer layer is drawn over the older ones, its line under its
    // symbol.
    virtual void SetSymbol(const std::wstring& layer, GeoPoint at, const std::string& imagePath) = 0;
    virtual void AppendLinePoint(const std::wstring& layer, GeoPoint at) = 0;
    virtual void RemoveLayer(const std::wstring& layer) = 0;

    // The map as it is drawn now, into a picture file (PNG).
    virtual bool SaveImage(const std::string& path) = 0;
};

}  // namespace zv::mapx
