#pragma once
// Drawing for windows that paint themselves: a surface over a window (inside its WM_PAINT only) or over a
// picture in memory, with solid and dashed pens, fills, an alpha-blended fill, text in a rectangle and its
// extent, and parts of pictures stretched into rectangles. Colours are 0x00BBGGRR values. Nothing is
// smoothed: a rectangle fills exactly its pixels, right and bottom exclusive.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/win/win_types.h"

namespace zv::win {

using COLORREF = std::uint32_t;
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(COLORREF c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

struct Pen {
    COLORREF color = 0;
    int width = 1;
    bool dashed = false;
};

// A picture in memory (32-bit, opaque unless it was loaded with alpha).
class Bitmap {
public:
    Bitmap();
    Bitmap(int width, int height);
    Bitmap(Bitmap&&) noexcept;
    Bitmap& operator=(Bitmap&&) noexcept;
    ~Bitmap();

    // A picture built into the program under the name; empty when there is none.
    static Bitmap FromResource(const std::wstring& name);
    static Bitmap FromFile(const std::string& path);

    bool IsNull() const;
    int Width() const;
    int Height() const;
    COLORREF Pixel(int x, int y) const;
    // The part of the picture, as a picture of its own.
    Bitmap Copy(RECT part) const;
    bool operator==(const Bitmap& other) const;
    bool SavePng(const std::string& path) const;

private:
    friend class DrawSurface;
    struct Data;
    std::unique_ptr<Data> data_;
};

class DrawSurface {
public:
    // Paints into the picture.
    explicit DrawSurface(Bitmap& target);
    // Paints the window; only while its handler runs WM_PAINT. IsValid is false otherwise.
    explicit DrawSurface(HWND window);
    ~DrawSurface();
    DrawSurface(const DrawSurface&) = delete;
    DrawSurface& operator=(const DrawSurface&) = delete;

    bool IsValid() const;
    // Later drawing is in coordinates of its own: its point origin lands on the surface's point at.
    void SetOrigin(POINT origin, POINT at);
    // Only the rectangle of the surface (surface coordinates) is drawn until the next call; empty: all.
    void SetClip(RECT clip);

    void FillRect(RECT rect, COLORREF color);
    // Covers the rectangle with the colour at alpha (0 to 255) over what is there.
    void BlendRect(RECT rect, COLORREF color, int alpha);
    void Line(POINT from, POINT to, const Pen& pen);
    void DrawText(const std::wstring& text, RECT rect, unsigned format, COLORREF color);
    SIZE TextExtent(const std::wstring& text) const;
    // The source part of the picture stretched into the destination.
    void DrawImage(const Bitmap& image, RECT source, RECT dest);

private:
    struct Data;
    std::unique_ptr<Data> data_;
};

}  // namespace zv::win
