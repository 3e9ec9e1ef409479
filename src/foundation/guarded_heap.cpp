/*
 * Hands out zero-filled blocks with a guard on each side and checks both guards when a block comes
 * back. guardedAlloc writes the length and magic before the caller's bytes and the trailer after
 * them; guardedFree steps back from the pointer to the header, uses the stored length to find the
 * trailer, and hands damage to fatalError. Requests for 0 bytes share one static block with its
 * guards already in place.
 */
#include "foundation/guarded_heap.h"

#include <cstdint>
#include <cstring>

#include "foundation/fatal_error.h"
#include "foundation/os.h"

namespace {

constexpr uint32_t Trailer = 0xFF336699;
constexpr bool WideHeader = sizeof(void*) == 8;
constexpr uint64_t Magic64 = 0x9966;
constexpr uint32_t Magic32 = 0x99663311;
constexpr uint64_t MaxStorableLength = (uint64_t(1) << 48) - 1;

// Requests for 0 bytes all get this block; it is never given back to the heap.
alignas(8) uint8_t zeroSizeBlock[GuardedHeaderBytes + GuardedTrailerBytes] = {
    0, 0, 0, 0,
    WideHeader ? 0 : 0x11, WideHeader ? 0 : 0x33, 0x66, 0x99,
    0x99, 0x66, 0x33, 0xFF,
};

uint32_t readWord(const uint8_t* at) {
    uint32_t value;
    // Copied rather than dereferenced because the trailer can be unaligned: for 5 bytes it starts
    // at block + 13.
    std::memcpy(&value, at, sizeof value);
    return value;
}

void writeHeader(uint8_t* block, size_t length) {
    if constexpr (WideHeader) {
        // A length of 5 gives 0x9966000000000005.
        const uint64_t header = uint64_t(length) | (Magic64 << 48);
        std::memcpy(block, &header, 8);
    } else {
        const uint32_t words[2] = {static_cast<uint32_t>(length), Magic32};
        std::memcpy(block, words, 8);
    }
}

// The magic field: the header's top 16 bits (64-bit) or its second word (32-bit).
uint64_t magicField(const uint8_t* block) {
    if constexpr (WideHeader) {
        uint64_t header;
        std::memcpy(&header, block, 8);
        return header >> 48;
    } else {
        return readWord(block + 4);
    }
}

size_t storedLength(const uint8_t* block) {
    if constexpr (WideHeader) {
        uint64_t header;
        std::memcpy(&header, block, 8);
        return static_cast<size_t>(header & MaxStorableLength);
    } else {
        return readWord(block);
    }
}

}  // namespace

void* guardedAlloc(size_t bytes) {
    if (bytes == 0) return zeroSizeBlock + GuardedHeaderBytes;
    // Keeps the sum below from wrapping round to a small allocation.
    if (bytes > SIZE_MAX - GuardedHeaderBytes - GuardedTrailerBytes) return nullptr;
    auto* block = static_cast<uint8_t*>(osHeapAlloc(bytes + GuardedHeaderBytes + GuardedTrailerBytes));
    if (!block) return nullptr;
    if (WideHeader && uint64_t(bytes) > MaxStorableLength) fatalError(nullptr);
    writeHeader(block, bytes);
    std::memcpy(block + GuardedHeaderBytes + bytes, &Trailer, sizeof Trailer);
    return block + GuardedHeaderBytes;
}

void guardedFree(void* pointer) {
    if (!pointer) return;
    uint8_t* block = static_cast<uint8_t*>(pointer) - GuardedHeaderBytes;
    const uint64_t magic = magicField(block);
    if (magic == 0) fatalError("Memory not allocated");
    const size_t length = storedLength(block);
    // The magic is tested first, as a damaged header's length could send the trailer read
    // anywhere.
    if (magic != (WideHeader ? Magic64 : Magic32) ||
        readWord(block + GuardedHeaderBytes + length) != Trailer)
        fatalError("Memory corrupted");
    // The shared block must keep its guards, or the next release of a 0-byte request would fail
    // the checks.
    if (block == zeroSizeBlock) return;
    // Cleared so that a second release of the same pointer is caught.
    std::memset(block, 0, length + GuardedHeaderBytes + GuardedTrailerBytes);
    osHeapFree(block);
}
