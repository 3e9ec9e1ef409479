/*
 * Draws 512-pixel-wide screens made of two bitmaps, for one screen with a port byte, one without,
 * and two mixed. Each render goes through renderHiRes, which picks ink and paper, spreads them
 * over eight pixels and lets renderHiResLines interleave the bitmaps byte by byte. A mixed picture
 * runs it twice over the same index buffer, with the first screen in the low four bits and the
 * second in the high four. detect also settles the border, which follows the port byte and the
 * palette but not the view options.
 */
#include "formats/format_timex_hires.h"

#include <cstring>

#include "formats/attribute_decoding.h"
#include "formats/bit_expansion.h"
#include "formats/format_gigascreen.h"
#include "formats/row_offset_table.h"

namespace {

constexpr size_t HiResBytes = 2 * BitmapBytes + 1;
constexpr int32_t HiResWidth = 2 * PictureWidth;

// Ink and paper as palette indexes (bright): from the port byte, or with the
// attributes off from the user's attribute.
void hiResColours(uint8_t port, RenderOptions options, const Settings& settings, uint8_t& ink, uint8_t& paper) {
    if (options.showAttributes) {
        // Port bits 3-5 of 2 give ink 8 + 2 = 10 and paper 8 + 5 = 13.
        ink = static_cast<uint8_t>(8 + ((port >> 3) & 7));
        paper = static_cast<uint8_t>(8 + (7 - ((port >> 3) & 7)));
    } else {
        const uint8_t bright = (settings.bwattr & 0x40) ? 8 : 0;
        ink = static_cast<uint8_t>(bright | (settings.bwattr & 7));
        paper = static_cast<uint8_t>(bright | ((settings.bwattr >> 3) & 7));
    }
    // Swapping the two indexes inverts the picture without touching its palette, and works for
    // either source of the colours.
    if (options.invert) {
        const uint8_t swap = ink;
        ink = paper;
        paper = swap;
    }
}

// Each line is shown twice; a screen the second joins leaves that to it.
template <bool add>
void renderHiResLines(const uint8_t* bitmaps, uint64_t inks, uint64_t papers, bool twice, uint8_t* indexPixels) {
    for (unsigned y = 0; y < PictureHeight; ++y) {
        // Only even output lines are drawn here; the odd ones are filled by the copy below.
        uint8_t* line = indexPixels + 2 * y * HiResWidth;
        const uint8_t* left = bitmaps + RowOffsetTable[y];
        for (unsigned c = 0; c < 32; ++c) {
            // Each column covers 16 pixels: 8 from the first bitmap, then 8 from the second at the
            // same row offset, so 32 columns make 512.
            expandByte<add>(left[c], inks, papers, line + 16 * c);
            expandByte<add>(left[BitmapBytes + c], inks, papers, line + 16 * c + 8);
        }
        // The copy must wait until the line holds its final indexes. For two screens that is after
        // the second has been added, so the first pass leaves it out.
        if (twice) std::memcpy(line + HiResWidth, line, HiResWidth);
    }
}

// One screen's indexes, shifted into its field (0, or 4 for a second screen).
void renderHiRes(const uint8_t* bitmaps, uint8_t port, unsigned fieldShift, bool twice, RenderOptions options,
                 const Settings& settings, uint8_t* indexPixels) {
    uint8_t ink, paper;
    hiResColours(port, options, settings, ink, paper);
    // The multiplication repeats the index in all eight bytes, one for each pixel of a bitmap
    // byte. Ink 10 shifted by 4 becomes 160 in every byte; the highest index, 15, becomes 240 and
    // still fits.
    const uint64_t inks = 0x0101010101010101u * uint8_t(ink << fieldShift);
    const uint64_t papers = 0x0101010101010101u * uint8_t(paper << fieldShift);
    if (fieldShift == 0)
        renderHiResLines<false>(bitmaps, inks, papers, twice, indexPixels);
    else
        renderHiResLines<true>(bitmaps, inks, papers, twice, indexPixels);
}

uint32_t paperColour(uint8_t port, const Settings& settings) {
    return settings.paletteColours[8 + (7 - ((port >> 3) & 7))];
}

}  // namespace

// The size check also serves Format_NextHiRes, which inherits render but has no byte at that
// position. Port 0 gives ink 8 and paper 15.
uint8_t Format_TimexHiRes::portByte() const { return size == HiResBytes ? data[HiResBytes - 1] : 0; }

Status Format_TimexHiRes::detect(const Settings& settings, int32_t& score) {
    score = size == HiResBytes ? 10 : 0;
    if (score) borderValue = static_cast<int32_t>(paperColour(portByte(), settings));
    return statusOk;
}

void Format_TimexHiRes::dimensions(int32_t& width, int32_t& height) const {
    width = HiResWidth;
    height = 2 * PictureHeight;
}

int32_t Format_TimexHiRes::borderHint() const { return borderValue; }

void Format_TimexHiRes::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                               RenderOptions options, const Settings& settings) const {
    copyPaletteColours(settings, colours, colourCount, borderColours);
    renderHiRes(data, portByte(), 0, true, options, settings, indexPixels);
}

void Format_TimexHiRes::applyPalette(const Settings& settings) {
    int32_t ignored;
    // detect is virtual, so the derived formats inherit this and still refresh their own border.
    detect(settings, ignored);
}

Status Format_NextHiRes::detect(const Settings& settings, int32_t& score) {
    score = size == 2 * BitmapBytes ? 10 : 0;
    if (score) borderValue = static_cast<int32_t>(paperColour(0, settings));
    return statusOk;
}

Status Format_HiResGigascreen::detect(const Settings& settings, int32_t& score) {
    score = size == 2 * HiResBytes ? 10 : 0;
    if (score)
        borderValue = static_cast<int32_t>(mixColours(paperColour(data[HiResBytes - 1], settings),
                                                      paperColour(data[2 * HiResBytes - 1], settings)));
    return statusOk;
}

int32_t Format_HiResGigascreen::borderHint() const { return borderValue; }

void Format_HiResGigascreen::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount,
                                    uint32_t* borderColours, RenderOptions options, const Settings& settings) const {
    mixedPaletteColours(settings, colours, colourCount, borderColours);
    // Screen 0 must come first: it writes the indexes that screen 1 adds to. Each port byte is
    // read here directly, since portByte returns 0 for a file of this size.
    for (unsigned screen = 0; screen < 2; ++screen) {
        const uint8_t* bitmaps = data + screen * HiResBytes;
        renderHiRes(bitmaps, bitmaps[HiResBytes - 1], 4 * screen, screen == 1, options, settings, indexPixels);
    }
}
