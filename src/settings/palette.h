#pragma once
#include <cstdint>

// A palette section's text as the platform's section read returns it: lines
// ending in NUL, an empty line after the last. The first sixteen lines are
// "K=RRGGBB" for K = 0-9, A-F in order, optionally indented; the rest of
// each line is ignored. Entries are stored as they are parsed, so on failure
// the first ones may have been overwritten. True when sixteen were read.
bool parsePalette(uint32_t* colours, const char16_t* text);

constexpr int PaletteSectionBufferUnits = 256;
constexpr int PaletteSectionMinimumUnits = 10;

// Sections the options dialog lists: "palette_" and 1-41 more units.
bool isPaletteSectionName(const char16_t* name);
