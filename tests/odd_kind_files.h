#pragma once
// Files of the smaller Spectrum kinds, each built from its own description
// of the layout: the HLR routine, ZX_SSCII, Profi, SevenuP, CHX and
// ZX-Paintbrush.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "screen_builder.h"

// 1628 bytes: the display routine's first 7 bytes, the cell pattern at 84,
// two 768-byte attribute screens from 92.
inline std::vector<uint8_t> hlrFile(uint32_t seed) {
    std::vector<uint8_t> bytes = randomBytes(1628, seed);
    const uint8_t routine[] = {0x76, 0xAF, 0xD3, 0xFE, 0x21, 0x00, 0x58};
    std::copy(std::begin(routine), std::end(routine), bytes.begin());
    return bytes;
}

// 2452 bytes: signature, length dword, 112-character font, codes and
// attributes column after column, 8 spare bytes.
inline std::vector<uint8_t> ssciiFile(uint32_t seed) {
    std::vector<uint8_t> bytes = randomBytes(2452, seed);
    const char head[] = "ZX_SSCII\x94\x09\x00\x00";
    std::copy(head, head + 12, bytes.begin());
    for (size_t i = 908; i < 908 + 768; ++i) bytes[i] %= 112;
    return bytes;
}

// 30848 bytes: the fixed head, 16 palette bytes, then 240 lines of (bitmap, attribute) pairs from 128.
inline std::vector<uint8_t> profiFile(uint32_t seed) {
    std::vector<uint8_t> bytes = randomBytes(30848, seed);
    const uint8_t head[] = {0x00, 0x02, 0xF0, 0x00, 0x04, 0x00, 0x80, 0x00, 0x01, 0x13};
    std::copy(std::begin(head), std::end(head), bytes.begin());
    return bytes;
}

// "Sev" 0, two unread bytes, the word 1, two unread bytes, width, height,
// then 9-byte cells and `extra` bytes after them.
inline std::vector<uint8_t> sevenupFile(uint16_t width, uint16_t height, size_t extra, uint32_t seed) {
    const size_t cells = size_t((width + 7) / 8) * ((height + 7) / 8);
    std::vector<uint8_t> bytes = randomBytes(14 + 9 * cells + extra, seed);
    const uint8_t head[] = {'S', 'e', 'v', 0, 0x33, 0x44, 1, 0, 0x55, 0x66, uint8_t(width), uint8_t(width >> 8),
                            uint8_t(height), uint8_t(height >> 8)};
    std::copy(std::begin(head), std::end(head), bytes.begin());
    return bytes;
}

struct ChxTile {
    unsigned slot;
    uint8_t flag, columns, rows;
};

// "CHX" 0 0, 256 offset words, then the tiles one after the other, each
// its flag, width, height and random cells of 9 bytes (8 with flag 1).
inline std::vector<uint8_t> chxFile(const std::vector<ChxTile>& tiles, uint32_t seed) {
    std::vector<uint8_t> bytes = {'C', 'H', 'X', 0, 0};
    bytes.resize(5 + 512, 0);
    for (const ChxTile& tile : tiles) {
        const size_t at = bytes.size();
        bytes[5 + 2 * tile.slot] = uint8_t(at), bytes[6 + 2 * tile.slot] = uint8_t(at >> 8);
        bytes.insert(bytes.end(), {tile.flag, tile.columns, tile.rows});
        const std::vector<uint8_t> cells = randomBytes(size_t(tile.columns) * tile.rows * (9 - tile.flag), seed++);
        bytes.insert(bytes.end(), cells.begin(), cells.end());
    }
    return bytes;
}

// A ZX-Paintbrush picture's text: each row of '0', '1' and '*', each
// attribute line of hex bytes, and a palette line if any, every line ended by `end`.
inline std::vector<uint8_t> paintbrushFile(const std::vector<std::string>& rows,
                                           const std::vector<std::vector<uint8_t>>& attributes,
                                           const std::vector<uint8_t>& palette, const char* end = "\n",
                                           bool upper = false) {
    std::string text = std::string("ZX-Paintbrush image") + end + end;
    for (const std::string& row : rows) text += row + end;
    text += end;
    auto hexLine = [&](const std::vector<uint8_t>& values) {
        std::string line;
        for (size_t i = 0; i < values.size(); ++i) {
            char two[4];
            std::snprintf(two, sizeof two, upper ? "%02X" : "%02x", values[i]);
            line += (i ? " " : "") + std::string(two);
        }
        return line + end;
    };
    for (const std::vector<uint8_t>& line : attributes) text += hexLine(line);
    if (!palette.empty()) text += end + hexLine(palette);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Rows of a picture `width` x `height` drawn from random bits, '*' for a few
// of the paper pixels.
inline std::vector<std::string> paintbrushRows(size_t width, size_t height, uint32_t seed) {
    const std::vector<uint8_t> bits = randomBytes(width * height, seed);
    std::vector<std::string> rows(height);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) {
            const uint8_t b = bits[y * width + x];
            rows[y] += b & 1 ? '1' : b & 2 ? '0' : '*';
        }
    return rows;
}

inline std::vector<std::vector<uint8_t>> paintbrushAttributes(size_t lines, size_t perLine, uint32_t seed) {
    std::vector<std::vector<uint8_t>> attributes;
    for (size_t i = 0; i < lines; ++i) attributes.push_back(randomBytes(perLine, seed + uint32_t(i)));
    return attributes;
}
