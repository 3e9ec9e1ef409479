#include "formats/format_sscii.h"

#include <cstring>

#include "formats/attribute_decoding.h"
#include "formats/row_offset_table.h"

namespace {

constexpr char Signature[] = "ZX_SSCII\x94\x09\x00\x00";
constexpr size_t SignatureBytes = 12;
constexpr size_t FontAt = 12;
constexpr unsigned Characters = 112;
constexpr size_t CodesAt = FontAt + 8 * Characters;
constexpr size_t AttributesAt = CodesAt + CellAttributeBytes;

}  // namespace

Status Format_Sscii::detect(const Settings&, int32_t& score) {
    score = 0;
    if (size != SsciiBytes || std::memcmp(data, Signature, SignatureBytes) != 0) return statusOk;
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

// The cells drawn into a screen of the usual layout, which the attribute decoder then colours.
void Format_Sscii::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                          RenderOptions options, const Settings& settings) const {
    copyPaletteColours(settings, colours, colourCount, borderColours);
    uint8_t bitmap[BitmapBytes], attributes[CellAttributeBytes];
    for (int col = 0; col < 32; ++col)
        for (int row = 0; row < 24; ++row) {
            const size_t cell = size_t(col) * 24 + row;
            attributes[row * 32 + col] = data[AttributesAt + cell];
            const uint8_t* glyph = data + FontAt + 8 * size_t(data[CodesAt + cell]);
            for (int line = 0; line < 8; ++line) bitmap[RowOffsetTable[8 * row + line] + col] = glyph[line];
        }
    decodeAttributedBitmap(bitmap, options.showAttributes ? attributes : nullptr, AttributeLayout::Cell8x8,
                           settings.bwattr, options, 0, indexPixels);
}
