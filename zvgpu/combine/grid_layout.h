#pragma once
// The grid of a combine: which grids are allowed, and the filter description that scales every input into
// its cell on a black canvas.

#include <string>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
}

namespace zvgpu::combine {

inline constexpr int kMaxInputs = 16;

// A grid of 1, 4, 9 or 16 cells holding 1 to 16 inputs whose cells lie inside it.
bool IsValidGrid(int gridCells, const std::vector<int>& inputCells);

// The column count of a grid: the integer square root of its cell count.
int GridColumns(int gridCells);

// The video graph's description: a black canvas of width x height at the given rate with each input j (label
// "in<j>") scaled to a cell and laid over it at its cell's place; the result is labelled "out".
std::string GridFilterText(int gridCells, int width, int height, const std::vector<int>& inputCells,
                           AVRational canvasRate);

}  // namespace zvgpu::combine
