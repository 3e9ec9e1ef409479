#pragma once
#include <cstdint>

// The Timex screen modes a BASIC loader selects with `OUT 255,n` (n whole,
// written as a number): the low three bits of n are the mode, 2 hi-colour
// and 6 hi-res, whose ink is bits 3-5.
struct LoaderTimexModes {
    bool hiColour;
    uint8_t hiResPort;  // the first such n for hi-res, or 0: none
};

// Reads a program's lines (as a tape's data block holds them, its variables
// after) up to the end of `size` bytes; a line that claims more is read to there.
LoaderTimexModes loaderTimexModes(const uint8_t* program, uint32_t size);
