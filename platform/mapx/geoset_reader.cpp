#include "platform/mapx/geoset_reader.h"

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/debug/log.h"

namespace zv::mapx {

namespace {

constexpr char kComponent[] = "mapx";

bool EndsWithNoCase(const std::string& text, const std::string& ending) {
    if (text.size() < ending.size()) return false;
    return std::equal(ending.begin(), ending.end(), text.end() - static_cast<long>(ending.size()),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

void AddGeometry(OGRGeometryH geometry, bool inArea, Geoset& set) {
    if (!geometry) return;
    const OGRwkbGeometryType type = wkbFlatten(OGR_G_GetGeometryType(geometry));
    const int parts = OGR_G_GetGeometryCount(geometry);
    if (parts > 0) {
        const bool area = inArea || type == wkbPolygon || type == wkbMultiPolygon;
        for (int i = 0; i < parts; ++i) AddGeometry(OGR_G_GetGeometryRef(geometry, i), area, set);
        return;
    }
    const int count = OGR_G_GetPointCount(geometry);
    if (count <= 0) return;
    GeoShape shape;
    shape.kind = type == wkbPoint ? GeoShape::Kind::kPoint
                 : inArea         ? GeoShape::Kind::kArea
                                  : GeoShape::Kind::kLine;
    shape.points.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const GeoPoint p{OGR_G_GetX(geometry, i), OGR_G_GetY(geometry, i)};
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
            AddGeometry(OGR_F_GetGeometryRef(feature), false, set);
            OGR_F_Destroy(feature);
        }
    }
    GDALClose(data);
    return true;
}

}  // namespace

std::vector<std::string> GeosetTables(const std::string& path) {
    if (!EndsWithNoCase(path, ".gst")) return {path};
    std::vector<std::string> tables;
    std::ifstream in(path);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    for (std::string line; std::getline(in, line);) {
        if (line.find("\\TABLE\\") == std::string::npos || line.find("\\FILE\"") == std::string::npos)
            continue;
        const size_t equals = line.find('=');
        const size_t open = line.find('"', equals == std::string::npos ? line.size() : equals);
        const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close == std::string::npos) continue;
        std::string name = line.substr(open + 1, close - open - 1);
        std::replace(name.begin(), name.end(), '\\', '/');
        tables.push_back((folder / name).string());
    }
    return tables;
}

std::optional<Geoset> ReadGeoset(const std::string& path) {
    static std::once_flag registered;
    std::call_once(registered, [] { GDALAllRegister(); });
    CPLPushErrorHandler(CPLQuietErrorHandler);
    Geoset set;
    bool any = false;
    if (!std::filesystem::is_regular_file(path)) {
        zv::log::Warning(kComponent, "the geoset %s does not exist", path.c_str());
    } else {
        for (const std::string& table : GeosetTables(path)) any = ReadTable(table, set) || any;
    }
    CPLPopErrorHandler();
    if (!any) return std::nullopt;
    return set;
}

}  // namespace zv::mapx
