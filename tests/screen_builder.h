#pragma once
// Builds screen bytes from a description of the Spectrum display layout that
// is independent of the decoder: the classic display address
//   010 y7 y6 y2 y1 y0 | y5 y4 y3 x7 x6 x5 x4 x3   (bit 7 of a byte = leftmost)
// and attributes one per 8x8 cell, row after row.
#include <cstdint>
#include <vector>

#include "settings/settings.h"

inline unsigned displayOffset(unsigned x, unsigned y) {
    unsigned third = (y >> 6) & 3, lineInCell = y & 7, cellRow = (y >> 3) & 7;
    return (third << 11) | (lineInCell << 8) | (cellRow << 5) | (x >> 3);
}

inline void setPixel(std::vector<uint8_t>& bytes, unsigned base, unsigned x, unsigned y) {
    bytes[base + displayOffset(x, y)] |= static_cast<uint8_t>(0x80 >> (x & 7));
}

inline bool pixelSet(const std::vector<uint8_t>& bytes, unsigned base, unsigned x, unsigned y) {
    return (bytes[base + displayOffset(x, y)] >> (7 - (x & 7))) & 1;
}

inline unsigned cellAttributeOffset(unsigned x, unsigned y) { return 6144 + (y / 8) * 32 + x / 8; }

// What a pixel shows: the ink or paper index of its attribute, after invert
// and the flash phase each complement the bit.
inline uint8_t expectedIndex(bool bit, uint8_t attribute, bool invert, bool flashPhase) {
    bool showsInk = bit != invert;
    if (flashPhase && (attribute & 0x80)) showsInk = !showsInk;
    unsigned bright = (attribute & 0x40) ? 8 : 0;
    return static_cast<uint8_t>(showsInk ? (attribute & 7) + bright : ((attribute >> 3) & 7) + bright);
}

// A small deterministic generator for test bytes.
struct TestRandom {
    uint32_t state;
    uint8_t next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<uint8_t>(state >> 24);
    }
};

inline std::vector<uint8_t> randomBytes(size_t count, uint32_t seed) {
    TestRandom random{seed};
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes) b = random.next();
    return bytes;
}

// Without flashing cells, so that pictures do not depend on the phase.
inline std::vector<uint8_t> steady(std::vector<uint8_t> bytes, size_t screen = 0) {
    for (size_t i = screen + 6144; i < screen + 6912; ++i) bytes[i] &= 0x7F;
    return bytes;
}

inline Settings testSettings() {
    Settings s = defaultSettings();
    for (int i = 0; i < 16; ++i) s.paletteColours[i] = builtInPalette[i];
    return s;
}
