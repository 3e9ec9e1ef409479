/*
 * Paints a border from a packed stream, two 8-pixel colours to a byte, consumed strictly from the
 * top line down. Lines beside the picture skip its window, which is left untouched for the
 * screen's decoder.
 */
#include "formats/format_border_screen.h"

#include <cstring>

#include "formats/attribute_decoding.h"

namespace {

// `count` border bytes from `at` across a line from x = `left`.
const uint8_t* borderRun(const uint8_t* at, int count, uint8_t* line, int left) {
    for (int i = 0; i < count; ++i, ++at) {
        // The low three bits are the left colour: 0x0A paints eight pixels of 2, then eight of 1.
        std::memset(line + left + 16 * i, *at & 7, 8);
        std::memset(line + left + 16 * i + 8, (*at >> 3) & 7, 8);
    }
    return at;
}

}  // namespace

void drawBorderLines(const uint8_t* border, uint8_t* indexPixels) {
    for (int32_t y = 0; y < BorderScreenHeight; ++y) {
        uint8_t* line = indexPixels + y * BorderScreenWidth;
        if (y < BorderScreenTop || y >= BorderScreenTop + PictureHeight) {
            border = borderRun(border, BorderScreenWidth / 16, line, 0);
        } else {
            // Four bytes cover 64 pixels on each side, so such a line takes eight bytes.
            border = borderRun(border, 4, line, 0);
            border = borderRun(border, 4, line, BorderScreenLeft + PictureWidth);
        }
    }
}
