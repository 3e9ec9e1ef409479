#include <cstring>

#include "foundation/guarded_heap.h"
#include "view/png.h"
#include "view/png_deflate.h"

namespace {

constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t ChunkFrameBytes = 12;  // length, type, CRC

void putWord(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

// A chunk whose data already lies at at + 8: its frame around it; the bytes after it.
uint8_t* closeChunk(uint8_t* at, const char* type, size_t dataBytes) {
    putWord(at, uint32_t(dataBytes));
    std::memcpy(at + 4, type, 4);
    putWord(at + 8 + dataBytes, chunkCrc(at + 4, dataBytes + 4));
    return at + ChunkFrameBytes + dataBytes;
}

// A PNG of rows laid out with their filter bytes: the header, the palette
// when there is one, the rows deflated.
Status finishPng(uint8_t* raw, size_t rawBytes, uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType,
                 const uint32_t* palette, uint32_t entries, int level, uint8_t*& block, size_t& bytes) {
    const size_t packedRoom = zlibStreamBound(rawBytes);
    const size_t most = sizeof Signature + 4 * ChunkFrameBytes + 13 + 3 * entries + packedRoom;
    block = static_cast<uint8_t*>(guardedAlloc(most));
    if (!block) {
        guardedFree(raw);
        return statusNoMemory;
    }
    uint8_t* at = block;
    std::memcpy(at, Signature, sizeof Signature);
    at += sizeof Signature;
    putWord(at + 8, width);
    putWord(at + 12, height);
    const uint8_t header[5] = {bitDepth, colourType, 0, 0, 0};  // deflate, adaptive filters, not interlaced
    std::memcpy(at + 16, header, sizeof header);
    at = closeChunk(at, "IHDR", 13);
    if (entries > 0) {
        for (uint32_t i = 0; i < entries; ++i) {
            at[8 + 3 * i] = uint8_t(palette[i] >> 16);
            at[9 + 3 * i] = uint8_t(palette[i] >> 8);
            at[10 + 3 * i] = uint8_t(palette[i]);
        }
        at = closeChunk(at, "PLTE", 3 * entries);
    }
    const size_t packedBytes = zlibStream(raw, rawBytes, level, at + 8, packedRoom);
    guardedFree(raw);
    if (packedBytes == 0) {
        guardedFree(block);
        block = nullptr;
        return statusNoMemory;
    }
    at = closeChunk(at, "IDAT", packedBytes);
    at = closeChunk(at, "IEND", 0);
    bytes = size_t(at - block);
    return statusOk;
}

// Room for rows of `rowBytes` each after their filter byte, zero-filled:
// no filter, for ZX pictures are runs of few colours, which deflate finds
// without one (Up for rows that repeat the one above made files larger).
uint8_t* rawRows(uint32_t height, size_t rowBytes) {
    const size_t bytes = (rowBytes + 1) * height;
    auto* raw = static_cast<uint8_t*>(guardedAlloc(bytes));
    if (raw) std::memset(raw, 0, bytes);
    return raw;
}

uint8_t bitDepthFor(uint32_t entries) { return entries <= 2 ? 1 : entries <= 4 ? 2 : entries <= 16 ? 4 : 8; }

// One row of indexes below 1 << Depth, leftmost pixel in the high bits.
template <uint32_t Depth>
void packRow(const uint8_t* from, uint32_t width, uint8_t* row) {
    constexpr uint32_t PerByte = 8 / Depth;
    uint32_t x = 0;
    for (; x + PerByte <= width; x += PerByte, ++row) {
        uint32_t byte = 0;
        for (uint32_t i = 0; i < PerByte; ++i) byte = byte << Depth | from[x + i];
        *row = uint8_t(byte);
    }
    for (uint32_t shift = 8 - Depth; x < width; ++x, shift -= Depth) *row = uint8_t(*row | from[x] << shift);
}

// Indexes below `entries` packed at the smallest depth that holds them; null without memory.
uint8_t* packedRows(const uint8_t* indexes, uint32_t width, uint32_t height, uint8_t depth, size_t& rawBytes) {
    const size_t rowBytes = (size_t(width) * depth + 7) / 8;
    uint8_t* raw = rawRows(height, rowBytes);
    if (!raw) return nullptr;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* from = indexes + size_t(y) * width;
        uint8_t* row = raw + y * (rowBytes + 1) + 1;
        switch (depth) {
        case 1: packRow<1>(from, width, row); break;
        case 2: packRow<2>(from, width, row); break;
        case 4: packRow<4>(from, width, row); break;
        default: std::memcpy(row, from, width);
        }
    }
    rawBytes = (rowBytes + 1) * height;
    return raw;
}

// An index image whose indexes are below `entries` of `palette`.
Status indexedPng(const uint8_t* indexes, const uint32_t* palette, uint32_t entries, uint32_t width, uint32_t height,
                  int level, uint8_t*& block, size_t& bytes) {
    const uint8_t depth = bitDepthFor(entries);
    size_t rawBytes = 0;
    uint8_t* raw = packedRows(indexes, width, height, depth, rawBytes);
    if (!raw) return statusNoMemory;
    return finishPng(raw, rawBytes, width, height, depth, 3, palette, entries, level, block, bytes);
}

// The colours a picture of 0x00RRGGBB pixels uses, in the order they first
// appear, and each pixel's index among them; false beyond 256 colours.
// Pixels come in runs, so a pixel like its left neighbour is not looked up.
bool colourIndexes(const uint32_t* rgb, size_t pixels, uint32_t* palette, uint32_t& entries, uint8_t* indexes) {
    constexpr uint32_t Slots = 1024, Empty = 0xFFFFFFFF;  // no 0x00RRGGBB pixel is Empty
    uint32_t keys[Slots], values[Slots];
    std::memset(keys, 0xFF, sizeof keys);
    entries = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const uint32_t colour = rgb[i] & 0xFFFFFF;
        if (i > 0 && colour == (rgb[i - 1] & 0xFFFFFF)) {
            indexes[i] = indexes[i - 1];
            continue;
        }
        uint32_t slot = (colour * 2654435761u) >> 22;  // the top 10 bits of a Fibonacci hash
        while (keys[slot] != Empty && keys[slot] != colour) slot = (slot + 1) % Slots;
        if (keys[slot] == Empty) {
            if (entries == 256) return false;
            keys[slot] = colour;
            values[slot] = entries;
            palette[entries++] = colour;
        }
        indexes[i] = uint8_t(values[slot]);
    }
    return true;
}

Status truecolourPng(const uint32_t* rgb, uint32_t width, uint32_t height, int level, uint8_t*& block, size_t& bytes) {
    const size_t rowBytes = size_t(width) * 3;
    uint8_t* raw = rawRows(height, rowBytes);
    if (!raw) return statusNoMemory;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = raw + y * (rowBytes + 1) + 1;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t c = rgb[size_t(y) * width + x];
            row[3 * x] = uint8_t(c >> 16);
            row[3 * x + 1] = uint8_t(c >> 8);
            row[3 * x + 2] = uint8_t(c);
        }
    }
    return finishPng(raw, (rowBytes + 1) * height, width, height, 8, 2, nullptr, 0, level, block, bytes);
}

}  // namespace

// Only the palette entries the picture uses are written, in their order,
// so a ZX picture of two or four colours takes one or two bits a pixel: a
// fraction of the bytes to deflate. An index beyond the palette shows its
// first colour.
Status encodePng(const uint8_t* indexPixels, const uint32_t* colours, int32_t colourCount, uint32_t width,
                 uint32_t height, uint8_t*& block, size_t& bytes, int level) {
    block = nullptr;
    bytes = 0;
    const uint32_t given = colourCount < 1 ? 1 : colourCount > 256 ? 256 : uint32_t(colourCount);
    const size_t pixels = size_t(width) * height;
    bool used[256] = {};
    for (size_t i = 0; i < pixels; ++i) used[indexPixels[i]] = true;
    bool beyond = false;
    for (uint32_t i = given; i < 256; ++i) beyond = beyond || used[i];
    used[0] = used[0] || beyond || pixels == 0;
    uint8_t renumbered[256] = {};
    uint32_t palette[256], entries = 0;
    for (uint32_t i = 0; i < given; ++i)
        if (used[i]) renumbered[i] = uint8_t(entries), palette[entries++] = colours[i];
    // A picture using its palette's first entries, as most do, is packed as it is.
    bool same = !beyond;
    for (uint32_t i = 0; i < 256 && same; ++i) same = !used[i] || renumbered[i] == i;
    if (same) return indexedPng(indexPixels, palette, entries, width, height, level, block, bytes);
    auto* indexes = static_cast<uint8_t*>(guardedAlloc(pixels));
    if (!indexes) return statusNoMemory;
    for (size_t i = 0; i < pixels; ++i) indexes[i] = renumbered[indexPixels[i] < given ? indexPixels[i] : 0];
    const Status made = indexedPng(indexes, palette, entries, width, height, level, block, bytes);
    guardedFree(indexes);
    return made;
}

// A picture of 256 colours or fewer (a ZX picture scaled, framed or
// smoothed between two colours) is written indexed, as encodePng does:
// a third of the bytes of 24-bit colour, or less.
Status encodeRgbPng(const uint32_t* rgb, uint32_t width, uint32_t height, uint8_t*& block, size_t& bytes, int level) {
    block = nullptr;
    bytes = 0;
    const size_t pixels = size_t(width) * height;
    auto* indexes = static_cast<uint8_t*>(guardedAlloc(pixels ? pixels : 1));
    if (!indexes) return statusNoMemory;
    uint32_t palette[256], entries = 0;
    const bool fewColours = colourIndexes(rgb, pixels, palette, entries, indexes) && entries > 0;
    Status made = fewColours ? indexedPng(indexes, palette, entries, width, height, level, block, bytes)
                             : truecolourPng(rgb, width, height, level, block, bytes);
    guardedFree(indexes);
    if (failed(made) || !fewColours || entries <= 16) return made;
    // A byte a pixel and a long palette can outweigh 24-bit colour in a
    // small picture of many colours (a smoothed or shrunk one): the smaller.
    uint8_t* truecolour = nullptr;
    size_t truecolourBytes = 0;
    if (failed(truecolourPng(rgb, width, height, level, truecolour, truecolourBytes))) return made;
    if (truecolourBytes >= bytes) {
        guardedFree(truecolour);
        return made;
    }
    guardedFree(block);
    block = truecolour;
    bytes = truecolourBytes;
    return made;
}
