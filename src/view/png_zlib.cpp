#include <zlib.h>

#include <cstring>

#include "foundation/guarded_heap.h"
#include "view/png.h"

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
    putWord(at + 8 + dataBytes, uint32_t(crc32(crc32(0, nullptr, 0), at + 4, uInt(dataBytes + 4))));
    return at + ChunkFrameBytes + dataBytes;
}

// A PNG of rows laid out with their filter bytes: the header, the palette
// when there is one, the rows deflated at the fastest setting.
Status finishPng(uint8_t* raw, size_t rawBytes, uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType,
                 const uint32_t* palette, uint32_t entries, uint8_t*& block, size_t& bytes) {
    uLongf packedBytes = compressBound(uLong(rawBytes));
    const size_t most = sizeof Signature + 4 * ChunkFrameBytes + 13 + 3 * entries + packedBytes;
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
    const uint8_t header[5] = {bitDepth, colourType, 0, 0, 0};  // deflate, no filter method, not interlaced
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
    const int packed = compress2(at + 8, &packedBytes, raw, uLong(rawBytes), Z_BEST_SPEED);
    guardedFree(raw);
    if (packed != Z_OK) {
        guardedFree(block);
        block = nullptr;
        return packed == Z_MEM_ERROR ? statusNoMemory : reportedFailure("Error encoding PNG");
    }
    at = closeChunk(at, "IDAT", packedBytes);
    at = closeChunk(at, "IEND", 0);
    bytes = size_t(at - block);
    return statusOk;
}

// Rows of `rowBytes` each after a filter byte of 0 (none: ZX pictures are
// runs of few colours, which deflate finds without filters).
uint8_t* rawRows(uint32_t height, size_t rowBytes) {
    uint8_t* raw = static_cast<uint8_t*>(guardedAlloc((rowBytes + 1) * height));
    if (raw)
        for (uint32_t y = 0; y < height; ++y) raw[y * (rowBytes + 1)] = 0;
    return raw;
}

}  // namespace

// An indexed PNG: the picture's own palette and, for at most 16 colours (a
// ZX picture's usual count), two pixels a byte, which halves what deflate
// reads and writes; else one byte a pixel.
Status encodePng(const uint8_t* indexPixels, const uint32_t* colours, int32_t colourCount, uint32_t width,
                 uint32_t height, uint8_t*& block, size_t& bytes) {
    block = nullptr;
    bytes = 0;
    const uint32_t entries = colourCount < 1 ? 1 : colourCount > 256 ? 256 : uint32_t(colourCount);
    const bool nibbles = entries <= 16;
    const size_t rowBytes = nibbles ? (size_t(width) + 1) / 2 : width;
    uint8_t* raw = rawRows(height, rowBytes);
    if (!raw) return statusNoMemory;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* from = indexPixels + size_t(y) * width;
        uint8_t* row = raw + y * (rowBytes + 1) + 1;
        if (!nibbles) {
            std::memcpy(row, from, width);
            continue;
        }
        for (uint32_t x = 0; x + 1 < width; x += 2) row[x / 2] = uint8_t(from[x] << 4 | (from[x + 1] & 0x0F));
        if (width % 2) row[width / 2] = uint8_t(from[width - 1] << 4);
    }
    return finishPng(raw, (rowBytes + 1) * height, width, height, nibbles ? 4 : 8, 3, colours, entries, block, bytes);
}

Status encodeRgbPng(const uint32_t* rgb, uint32_t width, uint32_t height, uint8_t*& block, size_t& bytes) {
    block = nullptr;
    bytes = 0;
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
    return finishPng(raw, (rowBytes + 1) * height, width, height, 8, 2, nullptr, 0, block, bytes);
}
