#pragma once
// The coordinate-correction grid: 660 columns (longitude 72.0 to 137.9 east, 0.1 degree apart) by 450 rows
// (latitude 10.0 to 54.9 north), read once from "GPS/table.txt" of the program folder.

#include <string>

inline constexpr int kGpsGridColumns = 660;
inline constexpr int kGpsGridRows = 450;
inline constexpr int kGpsGridPoints = kGpsGridColumns * kGpsGridRows;

// Loads the grid from the program folder's table; count must not exceed kGpsGridPoints.
bool LoadGpsOffsetTable(int count);
// Corrects a position; 0 with the corrected position, or -2 with the input unchanged when the position (or an
// estimate on the way) lies outside the grid.
int CorrectGpsByTable(double lon, double lat, double& outLon, double& outLat);

namespace zv {
// Loads the grid from the given table: one line "<longitude> <latitude>" in 1/100000 degree per point, row by
// row. False, with an all-zero grid, when the file can't be read or holds fewer than count points. Called
// once before any correction, on one thread.
bool LoadGpsOffsetTableFrom(const std::wstring& path, int count);
}  // namespace zv
