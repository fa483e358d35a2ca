// The GDAL/OGR side of reading geosets, built as a module of its own (see gdal_table_reader.h).
#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>

#include <algorithm>
#include <mutex>

#include "platform/debug/log.h"
#include "platform/mapx/gdal_table_reader.h"

namespace zv::mapx {

namespace {

constexpr char kComponent[] = "mapx";

// Walks a geometry down to the parts that hold points themselves and adds each as one shape.
// inArea is handed down because a polygon's ring reports the type of a line; a polygon with one
// hole gives two area shapes.
void AddGeometry(OGRGeometryH geometry, bool inArea, Geoset& set) {
    if (!geometry) return;
    // Drops the marks for height and measure, so that a point with a height still equals wkbPoint.
    const OGRwkbGeometryType type = wkbFlatten(OGR_G_GetGeometryType(geometry));
    const int parts = OGR_G_GetGeometryCount(geometry);
    if (parts > 0) {
        const bool area = inArea || type == wkbPolygon || type == wkbMultiPolygon;
        for (int i = 0; i < parts; ++i) AddGeometry(OGR_G_GetGeometryRef(geometry, i), area, set);
        return;
    }
    const int count = OGR_G_GetPointCount(geometry);
    // Keeps empty geometries out, so each shape added has at least one point; drawing a point
    // shape relies on that.
    if (count <= 0) return;
    GeoShape shape;
    shape.kind = type == wkbPoint ? GeoShape::Kind::kPoint
                 : inArea         ? GeoShape::Kind::kArea
                                  : GeoShape::Kind::kLine;
    shape.points.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const GeoPoint p{OGR_G_GetX(geometry, i), OGR_G_GetY(geometry, i)};
        // The box starts inverted, with min (180, 90) and max (-180, -90), so the first point sets
        // both corners.
        set.min = {std::min(set.min.lon, p.lon), std::min(set.min.lat, p.lat)};
        set.max = {std::max(set.max.lon, p.lon), std::max(set.max.lat, p.lat)};
        shape.points.push_back(p);
    }
    set.shapes.push_back(std::move(shape));
}

bool ReadTable(const std::string& path, Geoset& set) {
    GDALDatasetH data =
        GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (!data) {
        zv::log::Warning(kComponent, "the map table %s cannot be read: %s", path.c_str(),
                         CPLGetLastErrorMsg());
        return false;
    }
    for (int l = 0; l < GDALDatasetGetLayerCount(data); ++l) {
        OGRLayerH layer = GDALDatasetGetLayer(data, l);
        OGR_L_ResetReading(layer);
        while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
            // The geometry still belongs to the feature, so its points must be copied before the
            // feature is destroyed.
            AddGeometry(OGR_F_GetGeometryRef(feature), false, set);
            OGR_F_Destroy(feature);
        }
    }
    GDALClose(data);
    return true;
}

}  // namespace

}  // namespace zv::mapx

// C linkage keeps the exported name equal to kReadTableEntry, by which it is looked up. The caller
// casts the address to ReadTableEntry, so a change of the parameters must be made in both places.
extern "C" __attribute__((visibility("default"))) bool zv_mapx_read_table(const char* path,
                                                                          zv::mapx::Geoset* set) {
    // GDAL can open nothing before its drivers are registered; call_once also covers first calls
    // from several threads.
    static std::once_flag registered;
    std::call_once(registered, [] { GDALAllRegister(); });
    // Stops GDAL from printing errors itself; the last message stays available for the log line in
    // ReadTable.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    const bool read = zv::mapx::ReadTable(path, *set);
    CPLPopErrorHandler();
    return read;
}
