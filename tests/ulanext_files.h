#pragma once
// ULANext screens built from their own description: a 6912-byte screen, the
// ink mask, the inks then the papers as two-byte 9-bit entries.
#include <vector>

#include "screen_builder.h"

// For mask 255 the fallback byte after the 256 inks.
inline std::vector<uint8_t> ulaNextFile(uint8_t mask, uint32_t seed) {
    std::vector<uint8_t> bytes = randomBytes(6912, seed);
    bytes.push_back(mask);
    const unsigned entries = mask + 1u + (mask == 255 ? 0 : 256u / (mask + 1u));
    const std::vector<uint8_t> palette = randomBytes(2 * entries, seed + 1);
    for (unsigned i = 0; i < entries; ++i) {
        bytes.push_back(palette[2 * i]);
        bytes.push_back(palette[2 * i + 1] & 0x81);
    }
    if (mask == 255) bytes.push_back(palette[0] ^ 0x5A);
    return bytes;
}

