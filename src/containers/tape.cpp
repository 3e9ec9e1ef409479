#include "containers/tape.h"

#include <cstring>

#include "containers/tape_screens.h"

namespace {

constexpr uint8_t TzxSignature[8] = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A};
constexpr uint32_t TzxHeaderBytes = 10;

uint32_t word(const uint8_t* at) { return at[0] | (at[1] << 8); }
uint32_t triple(const uint8_t* at) { return at[0] | (at[1] << 8) | (at[2] << 16); }
uint32_t dword(const uint8_t* at) { return triple(at) | (uint32_t(at[3]) << 24); }

// A TAP has no signature: only blocks that end exactly at the end of the
// file make one, and only then are its screens looked at.
uint32_t walkTap(const uint8_t* data, uint32_t size, TapeScreens& search) {
    if (size == 0) return 0;
    for (uint32_t at = 0; at < size; at += 2 + word(data + at))
        if (size - at < 2 || word(data + at) > size - at - 2) return 0;
    for (uint32_t at = 0; at < size; at += 2 + word(data + at))
        search.data(data + at + 2, word(data + at), Framing::flagged);
    return search.found;
}

// A TZX block's body length from the bytes after its ID (64 bits: a length
// field near 4 GiB must not wrap around), with the data it carries, if any.
struct TzxBlock {
    uint64_t length;
    uint32_t dataOffset;  // 0: no data bytes
    uint32_t dataLength;
};

// Reads the fields a block's length needs; false when they are not all there.
bool tzxBlock(uint8_t id, const uint8_t* body, uint64_t available, TzxBlock& block) {
    auto need = [&](uint64_t bytes) { return available >= bytes; };
    block = {0, 0, 0};
    switch (id) {
    case 0x10: if (!need(4)) return false; block = {4ull + word(body + 2), 4, word(body + 2)}; return true;
    case 0x11: if (!need(18)) return false; block = {18ull + triple(body + 15), 18, triple(body + 15)}; return true;
    case 0x12: block.length = 4; return true;
    case 0x13: if (!need(1)) return false; block.length = 1ull + 2ull * body[0]; return true;
    case 0x14: if (!need(10)) return false; block = {10ull + triple(body + 7), 10, triple(body + 7)}; return true;
    case 0x15: if (!need(8)) return false; block.length = 8ull + triple(body + 5); return true;
    case 0x20: case 0x23: case 0x24: block.length = 2; return true;
    case 0x21: case 0x30: if (!need(1)) return false; block.length = 1ull + body[0]; return true;
    case 0x22: case 0x25: case 0x27: block.length = 0; return true;
    case 0x26: if (!need(2)) return false; block.length = 2ull + 2ull * word(body); return true;
    case 0x28: case 0x32: if (!need(2)) return false; block.length = 2ull + word(body); return true;
    case 0x31: if (!need(2)) return false; block.length = 2ull + body[1]; return true;
    case 0x33: if (!need(1)) return false; block.length = 1ull + 3ull * body[0]; return true;
    case 0x34: block.length = 8; return true;
    case 0x35: if (!need(20)) return false; block.length = 20ull + dword(body + 16); return true;
    case 0x40: if (!need(4)) return false; block.length = 4ull + triple(body + 1); return true;
    case 0x5A: block.length = 9; return true;
    default:  // 0x16-0x19, 0x2A, 0x2B and every ID defined later: a length first
        if (!need(4)) return false;
        block.length = 4ull + dword(body);
        return true;
    }
}

uint32_t walkTzx(const uint8_t* data, uint32_t size, TapeScreens& search) {
    uint32_t at = TzxHeaderBytes;
    while (at < size) {
        const uint8_t id = data[at++];
        TzxBlock block;
        if (!tzxBlock(id, data + at, size - at, block) || block.length > size - at) break;
        if (block.dataOffset)
            search.data(data + at + block.dataOffset, block.dataLength,
                        id == 0x10 ? Framing::flagged : Framing::flaggedOrBare);
        else
            search.other(id);
        at += static_cast<uint32_t>(block.length);
    }
    return search.found;
}

}  // namespace

uint32_t findTapeScreens(const uint8_t* data, uint32_t size, uint32_t index, ContainerScreen& screen) {
    TapeScreens search{index, screen};
    if (size >= TzxHeaderBytes && std::memcmp(data, TzxSignature, sizeof TzxSignature) == 0 && data[8] == 1)
        return walkTzx(data, size, search);
    return walkTap(data, size, search);
}

TapeShape tapeShape(const uint8_t* data, uint32_t size) {
    if (size >= TzxHeaderBytes && std::memcmp(data, TzxSignature, sizeof TzxSignature) == 0 && data[8] == 1) {
        for (uint32_t at = TzxHeaderBytes; at < size;) {
            const uint8_t id = data[at++];
            TzxBlock block;
            if (!tzxBlock(id, data + at, size - at, block) || block.length > size - at) return TapeShape::cut;
            at += static_cast<uint32_t>(block.length);
        }
        return TapeShape::whole;
    }
    // A TAP is told by its first block: a standard header (19 bytes, flag 0).
    if (size < 3 || word(data) != 19 || data[2] != 0) return TapeShape::none;
    for (uint32_t at = 0; at < size; at += 2 + word(data + at))
        if (size - at < 2 || word(data + at) > size - at - 2) return TapeShape::cut;
    return TapeShape::whole;
}
