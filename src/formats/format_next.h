#pragma once
// The ZX Spectrum Next's own pictures: Layer 2 (256x192 and 320x256 at 8
// bits a pixel, 640x256 at 4) and LoRes (128x96), each with its palette or
// without. Colours are 9-bit RRRGGGBBB; a palette stores each in one byte
// (RRRGGGBB, the lowest blue bit the OR of the other two) or in two (the
// second's bit 0 the lowest blue bit; bit 7 a layer priority, not a colour).
#include "formats/format.h"

struct NextLayout {
    size_t bytes;             // the file's size
    int32_t width, height;    // stored pixels
    unsigned bitsPerPixel;    // 8, or 4 with the left pixel in the high nibble
    bool columns;             // stored column after column, top to bottom
    size_t pixelsAt;
    size_t paletteAt;
    unsigned paletteEntries;  // 0: the Layer 2 default palette
    unsigned entryBytes;      // 1 or 2
    int32_t scaleX, scaleY;   // shown pixels per stored one, to keep the screen's shape
};

// Pictures stored column after column, turned into rows of indexes (row y
// at y * scaleY lines; the copies of a row are not made).
using ColumnTurner = void (*)(const NextLayout& layout, const uint8_t* pixels, uint8_t* indexPixels);
extern const ColumnTurner turnColumnsSse2;
extern const ColumnTurner turnColumnsAvx2;    // only where cpuHasAvx2()
extern const ColumnTurner turnColumnsAvx512;  // only where cpuHasAvx512Bw()

// The 8-bit colour of the Next's default Layer 2 palette entry `value` (RRRGGGBB) as 0x00RRGGBB.
uint32_t nextColourOf8Bits(uint8_t value);
// A 9-bit colour as stored in two bytes.
uint32_t nextColourOf9Bits(uint8_t first, uint8_t second);
// `entries` colours of a stored palette into `colours`.
void readNextPalette(const uint8_t* bytes, unsigned entries, unsigned entryBytes, uint32_t* colours);

// A palette file's entries (.nxp, .npl, .pal): 256 bytes of 8-bit colours,
// 16 of 8-bit colours, or any other count of two-byte 9-bit colours (with
// an odd byte after them, as .npl files have), at most 256; 64 bytes are a
// ULAplus palette and none of these. False when the bytes are none.
bool nextPaletteFile(const uint8_t* bytes, uint32_t count, unsigned& entries, unsigned& entryBytes);

// Whether 81920 bytes without a palette hold 640x256 at 4 bits rather than
// 320x256 at 8 (their size is both's).
bool holdsNibblePairs(const uint8_t* bytes, size_t count);

// The picture; a layout without a palette of its own takes the entries of
// `outer` (a palette file's bytes, or null) where it has them.
void renderNext(const NextLayout& layout, const uint8_t* data, const uint8_t* outer, uint32_t outerBytes,
                uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, RenderOptions options);

template <const NextLayout& Layout>
class NextFormat : public Format {
public:
    Status detect(const Settings&, int32_t& score) override {
        score = size == Layout.bytes && plausiblePalette() && fitsPixels() ? 10 : 0;
        return statusOk;
    }
    void dimensions(int32_t& width, int32_t& height) const override {
        width = Layout.width * Layout.scaleX;
        height = Layout.height * Layout.scaleY;
    }
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t*, RenderOptions options,
                const Settings&) const override {
        renderNext(Layout, data, outer, outerBytes, indexPixels, colours, colourCount, options);
    }
    bool takesNeighbourPalette() const override { return Layout.paletteEntries == 0; }
    void useNeighbourPalette(const uint8_t* bytes, uint32_t count) override {
        outer = bytes;
        outerBytes = count;
    }

private:
    const uint8_t* outer = nullptr;
    uint32_t outerBytes = 0;

    // A two-byte entry's second byte holds only the low blue bit and the
    // priority flag: anything else is no palette.
    bool plausiblePalette() const {
        if (Layout.entryBytes != 2) return true;
        for (unsigned i = 0; i < Layout.paletteEntries; ++i)
            if (data[Layout.paletteAt + 2 * i + 1] & 0x7E) return false;
        return true;
    }
    // Only the bytes tell the two wide layouts without a palette apart.
    bool fitsPixels() const {
        if (!Layout.columns || Layout.paletteEntries) return true;
        return (Layout.bitsPerPixel == 4) == holdsNibblePairs(data, size);
    }
};

constexpr size_t Layer2Bytes = 256 * 192;
constexpr size_t WideLayer2Bytes = 320 * 256;

// .nxi files put their palette first, .sl2 and .slr files after the pixels.
// 256x192: no palette; a 9-bit palette first; an 8- or 9-bit palette after.
inline constexpr NextLayout NextLayer2{Layer2Bytes, 256, 192, 8, false, 0, 0, 0, 0, 1, 1};
inline constexpr NextLayout NextLayer2PaletteFirst{Layer2Bytes + 512, 256, 192, 8, false, 512, 0, 256, 2, 1, 1};
inline constexpr NextLayout NextLayer2Palette8{Layer2Bytes + 256, 256, 192, 8, false, 0, Layer2Bytes, 256, 1, 1, 1};
inline constexpr NextLayout NextLayer2Palette9{Layer2Bytes + 512, 256, 192, 8, false, 0, Layer2Bytes, 256, 2, 1, 1};
// 320x256 at 8 bits, stored in columns; without a palette, or with one after
// the pixels or first.
inline constexpr NextLayout Next320{WideLayer2Bytes, 320, 256, 8, true, 0, 0, 0, 0, 1, 1};
inline constexpr NextLayout Next320Palette8{WideLayer2Bytes + 256, 320, 256, 8, true, 0, WideLayer2Bytes, 256, 1, 1, 1};
inline constexpr NextLayout Next320Palette9{WideLayer2Bytes + 512, 320, 256, 8, true, 0, WideLayer2Bytes, 256, 2, 1, 1};
inline constexpr NextLayout Next320PaletteFirst{WideLayer2Bytes + 512, 320, 256, 8, true, 512, 0, 256, 2, 1, 1};
// 640x256 at 4 bits, the size of 320x256 without a palette, or with its 16
// colours; its pixels are twice as tall as wide.
inline constexpr NextLayout Next640{WideLayer2Bytes, 640, 256, 4, true, 0, 0, 0, 0, 1, 2};
inline constexpr NextLayout Next640Palette8{WideLayer2Bytes + 16, 640, 256, 4, true, 0, WideLayer2Bytes, 16, 1, 1, 2};
inline constexpr NextLayout Next640Palette9{WideLayer2Bytes + 32, 640, 256, 4, true, 0, WideLayer2Bytes, 16, 2, 1, 2};
inline constexpr NextLayout Next640PaletteFirst{WideLayer2Bytes + 32, 640, 256, 4, true, 32, 0, 16, 2, 1, 2};
// LoRes, 128x96 at 8 bits, shown at the screen's 256x192; without a palette or with one after.
constexpr size_t LoResBytes = 128 * 96;
inline constexpr NextLayout NextLoRes{LoResBytes, 128, 96, 8, false, 0, 0, 0, 0, 2, 2};
inline constexpr NextLayout NextLoResPalette9{LoResBytes + 512, 128, 96, 8, false, 0, LoResBytes, 256, 2, 2, 2};

using Format_NextLayer2 = NextFormat<NextLayer2>;
using Format_NextLayer2PaletteFirst = NextFormat<NextLayer2PaletteFirst>;
using Format_NextLayer2Palette8 = NextFormat<NextLayer2Palette8>;
using Format_NextLayer2Palette9 = NextFormat<NextLayer2Palette9>;
using Format_Next320 = NextFormat<Next320>;
using Format_Next320Palette8 = NextFormat<Next320Palette8>;
using Format_Next320Palette9 = NextFormat<Next320Palette9>;
using Format_Next320PaletteFirst = NextFormat<Next320PaletteFirst>;
using Format_Next640 = NextFormat<Next640>;
using Format_Next640Palette8 = NextFormat<Next640Palette8>;
using Format_Next640Palette9 = NextFormat<Next640Palette9>;
using Format_Next640PaletteFirst = NextFormat<Next640PaletteFirst>;
using Format_NextLoRes = NextFormat<NextLoRes>;
using Format_NextLoResPalette9 = NextFormat<NextLoResPalette9>;
