#include "formats/format_hlr.h"

#include <cstring>

#include "formats/attribute_decoding.h"
#include "formats/format_gigascreen.h"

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

void Format_Hlr::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                        RenderOptions options, const Settings& settings) const {
    mixedPaletteColours(settings, colours, colourCount, borderColours);
    // In the screen's byte order a byte's line within its cell is bits 8-10 of its offset.
    uint8_t bitmap[BitmapBytes];
    for (int i = 0; i < BitmapBytes; ++i) bitmap[i] = data[PatternAt + ((i >> 8) & 7)];
    for (unsigned screen = 0; screen < 2; ++screen) {
        const uint8_t* attributes = options.showAttributes ? data + AttributesAt + screen * CellAttributeBytes : nullptr;
        decodeAttributedBitmap(bitmap, attributes, AttributeLayout::Cell8x8, settings.bwattr, options, 4 * screen,
                               indexPixels);
    }
}
