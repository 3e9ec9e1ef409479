/*
 * Turns an AttributedLayout description into a score, a border, a flash answer and rendered
 * indexes with their colours. The size test in attributedScore has to come first, because the
 * other functions index the data by the layout's offsets without knowing its size. Rendering hands
 * ULAplus to its own renderer; other layouts get their colour table, then border lines if they
 * have them, then one decoding pass per screen.
 */
#include "formats/attributed_format.h"

#include "formats/format_border_screen.h"
#include "formats/format_gigascreen.h"
#include "formats/format_ulaplus.h"
#include "formats/multicolor.h"

namespace {

size_t screenBytes(const AttributedLayout& layout) { return BitmapBytes + layout.attributeBytes; }

// The bytes before the stored border: a ULAplus palette ends there.
size_t bytesBeforeBorder(const AttributedLayout& layout) { return layout.bytes - (layout.borderByte ? 1 : 0); }

void layoutColours(const AttributedLayout& layout, const Settings& settings, uint32_t* colours, int32_t& colourCount,
                   uint32_t* borderColours) {
    switch (layout.colours) {
        case ColourRule::Multicolour: return multicolorColours(settings, colours, colourCount, borderColours);
        case ColourRule::Mixed: return mixedPaletteColours(settings, colours, colourCount, borderColours);
        default: return copyPaletteColours(settings, colours, colourCount, borderColours);
    }
}

}  // namespace

int32_t attributedScore(const AttributedLayout& layout, const uint8_t* data, size_t size, const Settings& settings) {
    if (size != layout.bytes) return 0;
    if (layout.score) return layout.score;
    // Fewer changes score higher: 100 changes give INT32_MAX - 100, which beats 101.
    return static_cast<int32_t>(INT32_MAX - stripChanges(data, layout.layout, settings));
}

int32_t attributedBorderHint(const AttributedLayout& layout) {
    if (layout.colours == ColourRule::UlaPlus) return BorderHintPlainIndexes;
    return layout.screens == 2 ? BorderHintTwoFields : BorderHintOneField;
}

// Needs a layout with borderByte and data of its full size, as the last byte is read
// unconditionally. For MachineUlaPlus, 6977 bytes, the palette starts at 6976 - 64 = 6912, so
// border 2 reads entry 8 + 2, at 6922.
int32_t storedBorderColour(const AttributedLayout& layout, const uint8_t* data, const Settings& settings) {
    const uint8_t border = data[layout.bytes - 1] & 7;
    // ULAplus shows the border in the first group's paper colours.
    if (layout.colours == ColourRule::UlaPlus)
        return static_cast<int32_t>(ulaPlusColour(data[bytesBeforeBorder(layout) - UlaPlusPaletteBytes + 8 + border]));
    return static_cast<int32_t>(settings.paletteColours[border]);
}

bool attributedHasFlash(const AttributedLayout& layout, const uint8_t* data, RenderOptions options,
                        const Settings& settings) {
    // In ULAplus the flash bit picks a palette group.
    if (layout.colours == ColourRule::UlaPlus) return false;
    // With attributes hidden every cell takes bwattr, so its bit 7 alone decides.
    if (!options.showAttributes) return (settings.bwattr & 0x80) != 0;
    for (unsigned k = 0; k < layout.screens; ++k)
        if (anyFlashBit(data + k * screenBytes(layout) + BitmapBytes, static_cast<int>(layout.attributeBytes)))
            return true;
    return false;
}

void renderAttributed(const AttributedLayout& layout, const uint8_t* data, uint8_t* indexPixels, uint32_t* colours,
                      int32_t& colourCount, uint32_t* borderColours, RenderOptions options, const Settings& settings) {
    if (layout.colours == ColourRule::UlaPlus)
        return renderUlaPlus(data, layout.layout, bytesBeforeBorder(layout), indexPixels, colours, colourCount, borderColours,
                             options, settings);
    layoutColours(layout, settings, colours, colourCount, borderColours);
    uint32_t rowStride = PictureWidth;
    if (layout.borderLines) {
        // Drawn before indexPixels moves to the window, since border lines count from the whole
        // picture's origin. The border bytes are sought after one screen, so a bordered layout
        // must have screens at 1.
        drawBorderLines(data + screenBytes(layout), indexPixels);
        rowStride = BorderScreenWidth;
        indexPixels += BorderScreenTop * BorderScreenWidth + BorderScreenLeft;
    }
    for (unsigned k = 0; k < layout.screens; ++k) {
        const uint8_t* screen = data + k * screenBytes(layout);
        // Shift 0 stores and shift 4 adds, so the first screen must go first: indexes 2 and then 5
        // give 2 + 16 * 5 = 82.
        decodeAttributedBitmap(screen, options.showAttributes ? screen + BitmapBytes : nullptr, layout.layout,
                               settings.bwattr, options, 4 * k, indexPixels, rowStride);
    }
}
