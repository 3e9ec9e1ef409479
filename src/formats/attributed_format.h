#pragma once
// The layouts that are bitmaps coloured by attributes, told apart only by a
// few parameters: each is a description, and one class template serves them
// all.
#include <cstdint>

#include "formats/attribute_decoding.h"
#include "formats/format.h"
#include "formats/format_border_screen.h"

// How the indexes become colours.
enum class ColourRule {
    Palette,      // the user's 16 colours
    Multicolour,  // greys of them, or with "Multicolour in colour" the colours
    Mixed,        // two screens, each pixel the mean of its two colours (index a + 16 * b)
    UlaPlus,      // the file's own 64-colour palette, in its last 64 bytes
};

struct AttributedLayout {
    size_t bytes;             // the file's size
    AttributeLayout layout;   // where a row's bitmap and attributes lie
    size_t attributeBytes;    // one screen's; its bitmap's 6144 come before them
    unsigned screens;         // 1, or 2 one after the other, mixed
    ColourRule colours;
    int32_t score;            // 0: contested, the smallest stripChanges wins
    bool borderLines;         // a border drawn line by line follows the attributes
    bool borderByte = false;  // the machine's border colour (0-7) is the last byte
};

// Renders any described layout.
void renderAttributed(const AttributedLayout& layout, const uint8_t* data, uint8_t* indexPixels, uint32_t* colours,
                      int32_t& colourCount, uint32_t* borderColours, RenderOptions options, const Settings& settings);
int32_t attributedScore(const AttributedLayout& layout, const uint8_t* data, size_t size, const Settings& settings);
// How to find the border of a layout that stores none (borderHint's values).
int32_t attributedBorderHint(const AttributedLayout& layout);
// The stored border's colour, for a layout with a border byte.
int32_t storedBorderColour(const AttributedLayout& layout, const uint8_t* data, const Settings& settings);
bool attributedHasFlash(const AttributedLayout& layout, const uint8_t* data, RenderOptions options,
                        const Settings& settings);

template <const AttributedLayout& Layout>
class AttributedFormat : public Format {
public:
    Status detect(const Settings& settings, int32_t& score) override {
        score = attributedScore(Layout, data, size, settings);
        if (score && Layout.borderByte) borderColour = storedBorderColour(Layout, data, settings);
        return statusOk;
    }
    void dimensions(int32_t& width, int32_t& height) const override;
    int32_t borderHint() const override { return Layout.borderByte ? borderColour : attributedBorderHint(Layout); }
    void applyPalette(const Settings& settings) override {
        if (Layout.borderByte) borderColour = storedBorderColour(Layout, data, settings);
    }
    bool hasFlash(RenderOptions options, const Settings& settings) const override {
        return attributedHasFlash(Layout, data, options, settings);
    }
    void render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                RenderOptions options, const Settings& settings) const override {
        renderAttributed(Layout, data, indexPixels, colours, colourCount, borderColours, options, settings);
    }

private:
    int32_t borderColour = 0;
};

template <const AttributedLayout& Layout>
void AttributedFormat<Layout>::dimensions(int32_t& width, int32_t& height) const {
    if (!Layout.borderLines) return Format::dimensions(width, height);
    width = BorderScreenWidth;
    height = BorderScreenHeight;
}

constexpr size_t MulticolorBytes = 2 * BitmapBytes;
constexpr size_t UlaPlusPaletteBytes = 64;

// Two standard screens shown alternately on the machine.
inline constexpr AttributedLayout Gigascreen{2 * StandardScreenBytes, AttributeLayout::Cell8x8, CellAttributeBytes,
                                             2, ColourRule::Mixed, 20, false};
// The 12288-byte multicolour layouts contest for a file.
// Attributes row after row: strip (y, c) at 6144 + 32y + c (.mlt).
inline constexpr AttributedLayout Multitech{MulticolorBytes, AttributeLayout::RowOrder8x1, BitmapBytes, 1,
                                            ColourRule::Multicolour, 0, false};
// Attributes in the bitmap's own row order: 6144 + RowOffsetTable[y] + c.
inline constexpr AttributedLayout TimexMulticolor{MulticolorBytes, AttributeLayout::Interleaved8x1, BitmapBytes, 1,
                                                  ColourRule::Multicolour, 0, false};
// Bitmap and attributes both row after row (.mc, a PC converter's export).
inline constexpr AttributedLayout LinearMulticolor{MulticolorBytes, AttributeLayout::Linear8x1, BitmapBytes, 1,
                                                   ColourRule::Multicolour, 0, false};
// 8x2 cells, 96 attribute rows in order (.ifl).
inline constexpr AttributedLayout Multicolor8x2{BitmapBytes + 3072, AttributeLayout::RowOrder8x2, 3072, 1,
                                                ColourRule::Multicolour, 10, false};
// 8x4 cells (.mc4) in two tables: a converter's own example file is clean
// only so (its documentation says 48 rows in order), and .bmc4 files agree.
inline constexpr AttributedLayout Multicolor8x4{BitmapBytes + 1536, AttributeLayout::Tables8x4, 1536, 1,
                                                ColourRule::Multicolour, 10, false};
// A standard screen and its ULAplus palette; and Timex hi-colour (8x1) with one.
inline constexpr AttributedLayout UlaPlus{StandardScreenBytes + UlaPlusPaletteBytes, AttributeLayout::Cell8x8,
                                          CellAttributeBytes, 1, ColourRule::UlaPlus, 10, false};
inline constexpr AttributedLayout UlaPlusMulticolor{MulticolorBytes + UlaPlusPaletteBytes,
                                                    AttributeLayout::Interleaved8x1, BitmapBytes, 1,
                                                    ColourRule::UlaPlus, 10, false};
// A standard screen (.bsc) or 8x4 multicolour (.bmc4) inside a border.
inline constexpr AttributedLayout BorderScreen{StandardScreenBytes + BorderBytes, AttributeLayout::Cell8x8,
                                               CellAttributeBytes, 1, ColourRule::Palette, 10, true};
inline constexpr AttributedLayout BorderMulticolor{BitmapBytes + 1536 + BorderBytes, AttributeLayout::Tables8x4, 1536,
                                                   1, ColourRule::Multicolour, 10, true};

// The screens of a snapshot's machine in a mode no file's size names: Timex
// hi-colour in the machine's own colours, and ULAplus over a standard or a
// hi-colour screen; each with the stored border last. No size selects them.
inline constexpr AttributedLayout MachineHiColour{MulticolorBytes + 1, AttributeLayout::Interleaved8x1, BitmapBytes,
                                                  1, ColourRule::Palette, 10, false, true};
inline constexpr AttributedLayout MachineUlaPlus{UlaPlus.bytes + 1, AttributeLayout::Cell8x8, CellAttributeBytes, 1,
                                                 ColourRule::UlaPlus, 10, false, true};
inline constexpr AttributedLayout MachineUlaPlusHiColour{UlaPlusMulticolor.bytes + 1, AttributeLayout::Interleaved8x1,
                                                         BitmapBytes, 1, ColourRule::UlaPlus, 10, false, true};

using Format_Gigascreen = AttributedFormat<Gigascreen>;
using Format_Multitech = AttributedFormat<Multitech>;
using Format_TimexMulticolor = AttributedFormat<TimexMulticolor>;
using Format_LinearMulticolor = AttributedFormat<LinearMulticolor>;
using Format_Multicolor8x2 = AttributedFormat<Multicolor8x2>;
using Format_Multicolor8x4 = AttributedFormat<Multicolor8x4>;
using Format_UlaPlus = AttributedFormat<UlaPlus>;
using Format_UlaPlusMulticolor = AttributedFormat<UlaPlusMulticolor>;
using Format_BorderScreen = AttributedFormat<BorderScreen>;
using Format_BorderMulticolor = AttributedFormat<BorderMulticolor>;
using Format_MachineHiColour = AttributedFormat<MachineHiColour>;
using Format_MachineUlaPlus = AttributedFormat<MachineUlaPlus>;
using Format_MachineUlaPlusHiColour = AttributedFormat<MachineUlaPlusHiColour>;
