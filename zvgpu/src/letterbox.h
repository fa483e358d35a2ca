#pragma once

namespace zvgpu {

struct TargetRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// Where a w x h picture is drawn in a W x H window. Scale 1 keeps the picture's aspect ratio with black bars
// above and below or left and right (halves truncated); any other scale stretches it over the whole window.
inline TargetRect LetterboxRect(int w, int h, int W, int H, int scale) {
    if (scale != 1 || w <= 0 || h <= 0) return {0, 0, W, H};
    const int wide = static_cast<int>(static_cast<double>(static_cast<long long>(w) * H) / h);
    const int high = static_cast<int>(static_cast<double>(static_cast<long long>(h) * W) / w);
    if (wide > W) return {0, (H - high) / 2, W, high};
    return {(W - wide) / 2, 0, wide, H};
}

}  // namespace zvgpu
