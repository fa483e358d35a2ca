#pragma once
#include <cstdint>
#include <string>

namespace zvgpu {

enum class PictureFormat { kJpeg, kPng };

// Encodes a planar YUV 4:2:0 picture (limited range, BT.601) as one JPEG (full-range YUV) or PNG (RGB24)
// image file: 0, or a negative FFmpeg or file error.
int SaveYuvAsPicture(const uint8_t* yuv, int width, int height, PictureFormat format,
                     const std::string& path);

}  // namespace zvgpu
