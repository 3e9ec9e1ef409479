#pragma once
#include <cstdint>

// Byte offset of pixel row y in the 6144-byte Spectrum bitmap. The display
// address interleaves the row number: y = TT RRR LLL (third, character row,
// line in character) is stored at TT LLL RRR 00000. Filled once at module load.
extern uint16_t RowOffsetTable[192];

void fillRowOffsetTable();
