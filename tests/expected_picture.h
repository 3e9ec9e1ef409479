#pragma once
// Pictures as the tests expect them, worked out from the screen layout in
// screen_builder.h rather than by the decoders: one 0x00RRGGBB per pixel.
#include <cstdint>
#include <vector>

#include "screen_builder.h"

// A standard screen (6912 bytes from `base`) in the given palette; with a
// `bwattr` below 256, every cell takes that attribute instead of its own.
inline std::vector<uint32_t> standardPicture(const std::vector<uint8_t>& bytes, unsigned base,
                                             const uint32_t* palette, bool flashPhase = false, bool invert = false,
                                             unsigned bwattr = 256) {
    std::vector<uint32_t> picture(256 * 192);
    for (unsigned y = 0; y < 192; ++y)
        for (unsigned x = 0; x < 256; ++x) {
            const uint8_t attribute =
                bwattr < 256 ? static_cast<uint8_t>(bwattr) : bytes[base + cellAttributeOffset(x, y)];
            picture[y * 256 + x] = palette[expectedIndex(pixelSet(bytes, base, x, y), attribute, invert, flashPhase)];
        }
    return picture;
}

// Gigascreen: each channel the mean of the two screens' colours, rounded down.
inline std::vector<uint32_t> gigascreenPicture(const std::vector<uint8_t>& bytes, const uint32_t* palette) {
    const std::vector<uint32_t> first = standardPicture(bytes, 0, palette), second = standardPicture(bytes, 6912, palette);
    std::vector<uint32_t> picture(first.size());
    for (size_t i = 0; i < picture.size(); ++i)
        for (unsigned shift = 0; shift <= 16; shift += 8)
            picture[i] |= ((((first[i] >> shift) & 0xFF) + ((second[i] >> shift) & 0xFF)) / 2) << shift;
    return picture;
}
