/*
 * Checks how stripHobetaHeader recognises a 17-byte Hobeta header and which bytes it leaves for
 * the picture layouts. With a valid checksum, the length field gives the data size if it leaves
 * fewer than 256 bytes over. Otherwise a total of 17 modulo 256 still counts as a header, and
 * everything after it is data. In the remaining cases the whole file stays visible. The longest
 * test carries on from there, passing the stripped data to selectFormat.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "container_files.h"
#include "formats/detect_string.h"
#include "formats/format_multiartist.h"
#include "formats/select_format.h"
#include "foundation/file_data.h"
#include "screen_builder.h"

namespace {

// A Hobeta header of 15 given bytes and its checksum worked out by hand.
std::vector<uint8_t> withHeader(size_t total, uint8_t fill, uint16_t checksum) {
    // All 15 header bytes are equal, so the length field reads as the fill byte twice: 0, 257 or
    // 65535 for the fills used here. None of these fits the data of the larger cases, which leaves
    // the size rule to decide.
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
    // The sum of the bytes is 15 * 255 = 3825; times 257 plus 105 that is 983130, and taking away
    // 15 * 65536 leaves 90, or 0x5A.
    EXPECT_EQ(hobetaChecksum(ones), 0x005A);  // (3825 * 257 + 105) mod 65536
}

// 6929 is 27 * 256 + 17 and 18449 is 72 * 256 + 17, so both pass by size alone. 6930 is one byte
// off, and its zero length would leave 6913 bytes over. The value 0xF65A shares only its low byte
// with the right checksum 0x005A, so both bytes have to be compared.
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
        {"6930 whose length field leaves a sector over", withHeader(6930, 0, 105), 0},
        {"17 bytes, just a header", withHeader(17, 0, 105), 17},
        {"18449 valid", withHeader(18449, 1, 15 * 257 + 105), 17},
        {"131120 whose length field leaves sectors over", withHeader(131120, 0, 105), 0},
    };
    for (Case& c : cases) {
        FileData file{};
        const uint32_t n = static_cast<uint32_t>(c.bytes.size());
        stripHobetaHeader(file, c.bytes.data(), n, true);
        // The buffer fields keep describing the whole block, with its owner flag, while data and
        // size describe the part after the header; stripping moves a pointer and copies nothing.
        EXPECT_EQ(file.buffer, c.bytes.data()) << c.name;
        EXPECT_EQ(file.bufferSize, n) << c.name;
        EXPECT_TRUE(file.ownsBuffer) << c.name;
        EXPECT_EQ(file.data, c.bytes.data() + c.wantOffset) << c.name;
        EXPECT_EQ(file.size, n - c.wantOffset) << c.name;
    }
}

// Every layout behind a Hobeta header, with only its own bytes after the
// header or padded to whole sectors: the host is offered the file (by size,
// or for MultiArtist by its signature behind the header), the header's
// length gives the data, and the data is a picture.
TEST(Hobeta, EveryLayoutPaddedOrNotIsOfferedAndShown) {
    std::vector<std::vector<uint8_t>> layouts;
    for (size_t size : {6912, 6144, 18432, 13824, 12288, 6976, 12352, 9216, 7680, 11136, 11904, 12289})
        layouts.push_back(randomBytes(size, 900 + static_cast<uint32_t>(size)));
    std::vector<uint8_t> bordered = randomBytes(6913, 901);
    bordered[6912] = 5;
    layouts.push_back(bordered);
    for (unsigned mode : {1u, 2u, 4u, 8u}) {
        std::vector<uint8_t> mg = randomBytes(multiArtistBytes(mode), 902 + mode);
        mg[0] = 'M', mg[1] = 'G', mg[2] = 'H', mg[3] = 1, mg[4] = static_cast<uint8_t>(mode);
        layouts.push_back(mg);
    }
    const Settings settings = testSettings();
    for (const auto& data : layouts) {
        const bool multiArtist = data[0] == 'M' && data[1] == 'G' && data[2] == 'H';
        // The second total rounds the data up to whole sectors: 6976 bytes become 7168, so the
        // file is 7185 bytes long. The 192 bytes of padding are under a sector, and the length
        // field still gives back 6976. For 6912 both totals are 6929.
        for (size_t total : {17 + data.size(), 17 + (data.size() + 255) / 256 * 256}) {
            const std::string name = std::to_string(data.size()) + " in " + std::to_string(total);
            std::vector<uint8_t> bytes = hobetaFile(data, static_cast<uint16_t>(data.size()), total);
            if (multiArtist) {
                EXPECT_NE(std::string(ExtendedDetectString).find("([17]=\"M\"&[18]=\"G\"&[19]=\"H\")"),
                          std::string::npos);
            } else {
                const std::string token = "|SIZE=" + std::to_string(total) + "|";
                // The bars added at both ends let the first and last entries of the list match
                // too, and those in the token keep one size from matching inside a longer number.
                EXPECT_NE((std::string("|") + ExtendedDetectString + "|").find(token), std::string::npos) << name;
            }
            FileData file{};
            stripHobetaHeader(file, bytes.data(), static_cast<uint32_t>(total), false);
            ASSERT_EQ(file.data, bytes.data() + 17) << name;
            ASSERT_EQ(file.size, data.size()) << name;
            FormatStorage storage;
            EXPECT_FALSE(failed(selectFormat(file.data, file.size, settings, storage))) << name;
        }
    }
}

// What the length field may say, and when the header is no header.
TEST(Hobeta, TheLengthFieldAndTheSizeRule) {
    const std::vector<uint8_t> screen = randomBytes(6912, 910);
    auto withLength = [&](size_t total, uint16_t length) { return hobetaFile(screen, length, total); };
    std::vector<uint8_t> damaged = hobetaFile(randomBytes(6976, 911), 6976, 6993);
    // With its checksum intact this file would be accepted, as its length matches exactly; one
    // flipped bit is enough to refuse it.
    damaged[15] ^= 1;
    // 7000 is 88 modulo 256, so only the length field can save those cases. After the header 6983
    // bytes remain: a length of 6728 leaves 255 and is accepted, 6727 leaves 256 and is not, and
    // 6984 is one too many.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t size;  // what the layouts see; the whole file when no header is found
        uint32_t offset;
    } cases[] = {
        {"17 modulo 256, a length past the bytes: all after the header", withLength(6929, 7000), 6912, 17},
        {"17 modulo 256, a sector or more of padding: all after the header", withLength(7185, 6912), 7168, 17},
        {"a length 255 short of the bytes", withLength(7000, 7000 - 17 - 255), 7000 - 17 - 255, 17},
        {"a length 256 short of the bytes, not 17 modulo 256", withLength(7000, 7000 - 17 - 256), 7000, 0},
        {"a length past the bytes, not 17 modulo 256", withLength(7000, 7000 - 16), 7000, 0},
        {"a damaged checksum", damaged, 6993, 0},
        {"a header alone", withLength(17, 0), 0, 17},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = c.bytes;
        FileData file{};
        stripHobetaHeader(file, bytes.data(), static_cast<uint32_t>(bytes.size()), false);
        EXPECT_EQ(file.size, c.size) << c.name;
        EXPECT_EQ(file.data, bytes.data() + c.offset) << c.name;
    }
    const std::vector<uint8_t> header = withLength(17, 0);
    for (uint32_t count = 0; count < 17; ++count) {
        // A vector of exactly count bytes lets a memory checker notice a read past the end. For a
        // count of 0 its data() may be null, so the call has to cope with that as well.
        std::vector<uint8_t> exact(header.begin(), header.begin() + count);
        FileData file{};
        stripHobetaHeader(file, exact.data(), count, false);
        EXPECT_EQ(file.size, count) << count << " bytes: no header";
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
