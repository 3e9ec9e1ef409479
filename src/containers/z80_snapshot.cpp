#include "containers/z80_snapshot.h"

#include <cstring>

#include "containers/z80_rle.h"

namespace {

constexpr uint32_t BaseHeaderBytes = 30;
constexpr uint32_t RamBytes = 49152;
constexpr uint32_t PageBytes = 16384;
constexpr uint32_t RawPageLength = 0xFFFF;
constexpr uint8_t EndMarker[4] = {0x00, 0xED, 0xED, 0x00};

uint32_t word(const uint8_t* at) { return at[0] | (at[1] << 8); }

void setBorder(ContainerScreen& screen, uint8_t flags) {
    screen.bytes[ScreenBytes] = (flags >> 1) & 7;
    screen.size = ScreenBytes + 1;
}

// Version 1: 48K of RAM from 0x4000, the screen first.
bool findV1Screen(const uint8_t* data, uint32_t size, ContainerScreen& screen) {
    uint8_t flags = data[12];
    if (flags == 0xFF) flags = 1;  // old writers' value: border 0, not compressed
    const uint8_t* body = data + BaseHeaderBytes;
    const uint32_t bodySize = size - BaseHeaderBytes;
    if (flags & 0x20) {
        const RleExpansion e = expandZ80Rle(body, bodySize, RamBytes, screen.bytes, ScreenBytes);
        if (e.produced != RamBytes || bodySize - e.consumed < sizeof EndMarker ||
            std::memcmp(body + e.consumed, EndMarker, sizeof EndMarker) != 0)
            return false;
    } else {
        if (bodySize != RamBytes) return false;
        std::memcpy(screen.bytes, body, ScreenBytes);
    }
    setBorder(screen, flags);
    return true;
}

// The machines of versions 2 and 3 whose screen may be bank 7: hardware
// modes 3 and 4 mean 128K machines in version 2 and others in version 3.
enum class Machine { unknown, small, paged };

Machine machineOf(uint8_t mode, bool version2) {
    switch (mode) {
    case 0: case 1: case 2: case 14: case 15: case 128: return Machine::small;
    case 3: return version2 ? Machine::paged : Machine::small;
    case 4: return Machine::paged;
    case 5: case 6: return version2 ? Machine::unknown : Machine::paged;
    case 7: case 8: case 9: case 10: case 12: case 13: return Machine::paged;
    default: return Machine::unknown;
    }
}

// A page block's data expands to exactly one page.
bool expandPage(const uint8_t* block, uint32_t length, ContainerScreen& screen) {
    if (length == RawPageLength) {
        std::memcpy(screen.bytes, block, ScreenBytes);
        return true;
    }
    const RleExpansion e = expandZ80Rle(block, length, PageBytes, screen.bytes, ScreenBytes);
    return e.produced == PageBytes && e.consumed == length;
}

// Versions 2 and 3: an extended header, then page blocks in any order that
// end exactly at the end of the file.
bool findPagedScreen(const uint8_t* data, uint32_t size, ContainerScreen& screen) {
    if (size < BaseHeaderBytes + 2) return false;
    const uint32_t extra = word(data + 30);
    if (extra != 23 && extra != 54 && extra != 55) return false;
    uint32_t at = BaseHeaderBytes + 2 + extra;
    if (at > size) return false;
    const Machine machine = machineOf(data[34], extra == 23);
    if (machine == Machine::unknown) return false;
    const uint32_t screenPage = machine == Machine::paged && (data[35] & 0x08) ? 10 : 8;
    bool seen[256] = {};
    bool found = false;
    while (at < size) {
        if (size - at < 3) return false;
        const uint32_t length = word(data + at);
        const uint8_t page = data[at + 2];
        const uint32_t stored = length == RawPageLength ? PageBytes : length;
        at += 3;
        if (seen[page] || stored > size - at) return false;
        seen[page] = true;
        if (page == screenPage) {
            if (!expandPage(data + at, length, screen)) return false;
            found = true;
        }
        at += stored;
    }
    if (!found) return false;
    setBorder(screen, data[12]);
    return true;
}

}  // namespace

bool findZ80Screen(const uint8_t* data, uint32_t size, ContainerScreen& screen) {
    if (size < BaseHeaderBytes) return false;
    const bool version1 = word(data + 6) != 0;
    return version1 ? findV1Screen(data, size, screen) : findPagedScreen(data, size, screen);
}
