#pragma once
// Reads a geoset's map tables into plain shapes in longitude and latitude: a geoset file lists its tables
// ("\TABLE\n\FILE" = "name.tab"), or the path names one table itself. Tables are read through GDAL/OGR in a
// module that the first read loads (gdal_table_reader.h).

#include <optional>
#include <string>
#include <vector>

namespace zv::mapx {

struct GeoPoint {
    double lon = 0;
    double lat = 0;
};

struct GeoShape {
    enum class Kind { kPoint, kLine, kArea };
    Kind kind = Kind::kLine;
    std::vector<GeoPoint> points;  // an area: one ring
};

struct Geoset {
    std::vector<GeoShape> shapes;
    GeoPoint min{180, 90};
    GeoPoint max{-180, -90};
};

// The table files a geoset names, as paths beside it; the path itself when it is not a geoset file.
std::vector<std::string> GeosetTables(const std::string& path);
// Every shape of every table; nullopt, with a log line, when the file is missing or no table can be read.
std::optional<Geoset> ReadGeoset(const std::string& path);

}  // namespace zv::mapx
