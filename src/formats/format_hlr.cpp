#include "formats/format_hlr.h"

#include <cstring>

#include "formats/attribute_decoding.h"
#include "formats/cell_colours.h"
#include "formats/format_gigascreen.h"
#include "foundation/cpu_features.h"

namespace {

constexpr uint8_t Signature[] = {0x76, 0xAF, 0xD3, 0xFE, 0x21, 0x00, 0x58};
constexpr size_t PatternAt = 84;
constexpr size_t AttributesAt = PatternAt + 8;

}  // namespace

Status Format_Hlr::detect(const Settings&, int32_t& score) {
    score = size == HlrBytes && std::memcmp(data, Signature, sizeof Signature) == 0 ? 20 : 0;
    return statusOk;
}

int32_t Format_Hlr::borderHint() const { return BorderHintTwoFields; }

bool Format_Hlr::hasFlash(RenderOptions options, const Settings& settings) const {
    if (!options.showAttributes) return (settings.bwattr & 0x80) != 0;
    return anyFlashBit(data + AttributesAt, 2 * CellAttributeBytes);
}

// Every cell shows the same line of the pattern on both screens, so a
// pixel's mixed index is one of two for its cell: both screens' inks, or
// both papers. Each row is then one screen's row with those two.
void Format_Hlr::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                        RenderOptions options, const Settings& settings) const {
    mixedPaletteColours(settings, colours, colourCount, borderColours);
    const AttributeKernels& kernels = cpuHasAvx512Bw() ? avx512AttributeKernels
                                      : cpuHasAvx2()   ? avx2AttributeKernels
                                                       : sse2AttributeKernels;
    RowColours row;
    for (int cellRow = 0; cellRow < 24; ++cellRow) {
        for (int c = 0; c < 32; ++c) {
            uint8_t ink = 0, paper = 0;
            for (unsigned screen = 0; screen < 2; ++screen) {
                const uint8_t* attributes = data + AttributesAt + screen * CellAttributeBytes;
                const CellColours cell = cellColours(attributes[cellRow * 32 + c], options, settings.bwattr);
                ink = uint8_t(ink + (cell.ink << (4 * screen)));
                paper = uint8_t(paper + (cell.paper << (4 * screen)));
            }
            std::memset(row.ink + 8 * c, ink, 8);
            std::memset(row.paper + 8 * c, paper, 8);
        }
        for (int line = 0; line < 8; ++line) {
            uint8_t pattern[32];
            std::memset(pattern, data[PatternAt + line], sizeof pattern);
            kernels.decodeRow(pattern, row, false, indexPixels + size_t(8 * cellRow + line) * PictureWidth);
        }
    }
}
