#pragma once
#include <cstdint>

#include "formats/format.h"

// A character cell's ink and paper as palette indexes (BRIGHT adds 8) after
// the view switches: inverting and a flashing cell's second phase each
// exchange them. Without the file's attributes every cell takes bwattr.
struct CellColours {
    uint8_t ink, paper;
};

inline CellColours cellColours(uint8_t attribute, RenderOptions options, uint8_t bwattr) {
    if (!options.showAttributes) attribute = bwattr;
    const uint8_t bright = (attribute >> 3) & 8;
    const uint8_t ink = uint8_t((attribute & 7) | bright), paper = uint8_t(((attribute >> 3) & 7) | bright);
    const bool exchange = options.invert != (options.flashPhase && (attribute & 0x80));
    return exchange ? CellColours{paper, ink} : CellColours{ink, paper};
}

// Eight copies of an index, one a byte.
inline uint64_t eightOf(uint8_t index) { return 0x0101010101010101u * index; }
