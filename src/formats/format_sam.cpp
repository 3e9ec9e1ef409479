/*
 * Recognises SAM Coupe screens by their exact length and turns them into palette indexes and a
 * colour table. The length is the only sign of the mode, so detect, dimensions and render each
 * test it again and must agree on it. The two attribute modes go through the shared attribute
 * decoder, the other three through the local helpers. render draws any length it does not name as
 * mode 4, so detect must have accepted the bytes first.
 */
#include "formats/format_sam.h"

#include <cstring>

#include "formats/attribute_decoding.h"
#include "formats/bit_expansion.h"

namespace {

constexpr size_t Mode1Bytes = StandardScreenBytes + 16;
constexpr size_t Mode2Bytes = 2 * BitmapBytes + 16;
constexpr size_t Mode3Bytes = 192 * 128 + 4;
constexpr size_t Mode4Bytes = 192 * 128 + 16;
constexpr size_t ColourBytes = 192 * 512;
constexpr int32_t WideWidth = 512;

// Four pixels of 2 bits a byte, leftmost in memory's first byte.
struct QuarterPixels {
    // Pixel i sits in bits 8 * i, so a 4-byte copy on a little-endian machine puts the leftmost
    // first: 0x1B gives 0x03020100, stored as 0, 1, 2, 3.
    uint32_t of[256];
    constexpr QuarterPixels() : of() {
        for (unsigned byte = 0; byte < 256; ++byte)
            for (unsigned i = 0; i < 4; ++i) of[byte] |= uint32_t((byte >> (6 - 2 * i)) & 3) << (8 * i);
    }
};
constexpr QuarterPixels quarterPixels;

// Whether any byte has bit 7 set, 16 bytes at a time.
bool anyHighBit(const uint8_t* bytes, size_t count) {
    // The OR of all blocks keeps a bit 7 seen in any of them. count must be a multiple of 16, as
    // 98304 is, or the last load would run past the end.
    __m128i any = _mm_setzero_si128();
    for (size_t i = 0; i < count; i += 16) any = _mm_or_si128(any, loadBytes(bytes + i));
    return _mm_movemask_epi8(any) != 0;
}

void readPalette(const uint8_t* bytes, int32_t entries, bool invert, uint32_t* colours) {
    for (int32_t i = 0; i < entries; ++i) colours[i] = samColour(bytes[i]) ^ (invert ? 0xFFFFFF : 0);
}

void renderMode3(const uint8_t* data, uint8_t* indexPixels) {
    for (int32_t y = 0; y < PictureHeight; ++y) {
        uint8_t* line = indexPixels + size_t(2 * y) * WideWidth;
        const uint8_t* row = data + size_t(y) * 128;
        for (int32_t c = 0; c < 128; ++c) std::memcpy(line + 4 * c, &quarterPixels.of[row[c]], 4);
        std::memcpy(line + WideWidth, line, WideWidth);
    }
}

void renderMode4(const uint8_t* data, uint8_t* indexPixels) {
    // Rows follow one another without gaps on both sides, 128 bytes to 256 pixels, so no row loop
    // is needed.
    for (int32_t i = 0; i < 192 * 128; i += 16) storeNibblePixels(loadBytes(data + i), indexPixels + 2 * i);
}

void renderColourBytes(const uint8_t* data, uint8_t* indexPixels) {
    for (int32_t y = 0; y < PictureHeight; ++y) {
        uint8_t* line = indexPixels + size_t(2 * y) * WideWidth;
        std::memcpy(line, data + size_t(y) * WideWidth, WideWidth);
        std::memcpy(line + WideWidth, line, WideWidth);
    }
}

}  // namespace

uint32_t samColour(uint8_t value) {
    const auto level = [value](unsigned high, unsigned low) {
        // The three weights add up to 255, so 127 gives white; 0x22, bits 5 and 1, gives 0xDB0000.
        // Bit 7 has no effect.
        return uint32_t(((value >> high) & 1) * 0x92 + ((value >> low) & 1) * 0x49 + ((value >> 3) & 1) * 0x24);
    };
    return level(5, 1) << 16 | level(6, 2) << 8 | level(4, 0);
}

bool Format_SamScreen::mayTake(const uint8_t*, size_t count) {
    return count == Mode1Bytes || count == Mode2Bytes || count == Mode3Bytes || count == Mode4Bytes ||
           count == ColourBytes;
}

Status Format_SamScreen::detect(const Settings&, int32_t& score) {
    score = 0;
    if (!mayTake(data, size)) return statusOk;
    // Pixel bytes become indexes unchanged, so one of 128 or more would point past the 128 colours
    // render fills in.
    if (size == ColourBytes && anyHighBit(data, size)) return statusOk;
    score = 10;
    return statusOk;
}

void Format_SamScreen::dimensions(int32_t& width, int32_t& height) const {
    const bool wide = size == Mode3Bytes || size == ColourBytes;
    width = wide ? WideWidth : PictureWidth;
    height = wide ? 2 * PictureHeight : PictureHeight;
}

void Format_SamScreen::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t*,
                              RenderOptions options, const Settings& settings) const {
    if (size == Mode1Bytes || size == Mode2Bytes) {
        // Inverting swaps ink and paper, as on a Spectrum screen.
        colourCount = 16;
        readPalette(data + size - 16, 16, false, colours);
        options.flashPhase = false;
        const AttributeLayout layout = size == Mode1Bytes ? AttributeLayout::Cell8x8 : AttributeLayout::Linear8x1;
        decodeAttributedBitmap(data, options.showAttributes ? data + BitmapBytes : nullptr, layout, settings.bwattr,
                               options, 0, indexPixels);
        return;
    }
    if (size == ColourBytes) {
        colourCount = 128;
        for (int32_t i = 0; i < 128; ++i) colours[i] = samColour(uint8_t(i)) ^ (options.invert ? 0xFFFFFF : 0);
        renderColourBytes(data, indexPixels);
        return;
    }
    colourCount = size == Mode3Bytes ? 4 : 16;
    // The palette ends the file with one byte a colour, so the count is also its length: in both
    // modes it starts at 24576.
    readPalette(data + size - colourCount, colourCount, options.invert, colours);
    if (size == Mode3Bytes)
        renderMode3(data, indexPixels);
    else
        renderMode4(data, indexPixels);
}
