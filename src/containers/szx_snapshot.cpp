#include "containers/szx_snapshot.h"

#include <zlib.h>

#include <cstring>

#include "containers/machine_screen.h"
#include "foundation/guarded_heap.h"

namespace {

constexpr uint32_t FileHeaderBytes = 8;
constexpr uint32_t BlockHeaderBytes = 8;
constexpr uint32_t PageBytes = SnapshotPageBytes;
constexpr uint32_t SpcrBytes = 8;
constexpr uint32_t ScldBytes = 2;
constexpr uint32_t PlttBytes = 2 + PaletteBytes;
constexpr uint32_t RampHeaderBytes = 3;

uint32_t dword(const uint8_t* at) { return at[0] | (at[1] << 8) | (at[2] << 16) | (uint32_t(at[3]) << 24); }
bool isId(const uint8_t* at, const char* id) { return std::memcmp(at, id, 4) == 0; }

// Machine ids whose screen may be bank 7: 128K, +2, +2A, +3, +3e, Pentagon
// 128, Scorpion, SE, Pentagon 512 and 1024, 128Ke.
bool pagedMachine(uint8_t id) {
    switch (id) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 10: case 11: case 13: case 14: case 16: return true;
    default: return false;
    }
}

// The machines with the Timex SCLD's screen modes: TC2048, TC2068, SE, TS2068.
bool timexMachine(uint8_t id) { return id == 8 || id == 9 || id == 11 || id == 12; }

voidpf zlibAlloc(voidpf, uInt items, uInt size) { return guardedAlloc(size_t(items) * size); }
void zlibFree(voidpf, voidpf block) { guardedFree(block); }

// Inflates a zlib stream that must make exactly one page, no more and no less.
bool inflatePage(const uint8_t* stream, uint32_t length, uint8_t* page) {
    z_stream z{};
    z.zalloc = zlibAlloc;
    z.zfree = zlibFree;
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(stream);
    z.avail_in = length;
    z.next_out = page;
    z.avail_out = PageBytes;
    const int result = inflate(&z, Z_FINISH);
    const bool whole = result == Z_STREAM_END && z.total_out == PageBytes;
    inflateEnd(&z);
    return whole;
}

// A RAMP block's page into the screen; false when it is not a whole page.
bool readPage(const uint8_t* body, uint32_t size, const MachineState& state, ContainerScreen& screen) {
    const bool compressed = body[0] & 1;
    const uint8_t* stored = body + RampHeaderBytes;
    const uint32_t storedBytes = size - RampHeaderBytes;
    if (!compressed) {
        if (storedBytes != PageBytes) return false;
        composeMachineScreen(stored, state, screen);
        return true;
    }
    auto* page = static_cast<uint8_t*>(guardedAlloc(PageBytes));
    if (!page) return false;
    const bool whole = inflatePage(stored, storedBytes, page);
    if (whole) composeMachineScreen(page, state, screen);
    guardedFree(page);
    return whole;
}

// What the blocks say of the display. Blocks may come in any order: the
// page wanted is known only once all are seen.
struct SzxDisplay {
    const uint8_t* pages[8];
    uint32_t pageSizes[8];
    uint8_t border;       // without SPCR: 0, as the port was never written
    uint8_t port7ffd;
    uint32_t timexPort;
    const uint8_t* palette;
};

void readBlock(const uint8_t* id, const uint8_t* body, uint32_t size, bool timex, SzxDisplay& display) {
    if (isId(id, "SPCR") && size >= SpcrBytes) {
        display.border = body[0] & 7;
        display.port7ffd = body[1];
    } else if (isId(id, "RAMP") && size >= RampHeaderBytes && body[2] < 8) {
        display.pages[body[2]] = body;
        display.pageSizes[body[2]] = size;
    } else if (isId(id, "SCLD") && size >= ScldBytes && timex) {
        display.timexPort = body[1];
    } else if (isId(id, "PLTT") && size >= PlttBytes) {
        display.palette = body[0] & 1 ? body + 2 : nullptr;
    }
}

}  // namespace

bool findSzxScreen(const uint8_t* data, uint32_t size, ContainerScreen& screen) {
    if (size < FileHeaderBytes || !isId(data, "ZXST") || data[4] != 1) return false;
    SzxDisplay display{{}, {}, 0, 0, NoTimexPort, nullptr};
    for (uint32_t at = FileHeaderBytes; at < size;) {
        if (size - at < BlockHeaderBytes) return false;
        const uint8_t* block = data + at;
        const uint32_t bodySize = dword(block + 4);
        if (bodySize > size - at - BlockHeaderBytes) return false;
        readBlock(block, block + BlockHeaderBytes, bodySize, timexMachine(data[6]), display);
        at += BlockHeaderBytes + bodySize;
    }
    const int wanted = pagedMachine(data[6]) && (display.port7ffd & 0x08) ? 7 : 5;
    if (!display.pages[wanted]) return false;
    const MachineState state{display.border, display.timexPort, display.palette};
    return readPage(display.pages[wanted], display.pageSizes[wanted], state, screen);
}
