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
// row. False, with an all-zero grid, when the file can't be read, is no regular file (it is never waited on)
// or holds fewer than count points. Called
// once before any correction, on one thread.
bool LoadGpsOffsetTableFrom(const std::wstring& path, int count);

// Where the grid ends: in its last column and row the edge points stand in for the missing neighbours, or a
// cell must have all four corners in the grid (else the position stays as it is, -2).
enum class GridEdge { kEdgePointsStandIn, kFourCornersOnly };
// The correction's ten rounds of interpolation; CorrectGpsByTable with the edge points standing in.
int CorrectGpsIteration(double lon, double lat, double& outLon, double& outLat, GridEdge edge);
}  // namespace zv
