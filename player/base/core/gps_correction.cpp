/*
 * Loads a table of grid points from a text file and uses it to correct a longitude and latitude.
 * Loading fills one grid shared by the whole process, and each correction reads it, so a load has
 * to come first and must not run alongside a correction. The correction repeats a fixed number of
 * rounds, each interpolating the table at the current estimate and moving the estimate.
 */
#include "player/base/core/gps_correction.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "player/base/core/outside_file.h"
#include "player/base/core/program_paths.h"
#include "player/base/core/text_convert.h"

namespace {

constexpr double kWest = 72.0;
constexpr double kEast = 137.9;
constexpr double kSouth = 10.0;
constexpr double kNorth = 54.9;
constexpr int kIterations = 10;

// Both vectors use the same index, row * kGpsGridColumns + column, with points 0.1 degrees apart
// counted from kWest and kSouth.
struct GpsGrid {
    std::vector<double> lon = std::vector<double>(kGpsGridPoints, 0.0);  // interpolated for longitudes
    std::vector<double> lat = std::vector<double>(kGpsGridPoints, 0.0);  // interpolated for latitudes
};

GpsGrid& Grid() {
    static GpsGrid grid;
    return grid;
}

// All-zero bytes are 0.0: one block fill each, also where the code runs instrumented.
void ClearGrid(GpsGrid& grid) {
    std::memset(grid.lon.data(), 0, grid.lon.size() * sizeof(double));
    std::memset(grid.lat.data(), 0, grid.lat.size() * sizeof(double));
}

bool InsideGrid(double x, double y) {
    return x >= kWest && x <= kEast && y >= kSouth && y <= kNorth;
}

}  // namespace

namespace zv {

bool LoadGpsOffsetTableFrom(const std::wstring& path, int count) {
    GpsGrid& grid = Grid();
    // Done before the checks, so a load that fails leaves zeros and not the former table.
    ClearGrid(grid);
    if (count < 0 || count > kGpsGridPoints) return false;
    const int fd = OpenRegularFileForReading(WStringToString(path));
    if (fd < 0) return false;
    // Once fdopen succeeds the FILE owns the descriptor and fclose closes it; only when it fails
    // is fd closed by hand.
    const std::unique_ptr<FILE, int (*)(FILE*)> file(::fdopen(fd, "r"), &std::fclose);
    if (!file) {
        ::close(fd);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        int lon = 0;
        int lat = 0;
        if (std::fscanf(file.get(), "%d %d", &lon, &lat) != 2) {
            // Drops the points already read as well, so that no half-filled table stays behind.
            ClearGrid(grid);
            return false;
        }
        // The file holds whole numbers in units of 1/100000 degree: 11639000 becomes 116.39.
        grid.lon[i] = lon / 100000.0;
        grid.lat[i] = lat / 100000.0;
    }
    return true;
}

}  // namespace zv

bool LoadGpsOffsetTable(int count) {
    return zv::LoadGpsOffsetTableFrom(zv::GetProgramFolder() + L"/GPS/table.txt", count);
}

namespace zv {

// Returns -2 with the input copied to the output as soon as any round leaves the grid. That is
// also the result while the grid is all zeros: the first round halves the longitude, to at most
// 68.95, which lies west of kWest.
int CorrectGpsIteration(double lon, double lat, double& outLon, double& outLat, GridEdge edge) {
    const GpsGrid& grid = Grid();
    double x = lon;
    double y = lat;
    for (int i = 0; i < kIterations; ++i) {
        const int c = InsideGrid(x, y) ? static_cast<int>((x - kWest) * 10) : -1;
        const int r = InsideGrid(x, y) ? static_cast<int>((y - kSouth) * 10) : -1;
        const bool hasCorners = c >= 0 && r >= 0 && c + 1 < kGpsGridColumns && r + 1 < kGpsGridRows;
        // Both indexes come from the same test, so c < 0 covers r too.
        if (c < 0 || (edge == GridEdge::kFourCornersOnly && !hasCorners)) {
            outLon = lon;
            outLat = lat;
            return -2;
        }
        const int c0 = std::min(c, kGpsGridColumns - 1);
        const int r0 = std::min(r, kGpsGridRows - 1);
        // The position inside the cell, from 0 to 1. For x = 116.35 and y = 39.92 the cell is
        // column 443, row 299, with fx about 0.5 and fy about 0.2.
        const double fx = ((x - kWest) - c0 * 0.1) * 10;
        const double fy = ((y - kSouth) - r0 * 0.1) * 10;
        // In the last column and row the edge points stand in for the neighbours beyond the grid.
        const int c1 = std::min(c0 + 1, kGpsGridColumns - 1);
        const int r1 = std::min(r0 + 1, kGpsGridRows - 1);
        const int k00 = r0 * kGpsGridColumns + c0;
        const int k10 = r0 * kGpsGridColumns + c1;
        const int k01 = r1 * kGpsGridColumns + c0;
        const int k11 = r1 * kGpsGridColumns + c1;
        // The weights add up to 1, and a nearer corner counts more. With fx 0.5 and fy 0.2 they
        // are 0.4, 0.4, 0.1 and 0.1.
        const double w00 = (1 - fx) * (1 - fy);
        const double w10 = fx * (1 - fy);
        const double w01 = (1 - fx) * fy;
        const double w11 = fx * fy;
        const double a =
            grid.lon[k00] * w00 + grid.lon[k10] * w10 + grid.lon[k01] * w01 + grid.lon[k11] * w11;
        const double b =
            grid.lat[k00] * w00 + grid.lat[k10] * w10 + grid.lat[k01] * w01 + grid.lat[k11] * w11;
        // The old x cancels out, so the new estimate is the mean of the input and the interpolated
        // value: 116.40 and 116.39 give 116.395. The old estimate matters only through the cell it
        // selected.
        x = ((a - x) + (x + lon)) * 0.5;
        y = ((b - y) + (y + lat)) * 0.5;
    }
    outLon = x;
    outLat = y;
    return 0;
}

}  // namespace zv

int CorrectGpsByTable(double lon, double lat, double& outLon, double& outLat) {
    // Accepts positions in the last column and row, which kFourCornersOnly would turn away with
    // -2.
    return zv::CorrectGpsIteration(lon, lat, outLon, outLat, zv::GridEdge::kEdgePointsStandIn);
}
