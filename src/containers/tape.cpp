#include "containers/tape.h"

#include <cstring>

namespace {

constexpr uint8_t TzxSignature[8] = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A};
constexpr uint32_t TzxHeaderBytes = 10;

uint32_t word(const uint8_t* at) { return at[0] | (at[1] << 8); }
uint32_t triple(const uint8_t* at) { return at[0] | (at[1] << 8) | (at[2] << 16); }
uint32_t dword(const uint8_t* at) { return triple(at) | (uint32_t(at[3]) << 24); }

// How a block's length counts its bytes. A standard block's always include
// the flag and the checksum; a turbo or pure-data block may carry a custom
// loader's bytes without either.
enum class Framing { flagged, flaggedOrBare };

constexpr uint32_t ScreenStart = 0x4000;
constexpr uint32_t SecondDisplayStart = 0x6000;  // a Timex screen's second half
constexpr uint32_t JoinedBytes = 0x4000;         // 0x4000-0x7FFF
constexpr uint32_t HeaderLength = 19;            // flag, 17 bytes, checksum
constexpr uint8_t HeaderFlag = 0x00, DataFlag = 0xFF, CodeType = 3;

// A screen saved in parts, each a CODE file with its header: the parts'
// bytes where they load, and which of them are there.
struct JoinedMemory {
    uint8_t bytes[JoinedBytes];
    uint64_t present[JoinedBytes / 64];
    bool standardShown, timexShown;

    void add(uint32_t start, const uint8_t* data, uint32_t length) {
        for (uint32_t i = 0; i < length && start + i < ScreenStart + JoinedBytes; ++i) {
            const uint32_t at = start + i - ScreenStart;
            bytes[at] = data[i];
            present[at / 64] |= uint64_t(1) << (at % 64);
        }
    }
    bool covers(uint32_t start, uint32_t length) const {
        for (uint32_t at = start - ScreenStart; at < start - ScreenStart + length; ++at)
            if (!(present[at / 64] >> (at % 64) & 1)) return false;
        return true;
    }
};

// Counts the screens of the data blocks as the walk meets them, and copies
// the one asked for: a block whose payload is a screen, and a screen that
// CODE files loaded at the display together complete (a standard screen
// in parts; a Timex screen's two halves, which show as hi-colour and as
// hi-res alike and so count as both).
struct ScreenSearch {
    uint32_t index;
    ContainerScreen& screen;
    uint32_t found = 0;
    uint32_t codeStart = 0, codeLength = 0;  // of the last CODE header; 0: none
    JoinedMemory joined{};

    void take(const uint8_t* bytes, uint32_t length, const char* extension) {
        if (found++ != index) return;
        std::memcpy(screen.bytes, bytes, length);
        screen.size = length;
        screen.layout = ContainerLayout::sized;
        std::memcpy(screen.extension, extension, std::strlen(extension) + 1);
    }

    void payload(const uint8_t* bytes, uint32_t length, Framing framing) {
        const bool flagged = length == ScreenBytes + 2 || length == UlaPlusScreenBytes + 2;
        const bool bare = framing == Framing::flaggedOrBare && (length == ScreenBytes || length == UlaPlusScreenBytes);
        if (flagged || bare) take(bytes + (flagged ? 1 : 0), flagged ? length - 2 : length, "");
        if (framing == Framing::flagged) joinCode(bytes, length);
    }

    // Protected tapes may break their checksums on purpose: they are not read.
    void joinCode(const uint8_t* bytes, uint32_t length) {
        if (length == HeaderLength && bytes[0] == HeaderFlag) {
            codeLength = bytes[1] == CodeType ? word(bytes + 12) : 0;
            codeStart = word(bytes + 14);
            return;
        }
        const bool data = codeLength != 0 && length == codeLength + 2 && bytes[0] == DataFlag;
        const uint32_t start = codeStart;
        codeLength = 0;
        if (!data || start + (length - 2) <= ScreenStart || start >= ScreenStart + JoinedBytes) return;
        const uint32_t skip = start < ScreenStart ? ScreenStart - start : 0;
        joined.add(start + skip, bytes + 1 + skip, length - 2 - skip);
        // A part that holds the whole screen alone is a screen by its length, or a Timex screen's.
        if (start <= ScreenStart && start + (length - 2) >= ScreenStart + ScreenBytes) joined.standardShown = true;
        if (!joined.standardShown && joined.covers(ScreenStart, ScreenBytes)) {
            joined.standardShown = true;
            take(joined.bytes, ScreenBytes, "");
        }
        if (!joined.timexShown && joined.covers(ScreenStart, BitmapPartBytes) &&
            joined.covers(SecondDisplayStart, BitmapPartBytes)) {
            joined.timexShown = true;
            uint8_t timex[HiColourScreenBytes];
            std::memcpy(timex, joined.bytes, BitmapPartBytes);
            std::memcpy(timex + BitmapPartBytes, joined.bytes + (SecondDisplayStart - ScreenStart), BitmapPartBytes);
            take(timex, HiColourScreenBytes, "shc");
            take(timex, HiColourScreenBytes, "shr");
        }
    }
};

// A TAP has no signature: only blocks that end exactly at the end of the
// file make one, and only then are its screens looked at.
uint32_t walkTap(const uint8_t* data, uint32_t size, ScreenSearch& search) {
    if (size == 0) return 0;
    for (uint32_t at = 0; at < size; at += 2 + word(data + at))
        if (size - at < 2 || word(data + at) > size - at - 2) return 0;
    for (uint32_t at = 0; at < size; at += 2 + word(data + at)) search.payload(data + at + 2, word(data + at), Framing::flagged);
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

uint32_t walkTzx(const uint8_t* data, uint32_t size, ScreenSearch& search) {
    uint32_t at = TzxHeaderBytes;
    while (at < size) {
        const uint8_t id = data[at++];
        TzxBlock block;
        if (!tzxBlock(id, data + at, size - at, block) || block.length > size - at) break;
        if (block.dataOffset)
            search.payload(data + at + block.dataOffset, block.dataLength,
                           id == 0x10 ? Framing::flagged : Framing::flaggedOrBare);
        at += static_cast<uint32_t>(block.length);
    }
    return search.found;
}

}  // namespace

uint32_t findTapeScreens(const uint8_t* data, uint32_t size, uint32_t index, ContainerScreen& screen) {
    ScreenSearch search{index, screen};
    if (size >= TzxHeaderBytes && std::memcmp(data, TzxSignature, sizeof TzxSignature) == 0 && data[8] == 1)
        return walkTzx(data, size, search);
    return walkTap(data, size, search);
}
