/*
 * Checks grids and writes the filter description that draws them. The text starts with a black
 * canvas and lays one scaled input after another over it, each step taking the previous step's
 * result.
 */
#include "zvgpu/combine/grid_layout.h"

#include <cstdio>

namespace zvgpu::combine {

bool IsValidGrid(int gridCells, const std::vector<int>& inputCells) {
    if (gridCells != 1 && gridCells != 4 && gridCells != 9 && gridCells != 16) return false;
    if (inputCells.empty() || inputCells.size() > static_cast<size_t>(kMaxInputs)) return false;
    // Two inputs may share a cell; the later one is then drawn on top.
    for (const int cell : inputCells) {
        if (cell < 0 || cell >= gridCells) return false;
    }
    return true;
}

int GridColumns(int gridCells) {
    // Climbs while the next square still fits: 9 gives 3, and 10 would give 3 as well.
    int columns = 1;
    while ((columns + 1) * (columns + 1) <= gridCells) ++columns;
    return columns;
}

std::string GridFilterText(int gridCells, int width, int height, const std::vector<int>& inputCells,
                           AVRational canvasRate) {
    const int columns = GridColumns(gridCells);
    char part[256];
    std::snprintf(part, sizeof part, "color=c=black@1:s=%dx%d:r=%d/%d[x0];", width, height, canvasRate.num,
                  canvasRate.den);
    std::string text = part;
    int drawn = 0;
    for (size_t j = 0; j < inputCells.size(); ++j) {
        const int cell = inputCells[j];
        // The count names the links: input j reads [x<j>] and writes [x<j+1>], so the canvas [x0]
        // passes through all overlays.
        ++drawn;
        // Cells run row by row. Cell 3 of 4 on 1920x1080 is scaled to 960x540 and placed at
        // 1920*1/2 = 960, 1080*1/2 = 540.
        std::snprintf(
            part, sizeof part,
            "[in%zu]null[ine%zu];[ine%zu]scale=w=%d:h=%d[inn%zu];[x%d][inn%zu]overlay=%d*%d/%d:%d*%d/"
            "%d[x%d];",
            j, j, j, width / columns, height / columns, j, drawn - 1, j, width, cell % columns, columns,
            height, cell / columns, columns, drawn);
        text += part;
    }
    std::snprintf(part, sizeof part, "[x%d]null[out]", drawn);
    return text + part;
}

}  // namespace zvgpu::combine
