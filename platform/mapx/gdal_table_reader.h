#pragma once
// The module that reads map tables through GDAL/OGR (libzv_mapx_gdal.so): GDAL brings some sixty libraries of
// its own, so the program loads it with the first geoset read, on the reader's worker.

#include "platform/mapx/geoset_reader.h"

namespace zv::mapx {

inline constexpr char kGdalTableModule[] = "libzv_mapx_gdal.so";
inline constexpr char kReadTableEntry[] = "zv_mapx_read_table";
// Adds every shape of the table file at path to set; false, with a log line, when it cannot be read.
using ReadTableEntry = bool (*)(const char* path, Geoset* set);

}  // namespace zv::mapx
