// The indexed PNG the Linux doors write, read back here by zlib alone: its
// header, palette and every pixel, two a byte for 16 colours or fewer
// (a last odd pixel in the high half), one a byte beyond.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/guarded_heap.h"
#include "view/png.h"

namespace {

struct ReadPng {
    uint32_t width = 0, height = 0;
    uint8_t bitDepth = 0, colourType = 0;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> indexes;  // one a pixel, unpacked
};

// PNG numbers are big-endian. The first byte is widened before its shift, so that a value of 128
// or more does not land in the sign bit of an int.
uint32_t word(const uint8_t* at) { return uint32_t(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3]; }

// Walks the chunks, gathering header, palette and packed data, then inflates and unpacks the rows.
// Mismatches are reported as test failures without stopping the read.
ReadPng readIndexedPng(const std::vector<uint8_t>& file) {
    ReadPng png;
    std::vector<uint8_t> packed;
    // The first 8 bytes are the PNG signature. Each chunk adds 12 bytes to its data: length, type
    // and CRC, 4 each.
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = word(&file[at]);
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const uint8_t* data = &file[at + 8];
        // The CRC covers the type and the data but not the length field, hence length + 4 bytes
        // from the type on.
        EXPECT_EQ(word(data + length), uint32_t(crc32(0, &file[at + 4], length + 4))) << type;
        if (type == "IHDR") {
            png.width = word(data), png.height = word(data + 4), png.bitDepth = data[8], png.colourType = data[9];
        } else if (type == "PLTE") {
            for (uint32_t i = 0; i < length; i += 3) png.palette.push_back(uint32_t(data[i]) << 16 | data[i + 1] << 8 | data[i + 2]);
        } else if (type == "IDAT") {
            // All IDAT chunks together hold one zlib stream, so they are joined before inflating.
            packed.insert(packed.end(), data, data + length);
        }
        at += 12 + length;
    }
    // Rounded up to whole bytes: 5 pixels of 4 bits are 20 bits, so 3 bytes. Each row also has a
    // filter byte in front, making 4.
    const size_t rowBytes = (size_t(png.width) * png.bitDepth + 7) / 8;
    std::vector<uint8_t> rows((rowBytes + 1) * png.height);
    uLongf size = uLongf(rows.size());
    EXPECT_EQ(uncompress(rows.data(), &size, packed.data(), uLong(packed.size())), Z_OK);
    EXPECT_EQ(size, rows.size());
    for (uint32_t y = 0; y < png.height; ++y) {
        // Filter 0 stores the bytes unchanged, which is what lets the loop below read pixels
        // straight from the row.
        EXPECT_EQ(rows[y * (rowBytes + 1)], 0) << "filter of row " << y;
        const uint8_t* row = &rows[y * (rowBytes + 1) + 1];
        for (uint32_t x = 0; x < png.width; ++x)
            png.indexes.push_back(png.bitDepth == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F : row[x]);
    }
    return png;
}

TEST(IndexedPng, EveryPixelAndThePaletteAtTheDepthOfItsColours) {
    struct Case {
        uint32_t width, height;
        int32_t colours;
        uint8_t bitDepth;
    };
    // 16 and 17 colours lie on either side of the change from 4 to 8 bits; widths 5 and 1 end a
    // row on half a byte.
    for (const Case c : {Case{256, 192, 16, 4}, Case{5, 3, 16, 4}, Case{1, 1, 2, 4}, Case{7, 4, 17, 8},
                         Case{320, 256, 256, 8}}) {
        std::vector<uint8_t> indexes(size_t(c.width) * c.height);
        for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = uint8_t((i * 7 + i / 3) % uint32_t(c.colours));
        std::vector<uint32_t> palette(256);
        // Masked to 24 bits, since a PLTE entry holds just three bytes and the comparison would
        // fail on anything above them.
        for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint32_t(i * 0x010305 + 0x102030) & 0xFFFFFF;
        uint8_t* block = nullptr;
        size_t bytes = 0;
        ASSERT_FALSE(failed(encodePng(indexes.data(), palette.data(), c.colours, c.width, c.height, block, bytes)));
        const ReadPng png = readIndexedPng(std::vector<uint8_t>(block, block + bytes));
        guardedFree(block);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + ", " + std::to_string(c.colours));
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, c.height);
        EXPECT_EQ(png.bitDepth, c.bitDepth);
        EXPECT_EQ(png.colourType, 3);
        // 256 colours go in, but the file must hold only the first c.colours of them.
        EXPECT_EQ(png.palette, std::vector<uint32_t>(palette.begin(), palette.begin() + c.colours));
        EXPECT_EQ(png.indexes, indexes);
    }
}

}  // namespace
