/*
 * Recognises ZX_SSCII text screens and draws them by building a CHR$ picture in memory. render
 * looks up each cell's character in the file's own font, adds its attribute, and hands the result
 * to the shared CHR$ drawing. It does not check the codes, so it relies on detect having done so.
 */
#include "formats/format_sscii.h"

#include <cstring>

#include "formats/attribute_decoding.h"
#include "formats/format_chr.h"
#include "foundation/cpu_features.h"

namespace {

constexpr char Signature[] = "ZX_SSCII\x94\x09\x00\x00";
// One less than the array's size, which leaves out the string's closing zero.
constexpr size_t SignatureBytes = 12;
constexpr size_t FontAt = 12;
constexpr unsigned Characters = 112;
constexpr size_t CodesAt = FontAt + 8 * Characters;
constexpr size_t AttributesAt = CodesAt + CellAttributeBytes;

}  // namespace

Status Format_Sscii::detect(const Settings&, int32_t& score) {
    score = 0;
    if (size != SsciiBytes || std::memcmp(data, Signature, SignatureBytes) != 0) return statusOk;
    // A code of 112 would make render take the character codes themselves, which follow the font,
    // for bitmap bytes.
    for (int i = 0; i < CellAttributeBytes; ++i)
        if (data[CodesAt + i] >= Characters) return statusOk;
    score = 20;
    return statusOk;
}

int32_t Format_Sscii::borderHint() const { return BorderHintOneField; }

bool Format_Sscii::hasFlash(RenderOptions options, const Settings& settings) const {
    if (!options.showAttributes) return (settings.bwattr & 0x80) != 0;
    return anyFlashBit(data + AttributesAt, CellAttributeBytes);
}

// The cells laid out as a CHR$ picture's, 9 bytes each in reading order.
void Format_Sscii::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                          RenderOptions options, const Settings& settings) const {
    copyPaletteColours(settings, colours, colourCount, borderColours);
    uint8_t cells[CellAttributeBytes * 9];
    for (int row = 0; row < 24; ++row)
        for (int col = 0; col < 32; ++col) {
            // Turns the file's column order into reading order: row 1, column 2 is read from place
            // 49 and becomes cell 34.
            const size_t from = size_t(col) * 24 + row;
            uint8_t* cell = cells + 9 * (row * 32 + col);
            std::memcpy(cell, data + FontAt + 8 * size_t(data[CodesAt + from]), 8);
            cell[8] = data[AttributesAt + from];
        }
    const ChrCells picture{cells, 32, 24, 9};
    (cpuHasAvx2() ? drawChrCellsAvx2 : drawChrCellsScalar)(picture, indexPixels, options, settings);
}
