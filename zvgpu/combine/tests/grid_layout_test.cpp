/*
 * Checks which grids and cells are accepted, and the exact text of the filter graph built for
 * them, by comparing strings without running a filter.
 */
#include "zvgpu/combine/grid_layout.h"

#include <gtest/gtest.h>

namespace zvgpu::combine {
namespace {

// Sixteen inputs may all share cell 15, so duplicates are allowed, and a grid may have empty
// cells.
TEST(GridLayout, AcceptsGridsOfOneFourNineAndSixteenCellsWithTheirInputsInside) {
    struct Case {
        int grid;
        std::vector<int> cells;
        bool valid;
    } const cases[] = {
        {1, {0}, true},   {4, {0, 1, 2, 3}, true},
        {9, {5}, true},   {16, std::vector<int>(16, 15), true},
        {0, {0}, false},  {5, {0}, false},
        {4, {}, false},   {4, {4}, false},
        {4, {-1}, false}, {16, std::vector<int>(17, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        EXPECT_EQ(IsValidGrid(c.grid, c.cells), c.valid);
    }
    EXPECT_EQ(GridColumns(1), 1);
    EXPECT_EQ(GridColumns(4), 2);
    EXPECT_EQ(GridColumns(9), 3);
    EXPECT_EQ(GridColumns(16), 4);
}

TEST(GridLayout, DescribesTheCanvasAtTheOutputRateAndEachInputInItsCell) {
    EXPECT_EQ(GridFilterText(1, 640, 360, {0}, {25, 1}),
              "color=c=black@1:s=640x360:r=25/1[x0];"
              "[in0]null[ine0];[ine0]scale=w=640:h=360[inn0];[x0][inn0]overlay=640*0/1:360*0/1[x1];"
              "[x1]null[out]");
    // Input 0 goes to cell 3, column 1 and row 1, hence the offset 1280*1/2 = 640 by 720*1/2 =
    // 360. Each overlay draws on the previous result, so a later input lies over an earlier one.
    EXPECT_EQ(GridFilterText(4, 1280, 720, {3, 0}, {15, 1}),
              "color=c=black@1:s=1280x720:r=15/1[x0];"
              "[in0]null[ine0];[ine0]scale=w=640:h=360[inn0];[x0][inn0]overlay=1280*1/2:720*1/2[x1];"
              "[in1]null[ine1];[ine1]scale=w=640:h=360[inn1];[x1][inn1]overlay=1280*0/2:720*0/2[x2];"
              "[x2]null[out]");
}

}  // namespace
}  // namespace zvgpu::combine
