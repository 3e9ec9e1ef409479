#include <gtest/gtest.h>

#include <vector>

#include "foundation/file_data.h"

namespace {

// A Hobeta header of 15 given bytes and its checksum worked out by hand.
std::vector<uint8_t> withHeader(size_t total, uint8_t fill, uint16_t checksum) {
    std::vector<uint8_t> bytes(total, 0x5A);
    for (int i = 0; i < 15; ++i) bytes[i] = fill;
    bytes[15] = checksum & 0xFF;
    bytes[16] = checksum >> 8;
    return bytes;
}

TEST(Hobeta, ChecksumWrapsToSixteenBits) {
    uint8_t zeros[15] = {};
    EXPECT_EQ(hobetaChecksum(zeros), 105);
    uint8_t ones[15];
    for (auto& b : ones) b = 0xFF;
    EXPECT_EQ(hobetaChecksum(ones), 0x005A);  // (3825 * 257 + 105) mod 65536
}

TEST(Hobeta, HeaderIsHiddenOnlyWhenSizeAndChecksumHold) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t wantOffset;
    } cases[] = {
        {"6929 valid", withHeader(6929, 0, 105), 17},
        {"6929 damaged", withHeader(6929, 0, 106), 0},
        {"6929 high bytes, wrapped checksum", withHeader(6929, 0xFF, 0x005A), 17},
        {"6929 unwrapped checksum", withHeader(6929, 0xFF, 0xF65A), 0},
        {"6930 never looked at", withHeader(6930, 0, 105), 0},
        {"17 bytes, just a header", withHeader(17, 0, 105), 17},
        {"18449 valid", withHeader(18449, 1, 15 * 257 + 105), 17},
        {"131120 never looked at", withHeader(131120, 0, 105), 0},
    };
    for (Case& c : cases) {
        FileData file{};
        const uint32_t n = static_cast<uint32_t>(c.bytes.size());
        stripHobetaHeader(file, c.bytes.data(), n, true);
        EXPECT_EQ(file.buffer, c.bytes.data()) << c.name;
        EXPECT_EQ(file.bufferSize, n) << c.name;
        EXPECT_TRUE(file.ownsBuffer) << c.name;
        EXPECT_EQ(file.data, c.bytes.data() + c.wantOffset) << c.name;
        EXPECT_EQ(file.size, n - c.wantOffset) << c.name;
    }
}

TEST(Hobeta, HostBytesAreNotOwned) {
    std::vector<uint8_t> bytes = withHeader(6929, 0, 105);
    FileData file{};
    stripHobetaHeader(file, bytes.data(), 6929, false);
    EXPECT_FALSE(file.ownsBuffer);
    EXPECT_EQ(file.size, 6912u);
}

}  // namespace
