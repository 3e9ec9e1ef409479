/*
 * Computes where each pixel row starts in the interleaved Spectrum bitmap.
 */
#include "formats/row_offset_table.h"

uint16_t RowOffsetTable[192];

// Row 1 lands at 256, row 8 at 32, row 64 at 2048.
void fillRowOffsetTable() {
    for (unsigned y = 0; y < 192; ++y)
        RowOffsetTable[y] = static_cast<uint16_t>(((y & 0xC0) << 5) | ((y & 7) << 8) | ((y & 0x38) << 2));
}
