/*
 * Checks the guarded heap and the fatal error text from the outside, by reading raw bytes around
 * the pointers and in the buffer. A block is an 8-byte header, the caller's zeroed bytes and a
 * 4-byte trailer, so the tests step back 8 bytes from a pointer to reach its header.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "foundation/fatal_error.h"
#include "foundation/guarded_heap.h"

namespace {

uint32_t wordAt(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

TEST(GuardedHeap, ZeroBytesShareOneBlockThatIsNeverReleased) {
    void* a = guardedAlloc(0);
    void* b = guardedAlloc(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    guardedFree(a);
    guardedFree(a);
    guardedFree(b);
    const uint8_t* header = static_cast<const uint8_t*>(a) - 8;
    EXPECT_EQ(header[6], 0x66);
    EXPECT_EQ(header[7], 0x99);
    // With no user bytes, the trailer starts at the returned pointer itself, and it must survive
    // the three frees above.
    EXPECT_EQ(wordAt(header + 8), 0xFF336699u);
    EXPECT_EQ(guardedAlloc(0), a);
}

// The block layout, byte by byte, as each build defines it.
TEST(GuardedHeap, BlockLayout) {
    // 13 puts the trailer at an unaligned address, so it is compared as bytes further down.
    for (size_t n : {size_t(1), size_t(13), size_t(4096)}) {
        auto* user = static_cast<uint8_t*>(guardedAlloc(n));
        ASSERT_NE(user, nullptr);
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(user[i], 0) << "byte " << i << " of " << n;
        const uint8_t* header = user - 8;
        if (sizeof(void*) == 8) {
            uint64_t word;
            std::memcpy(&word, header, 8);
            // The size takes the low 48 bits and the mark the top 16; in little-endian order bytes
            // 6 and 7 are then 0x66 and 0x99, the same as in the 32-bit layout.
            EXPECT_EQ(word & 0xFFFFFFFFFFFFull, n);
            EXPECT_EQ(word >> 48, 0x9966u);
        } else {
            EXPECT_EQ(wordAt(header), n);
            EXPECT_EQ(wordAt(header + 4), 0x99663311u);
        }
        EXPECT_EQ(header[6], 0x66);
        EXPECT_EQ(header[7], 0x99);
        const uint8_t trailer[4] = {0x99, 0x66, 0x33, 0xFF};  // 0xFF336699 little-endian
        EXPECT_EQ(std::memcmp(user + n, trailer, 4), 0) << n;
        std::memset(user, 0xAB, n);  // the whole storage is usable
        guardedFree(user);
    }
}

TEST(GuardedHeap, SizesThatOverflowTheBlockAreRefused) {
    EXPECT_EQ(guardedAlloc(SIZE_MAX), nullptr);
    // The smallest size that overflows: adding 12 bytes of header and trailer wraps to exactly 0.
    EXPECT_EQ(guardedAlloc(SIZE_MAX - 11), nullptr);
    EXPECT_EQ(guardedAlloc(SIZE_MAX - 12 + 1), nullptr);
}

TEST(GuardedHeap, NullIsIgnored) { guardedFree(nullptr); }

TEST(FatalMessage, FixedLinesThenTheTextCutTo400) {
    char buffer[FatalMessageBytes];
    const char lead[] = "Unrecoverable error occured.\nPlease report to the author!\n";
    ASSERT_EQ(sizeof lead - 1, 58u);

    composeFatalMessage(nullptr, buffer);
    EXPECT_STREQ(buffer, lead);

    composeFatalMessage("Memory corrupted", buffer);
    EXPECT_EQ(std::string(buffer), std::string(lead) + "\nInternal error:\nMemory corrupted");

    std::string long_text(1000, 'x');
    composeFatalMessage(long_text.c_str(), buffer);
    EXPECT_EQ(std::string(buffer), std::string(lead) + "\nInternal error:\n" + std::string(400, 'x'));
    // 58 bytes of lead, 17 of heading and 400 of text make 475, so the buffer needs at least 476
    // with the terminator.
    EXPECT_EQ(std::strlen(buffer), 58u + 17u + 400u);
}

}  // namespace
