#include "formats/format_chr.h"

#include <cstring>

#include "formats/attribute_decoding.h"
#include "formats/bit_expansion.h"
#include "formats/format_gigascreen.h"

namespace {

constexpr size_t HeaderBytes = 7;

bool isSignature(const uint8_t* bytes) {
    const char signature[] = "chr$";
    for (int i = 0; i < 4; ++i)
        if ((i < 3 ? bytes[i] | 0x20 : bytes[i]) != signature[i]) return false;
    return true;
}

// A cell's ink and paper indexes, after the view switches, in all eight
// bytes and shifted into the field of its screen.
void cellColours(uint8_t attribute, RenderOptions options, unsigned shift, uint64_t& inks, uint64_t& papers) {
    uint8_t ink = static_cast<uint8_t>((attribute & 7) | ((attribute >> 3) & 8));
    uint8_t paper = static_cast<uint8_t>((attribute >> 3) & 15);
    if (options.invert != (options.flashPhase && (attribute & 0x80))) {
        const uint8_t swap = ink;
        ink = paper;
        paper = swap;
    }
    inks = 0x0101010101010101u * uint8_t(ink << shift);
    papers = 0x0101010101010101u * uint8_t(paper << shift);
}

}  // namespace

bool Format_Chr::mayTake(const uint8_t* bytes, size_t count) { return count >= HeaderBytes && isSignature(bytes); }

Status Format_Chr::detect(const Settings&, int32_t& score) {
    score = 0;
    if (!mayTake(data, size)) return statusOk;
    const unsigned cellBytes = data[6];
    if (cellBytes != 8 && cellBytes != 9 && cellBytes != 18) return statusOk;
    if (data[4] == 0 || data[5] == 0 || size != HeaderBytes + size_t(data[4]) * data[5] * cellBytes) return statusOk;
    score = 20;
    return statusOk;
}

void Format_Chr::dimensions(int32_t& width, int32_t& height) const {
    width = 8 * data[4];
    height = 8 * data[5];
}

int32_t Format_Chr::borderHint() const { return data[6] == 18 ? BorderHintTwoFields : BorderHintPlainIndexes; }

bool Format_Chr::hasFlash(RenderOptions options, const Settings& settings) const {
    if (!options.showAttributes || data[6] == 8) return (settings.bwattr & 0x80) != 0;
    for (size_t at = HeaderBytes + 8; at < size; at += 9)
        if (data[at] & 0x80) return true;
    return false;
}

void Format_Chr::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                        RenderOptions options, const Settings& settings) const {
    const unsigned columns = data[4], rows = data[5], cellBytes = data[6];
    const unsigned screens = cellBytes == 18 ? 2 : 1;
    if (screens == 2)
        mixedPaletteColours(settings, colours, colourCount, borderColours);
    else
        copyPaletteColours(settings, colours, colourCount, borderColours);
    const size_t width = 8 * columns;
    const uint8_t* cell = data + HeaderBytes;
    for (unsigned row = 0; row < rows; ++row) {
        for (unsigned column = 0; column < columns; ++column, cell += cellBytes) {
            uint8_t* out = indexPixels + 8 * row * width + 8 * column;
            // Both screens' eight pixels of a line made together and stored once.
            uint64_t inks[2] = {}, papers[2] = {};
            for (unsigned screen = 0; screen < screens; ++screen)
                cellColours(cellBytes != 8 && options.showAttributes ? cell[9 * screen + 8] : settings.bwattr, options,
                            4 * screen, inks[screen], papers[screen]);
            for (unsigned line = 0; line < 8; ++line) {
                uint64_t pixels = 0;
                for (unsigned screen = 0; screen < screens; ++screen) {
                    const uint64_t mask = byteMasks.of[cell[9 * screen + line]];
                    pixels |= (inks[screen] & mask) | (papers[screen] & ~mask);
                }
                std::memcpy(out + line * width, &pixels, 8);
            }
        }
    }
}
