#include "formats/format_timex_hires.h"

#include <cstring>

#include "formats/attribute_decoding.h"
#include "formats/format_gigascreen.h"
#include "formats/row_offset_table.h"

namespace {

constexpr size_t HiResBytes = 2 * BitmapBytes + 1;
constexpr int32_t HiResWidth = 2 * PictureWidth;

// Ink and paper as palette indexes (bright): from the port byte, or with the
// attributes off from the user's attribute.
void hiResColours(uint8_t port, RenderOptions options, const Settings& settings, uint8_t& ink, uint8_t& paper) {
    if (options.showAttributes) {
        ink = static_cast<uint8_t>(8 + ((port >> 3) & 7));
        paper = static_cast<uint8_t>(8 + (7 - ((port >> 3) & 7)));
    } else {
        const uint8_t bright = (settings.bwattr & 0x40) ? 8 : 0;
        ink = static_cast<uint8_t>(bright | (settings.bwattr & 7));
        paper = static_cast<uint8_t>(bright | ((settings.bwattr >> 3) & 7));
    }
    if (options.invert) {
        const uint8_t swap = ink;
        ink = paper;
        paper = swap;
    }
}

// For each byte, its eight pixels as eight bytes, 0xFF where a bit is set
// (the first pixel in the lowest byte: memory order).
struct ByteMasks {
    uint64_t of[256];
    constexpr ByteMasks() : of() {
        for (unsigned byte = 0; byte < 256; ++byte)
            for (unsigned bit = 0; bit < 8; ++bit)
                if (byte & (0x80 >> bit)) of[byte] |= uint64_t(0xFF) << (8 * bit);
    }
};
constexpr ByteMasks byteMasks;

// Eight pixels of a byte, set bits in ink; inks and papers fill all eight
// bytes. The indexes are added to what `out` holds (zero for a first screen).
void expandByte(uint8_t byte, uint64_t inks, uint64_t papers, uint8_t* out) {
    const uint64_t mask = byteMasks.of[byte];
    uint64_t pixels;
    std::memcpy(&pixels, out, 8);
    pixels |= (inks & mask) | (papers & ~mask);
    std::memcpy(out, &pixels, 8);
}

// One screen's indexes, shifted into its field (0, or 4 for a second screen).
void renderHiRes(const uint8_t* bitmaps, uint8_t port, unsigned fieldShift, RenderOptions options,
                 const Settings& settings, uint8_t* indexPixels) {
    uint8_t ink, paper;
    hiResColours(port, options, settings, ink, paper);
    const uint64_t inks = 0x0101010101010101u * uint8_t(ink << fieldShift);
    const uint64_t papers = 0x0101010101010101u * uint8_t(paper << fieldShift);
    for (unsigned y = 0; y < PictureHeight; ++y) {
        uint8_t* line = indexPixels + 2 * y * HiResWidth;
        const uint8_t* left = bitmaps + RowOffsetTable[y];
        if (fieldShift == 0) std::memset(line, 0, HiResWidth);
        for (unsigned c = 0; c < 32; ++c) {
            expandByte(left[c], inks, papers, line + 16 * c);
            expandByte(left[BitmapBytes + c], inks, papers, line + 16 * c + 8);
        }
        std::memcpy(line + HiResWidth, line, HiResWidth);
    }
}

uint32_t paperColour(uint8_t port, const Settings& settings) {
    return settings.paletteColours[8 + (7 - ((port >> 3) & 7))];
}

}  // namespace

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
    renderHiRes(data, portByte(), 0, options, settings, indexPixels);
}

void Format_TimexHiRes::applyPalette(const Settings& settings) {
    int32_t ignored;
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
    for (unsigned screen = 0; screen < 2; ++screen) {
        const uint8_t* bitmaps = data + screen * HiResBytes;
        renderHiRes(bitmaps, bitmaps[HiResBytes - 1], 4 * screen, options, settings, indexPixels);
    }
}
