/*
 * Gives tests pixel memory that GDI paints into and they read directly, and copies other bitmaps
 * out in the same layout, taken from one shared header.
 */
#include "canvas.h"

namespace {

BITMAPINFO topDown32(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first, so a pixel is at y * width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace

Canvas::Canvas(int width, int height, uint32_t fill) : width_(width), dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info = topDown32(width, height);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    pixels_ = static_cast<uint32_t*>(bits);
    for (size_t i = 0; i < size_t(width) * height; ++i) pixels_[i] = fill;
    previous_ = SelectObject(dc_, bitmap_);
}

Canvas::~Canvas() {
    // GDI does not delete a bitmap still selected into a DC, so the first one goes back before.
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

BitmapPixels readBitmap(HBITMAP bitmap) {
    BitmapPixels result;
    BITMAP header{};
    if (!bitmap || !GetObjectW(bitmap, sizeof header, &header)) return result;
    result.width = header.bmWidth;
    result.height = header.bmHeight;
    result.pixels.resize(size_t(result.width) * result.height);
    BITMAPINFO info = topDown32(result.width, result.height);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, result.height, result.pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // The top byte holds no colour; cleared, equal colours compare equal.
    for (uint32_t& p : result.pixels) p &= 0xFFFFFF;
    return result;
}
