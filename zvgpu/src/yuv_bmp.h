#pragma once
#include <cstdint>
#include <string>

namespace zvgpu {

// Writes a planar YUV 4:2:0 picture (Y, then U, then V, chroma planes of ((w+1)/2) x ((h+1)/2)) as a 24-bit
// bottom-up BMP with BT.601 colours: 0, or -1 when the file cannot be written.
int SaveYuvAsBmp(const uint8_t* yuv, int width, int height, const std::string& path);

}  // namespace zvgpu
