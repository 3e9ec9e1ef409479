#include "formats/format_profi.h"

#include <cstring>
#include <utility>

#include "formats/bit_expansion.h"
#include "formats/cell_colours.h"
#include "formats/g3r3b2_colour.h"

namespace {

constexpr uint8_t Head[] = {0x00, 0x02, 0xF0, 0x00, 0x04, 0x00, 0x80, 0x00, 0x01, 0x13};
constexpr size_t PaletteAt = 10;
constexpr size_t PixelsAt = 128;
constexpr int32_t Width = 512, Lines = 240;

}  // namespace

Status Format_Profi::detect(const Settings&, int32_t& score) {
    score = size == ProfiBytes && std::memcmp(data, Head, sizeof Head) == 0 ? 20 : 0;
    return statusOk;
}

void Format_Profi::dimensions(int32_t& width, int32_t& height) const {
    width = Width;
    height = 2 * Lines;
}

void Format_Profi::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t*,
                          RenderOptions options, const Settings& settings) const {
    colourCount = 16;
    for (int32_t i = 0; i < 16; ++i) colours[i] = g3r3b2Colour(data[PaletteAt + i]);
    for (int32_t y = 0; y < Lines; ++y) {
        uint8_t* line = indexPixels + size_t(2 * y) * Width;
        const uint8_t* pairs = data + PixelsAt + size_t(y) * 128;
        for (int32_t c = 0; c < 64; ++c) {
            const uint8_t attribute = pairs[2 * c + 1];
            CellColours cell = cellColours(settings.bwattr, options, settings.bwattr);
            if (options.showAttributes) {
                cell = {uint8_t((attribute & 7) | ((attribute >> 3) & 8)), uint8_t(((attribute >> 3) & 7) | ((attribute >> 4) & 8))};
                if (options.invert) std::swap(cell.ink, cell.paper);
            }
            expandByte<false>(pairs[2 * c], eightOf(cell.ink), eightOf(cell.paper), line + 8 * c);
        }
        std::memcpy(line + Width, line, Width);
    }
}
