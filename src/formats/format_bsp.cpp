/*
 * Recognises and draws .bsp pictures of one or two screens, with or without a drawn border. detect
 * has to run first: it takes the screen count, offsets and border colour from the header and walks
 * the border streams once without drawing, and the other methods rely on what it stored. render
 * then lays each screen and its border into one index buffer, the first screen in the low four
 * bits of a pixel and the second in the high four, so that a mixed palette can resolve both at
 * once.
 */
#include "formats/format_bsp.h"

#include <cstring>

#include "formats/attribute_decoding.h"
#include "formats/format_border_screen.h"
#include "formats/format_gigascreen.h"

namespace {

constexpr uint32_t HeaderBytes = 70;
constexpr int32_t ScreenLeft = 64, ScreenTop = 64;

// Reads one border stream from `at`, writing each pixel's colour shifted
// into its field (added to what is there for a second screen) when `out`
// is given; false when the stream ends before the border does.
bool drawBorder(const uint8_t* data, size_t size, uint32_t at, unsigned fieldShift, uint8_t* out) {
    for (int32_t y = 0; y < BorderScreenHeight; ++y) {
        const bool screenLine = y >= ScreenTop && y < ScreenTop + PictureHeight;
        // A line is one stretch, or two on either side of the screen; each starts a new run.
        const int32_t stretches[2][2] = {{0, screenLine ? ScreenLeft : BorderScreenWidth},
                                         {ScreenLeft + PictureWidth, BorderScreenWidth}};
        for (int s = 0; s < (screenLine ? 2 : 1); ++s) {
            for (int32_t x = stretches[s][0]; x < stretches[s][1];) {
                if (at >= size) return false;
                // The low three bits are the colour, the upper five a length code: 0 fills the
                // rest of the stretch, 1 takes half the length from the next byte, 2 means 24
                // pixels and a larger n means 2 * (n + 13). So 0x1A is n = 3 with colour 2, a run
                // of 32 pixels.
                const uint8_t run = data[at++];
                const unsigned n = run >> 3;
                int32_t pixels = stretches[s][1] - x;
                if (n == 1) {
                    if (at >= size) return false;
                    pixels = 2 * data[at++];
                } else if (n >= 2) {
                    pixels = 2 * (n == 2 ? 12 : int32_t(n) + 13);
                }
                // A zero length fills the stretch and an overlong run is cut at its end, so x
                // always advances and no run spills over the screen or into the next line.
                if (pixels == 0 || pixels > stretches[s][1] - x) pixels = stretches[s][1] - x;
                if (out) {
                    uint8_t* at = out + size_t(y) * BorderScreenWidth + x;
                    const uint8_t value = static_cast<uint8_t>((run & 7) << fieldShift);
                    // The first screen overwrites whatever the buffer held and the second adds to
                    // it, so screen 0 must be drawn before screen 1. Colours 2 and 5 give 2 + 5 *
                    // 16 = 82.
                    if (fieldShift == 0)
                        std::memset(at, value, size_t(pixels));
                    else
                        for (int32_t i = 0; i < pixels; ++i) at[i] = static_cast<uint8_t>(at[i] + value);
                }
                x += pixels;
            }
        }
    }
    return true;
}

}  // namespace

bool Format_Bsp::mayTake(const uint8_t* bytes, size_t count) {
    return count >= HeaderBytes + 2 && bytes[0] == 'b' && bytes[1] == 's' && bytes[2] == 'p';
}

Status Format_Bsp::detect(const Settings& settings, int32_t& score) {
    score = 0;
    if (!mayTake(data, size)) return statusOk;
    screens = data[3] & 0x80 ? 2 : 1;
    bordered = (data[3] & 0x40) != 0;
    // Only a bordered pair of screens has two more bytes after the header, the file offset of the
    // second border stream.
    screensAt = screens == 2 && bordered ? HeaderBytes + 2 : HeaderBytes;
    const uint32_t screensEnd = screensAt + screens * StandardScreenBytes;
    if (size < screensEnd) return statusOk;
    if (!bordered) {
        // Two screens and nothing else; one screen may be followed by anything.
        if (screens == 2 && size != screensEnd) return statusOk;
    } else {
        borderAt[0] = screensEnd;
        borderAt[1] = screens == 2 ? data[70] | uint32_t(data[71]) << 8 : 0;
        // render ignores drawBorder's result, so a stream that ends early has to be refused here.
        for (unsigned s = 0; s < screens; ++s)
            if (!drawBorder(data, size, borderAt[s], 0, nullptr)) return statusOk;
    }
    applyPalette(settings);
    score = 20;
    return statusOk;
}

void Format_Bsp::dimensions(int32_t& width, int32_t& height) const {
    if (!bordered) return Format::dimensions(width, height);
    width = BorderScreenWidth;
    height = BorderScreenHeight;
}

int32_t Format_Bsp::borderHint() const { return borderValue; }

void Format_Bsp::applyPalette(const Settings& settings) {
    const uint32_t first = settings.paletteColours[data[5] & 7], second = settings.paletteColours[(data[5] >> 3) & 7];
    borderValue = static_cast<int32_t>(screens == 2 ? mixColours(first, second) : first);
}

bool Format_Bsp::hasFlash(RenderOptions options, const Settings& settings) const {
    if (!options.showAttributes) return (settings.bwattr & 0x80) != 0;
    for (unsigned s = 0; s < screens; ++s)
        if (anyFlashBit(data + screensAt + s * StandardScreenBytes + BitmapBytes, CellAttributeBytes)) return true;
    return false;
}

void Format_Bsp::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                        RenderOptions options, const Settings& settings) const {
    if (screens == 2)
        mixedPaletteColours(settings, colours, colourCount, borderColours);
    else
        copyPaletteColours(settings, colours, colourCount, borderColours);
    const uint32_t stride = bordered ? BorderScreenWidth : PictureWidth;
    uint8_t* window = bordered ? indexPixels + ScreenTop * stride + ScreenLeft : indexPixels;
    for (unsigned s = 0; s < screens; ++s) {
        const uint8_t* screen = data + screensAt + s * StandardScreenBytes;
        decodeAttributedBitmap(screen, options.showAttributes ? screen + BitmapBytes : nullptr,
                               AttributeLayout::Cell8x8, settings.bwattr, options, 4 * s, window, stride);
        if (bordered) drawBorder(data, size, borderAt[s], 4 * s, indexPixels);
    }
}
