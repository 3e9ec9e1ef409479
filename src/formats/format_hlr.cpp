#include "formats/format_hlr.h"

#include <cstring>

#include "formats/attribute_decoding.h"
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
    // Without the file's attributes both screens take bwattr.
    uint8_t sameEverywhere[32];
    std::memset(sameEverywhere, settings.bwattr, sizeof sameEverywhere);
    RowColours row, second;
    for (int cellRow = 0; cellRow < 24; ++cellRow) {
        for (unsigned screen = 0; screen < 2; ++screen) {
            const uint8_t* attributes = options.showAttributes
                                            ? data + AttributesAt + screen * CellAttributeBytes + cellRow * 32
                                            : sameEverywhere;
            kernels.expandAttributes(attributes, options, 4 * screen, screen ? second : row);
        }
        // The second screen's indexes sit above the first's four bits.
        for (size_t i = 0; i < sizeof row.ink; ++i) {
            row.ink[i] |= second.ink[i];
            row.paper[i] |= second.paper[i];
        }
        for (int line = 0; line < 8; ++line) {
            uint8_t pattern[32];
            std::memset(pattern, data[PatternAt + line], sizeof pattern);
            kernels.decodeRow(pattern, row, false, indexPixels + size_t(8 * cellRow + line) * PictureWidth);
        }
    }
}
