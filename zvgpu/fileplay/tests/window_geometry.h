#pragma once
// Where the X server has a window (relative to its parent) and its size.

namespace zvgpu::fileplay::test {

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

Geometry GeometryOf(void* window);

}  // namespace zvgpu::fileplay::test
