#pragma once
// A 32-bit top-down DIB section in a memory DC, for reading back what was
// painted, and the pixels of any bitmap read the same way.
#include <windows.h>

#include <cstdint>
#include <vector>

class Canvas {
public:
    Canvas(int width, int height, uint32_t fill);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    uint32_t pixel(int x, int y) const { return pixels_[size_t(y) * width_ + x] & 0xFFFFFF; }

private:
    int width_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
    uint32_t* pixels_;
};

struct BitmapPixels {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// The pixels of a device-dependent bitmap such as a thumbnail.
BitmapPixels readBitmap(HBITMAP bitmap);
