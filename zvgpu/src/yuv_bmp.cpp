/*
 * Converts a planar 4:2:0 picture to a 24-bit BMP in memory, then writes it out in one go.
 * SaveYuvAsBmp locates the three planes, appends the little-endian headers through Put16 and
 * Put32, and converts pixel by pixel through Clamp. The file is opened only once the whole image
 * has been built.
 */
#include "zvgpu/src/yuv_bmp.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace zvgpu {

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

uint8_t Clamp(double v) {
    return static_cast<uint8_t>(std::clamp(static_cast<int>(v), 0, 255));
}

}  // namespace

int SaveYuvAsBmp(const uint8_t* yuv, int width, int height, const std::string& path) {
    if (!yuv || width <= 0 || height <= 0) return -1;
    const size_t w = width;
    const size_t h = height;
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored as 16.
    const size_t rowBytes = (w * 3 + 3) / 4 * 4;
    const size_t pixelBytes = rowBytes * h;
    const size_t cw = (w + 1) / 2;
    const size_t ch = (h + 1) / 2;
    const uint8_t* yPlane = yuv;
    const uint8_t* uPlane = yuv + w * h;
    const uint8_t* vPlane = uPlane + cw * ch;

    std::vector<uint8_t> file;
    file.reserve(54 + pixelBytes);
    file.push_back('B');
    file.push_back('M');
    Put32(file, static_cast<uint32_t>(pixelBytes + 54));
    Put32(file, 0);
    Put32(file, 54);
    Put32(file, 40);
    Put32(file, static_cast<uint32_t>(w));
    Put32(file, static_cast<uint32_t>(h));
    Put16(file, 1);
    Put16(file, 24);
    Put32(file, 0);
    Put32(file, static_cast<uint32_t>(pixelBytes));
    Put32(file, 0);
    Put32(file, 0);
    Put32(file, 0);
    Put32(file, 0);

    // The bottom row goes first, each pixel as blue, green, red. Testing before the decrement lets
    // the unsigned r handle row 0 and then stop.
    for (size_t r = h; r-- > 0;) {
        for (size_t c = 0; c < w; ++c) {
            const double l = 1.164 * (yPlane[r * w + c] - 16);
            const double u = uPlane[(r / 2) * cw + c / 2] - 128;
            const double v = vPlane[(r / 2) * cw + c / 2] - 128;
            file.push_back(Clamp(l + 2.018 * u));
            file.push_back(Clamp(l - 0.391 * u - 0.813 * v));
            file.push_back(Clamp(l + 1.596 * v));
        }
        file.resize(file.size() + rowBytes - w * 3, 0);
    }

    std::unique_ptr<FILE, int (*)(FILE*)> out(fopen(path.c_str(), "wb"), fclose);
    if (!out) return -1;
    if (fwrite(file.data(), 1, file.size(), out.get()) != file.size()) return -1;
    // Buffered bytes can still fail to be written at the close, so its result counts; release
    // keeps the pointer from closing the file twice.
    return fclose(out.release()) == 0 ? 0 : -1;
}

}  // namespace zvgpu
