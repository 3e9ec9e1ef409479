#include "containers/z80_snapshot.h"

#include <cstring>

#include "containers/machine_screen.h"
#include "containers/z80_rle.h"
#include "foundation/guarded_heap.h"

namespace {

constexpr uint32_t BaseHeaderBytes = 30;
constexpr uint32_t RamBytes = 49152;
constexpr uint32_t PageBytes = SnapshotPageBytes;
constexpr uint32_t RawPageLength = 0xFFFF;
constexpr uint8_t EndMarker[4] = {0x00, 0xED, 0xED, 0x00};
constexpr uint8_t SltSignature[3] = {'S', 'L', 'T'};

uint32_t word(const uint8_t* at) { return at[0] | (at[1] << 8); }

uint8_t borderOf(uint8_t flags) { return (flags >> 1) & 7; }

// Version 1: 48K of RAM from 0x4000, the screen first.
bool findV1Screen(const uint8_t* data, uint32_t size, ContainerScreen& screen) {
    uint8_t flags = data[12];
    if (flags == 0xFF) flags = 1;  // old writers' value: border 0, not compressed
    const uint8_t* body = data + BaseHeaderBytes;
    const uint32_t bodySize = size - BaseHeaderBytes;
    const uint8_t* page = body;
    if (flags & 0x20) {
        const RleExpansion e = expandZ80Rle(body, bodySize, RamBytes, screen.bytes, ScreenBytes);
        if (e.produced != RamBytes || bodySize - e.consumed < sizeof EndMarker ||
            std::memcmp(body + e.consumed, EndMarker, sizeof EndMarker) != 0)
            return false;
        page = screen.bytes;
    } else if (bodySize != RamBytes) {
        return false;
    }
    composeMachineScreen(page, {borderOf(flags), NoTimexPort, nullptr}, screen);
    return true;
}

// The machines of versions 2 and 3 by where their screen is: page 8, or
// bank 5 or 7 on the 128K family; a Timex machine's screen modes are all
// inside page 8. Hardware modes 3 and 4 mean 128K machines in version 2 and
// others in version 3.
enum class Machine { unknown, small, timex, paged };

Machine machineOf(uint8_t mode, bool version2) {
    switch (mode) {
    case 0: case 1: case 2: return Machine::small;
    case 14: case 15: case 128: return Machine::timex;
    case 3: return version2 ? Machine::paged : Machine::small;
    case 4: return Machine::paged;
    case 5: case 6: return version2 ? Machine::unknown : Machine::paged;
    case 7: case 8: case 9: case 10: case 12: case 13: return Machine::paged;
    default: return Machine::unknown;
    }
}

// The screen page's block into the screen: its data must expand to exactly
// one page. The part shown is expanded in place when the screen holds it
// (a Timex mode's page reaches further).
bool readScreenPage(const uint8_t* block, uint32_t length, const MachineState& state, ContainerScreen& screen) {
    if (length == RawPageLength) {
        composeMachineScreen(block, state, screen);
        return true;
    }
    const uint32_t shown = shownPageBytes(state);
    uint8_t* page = shown <= ComposedScreenBytes ? screen.bytes : static_cast<uint8_t*>(guardedAlloc(PageBytes));
    if (!page) return false;
    const RleExpansion e = expandZ80Rle(block, length, PageBytes, page, shown);
    const bool whole = e.produced == PageBytes && e.consumed == length;
    if (whole) composeMachineScreen(page, state, screen);
    if (page != screen.bytes) guardedFree(page);
    return whole;
}

// A page block of no length for page 0 followed by "SLT" starts the SLT
// extension's directory and data, which are no pages.
bool sltExtensionAt(const uint8_t* data, uint32_t size, uint32_t at) {
    return size - at >= 3 + sizeof SltSignature && word(data + at) == 0 && data[at + 2] == 0 &&
           std::memcmp(data + at + 3, SltSignature, sizeof SltSignature) == 0;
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
    const MachineState state{borderOf(data[12]), machine == Machine::timex ? data[36] : NoTimexPort, nullptr};
    bool seen[256] = {};
    bool found = false;
    while (at < size) {
        if (size - at < 3) return false;
        if (sltExtensionAt(data, size, at)) break;
        const uint32_t length = word(data + at);
        const uint8_t page = data[at + 2];
        const uint32_t stored = length == RawPageLength ? PageBytes : length;
        at += 3;
        if (seen[page] || stored > size - at) return false;
        seen[page] = true;
        if (page == screenPage) {
            if (!readScreenPage(data + at, length, state, screen)) return false;
            found = true;
        }
        at += stored;
    }
    return found;
}

}  // namespace

bool findZ80Screen(const uint8_t* data, uint32_t size, ContainerScreen& screen) {
    if (size < BaseHeaderBytes) return false;
    const bool version1 = word(data + 6) != 0;
    return version1 ? findV1Screen(data, size, screen) : findPagedScreen(data, size, screen);
}
