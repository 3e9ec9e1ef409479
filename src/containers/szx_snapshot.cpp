#include "containers/szx_snapshot.h"

#include <zlib.h>

#include <cstring>

#include "foundation/guarded_heap.h"

namespace {

constexpr uint32_t FileHeaderBytes = 8;
constexpr uint32_t BlockHeaderBytes = 8;
constexpr uint32_t PageBytes = 16384;
constexpr uint32_t SpcrBytes = 8;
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
bool readPage(const uint8_t* body, uint32_t size, ContainerScreen& screen) {
    const bool compressed = body[0] & 1;
    const uint8_t* stored = body + RampHeaderBytes;
    const uint32_t storedBytes = size - RampHeaderBytes;
    if (!compressed) {
        if (storedBytes != PageBytes) return false;
        std::memcpy(screen.bytes, stored, ScreenBytes);
        return true;
    }
    auto* page = static_cast<uint8_t*>(guardedAlloc(PageBytes));
    if (!page) return false;
    const bool whole = inflatePage(stored, storedBytes, page);
    if (whole) std::memcpy(screen.bytes, page, ScreenBytes);
    guardedFree(page);
    return whole;
}

}  // namespace

bool findSzxScreen(const uint8_t* data, uint32_t size, ContainerScreen& screen) {
    if (size < FileHeaderBytes || !isId(data, "ZXST") || data[4] != 1) return false;
    const bool paged = pagedMachine(data[6]);
    // Blocks may come in any order: the page wanted is known only after SPCR.
    const uint8_t* pages[8] = {};
    uint32_t pageSizes[8] = {};
    int border = -1, port7ffd = 0;
    for (uint32_t at = FileHeaderBytes; at < size;) {
        if (size - at < BlockHeaderBytes) return false;
        const uint8_t* block = data + at;
        const uint32_t bodySize = dword(block + 4);
        if (bodySize > size - at - BlockHeaderBytes) return false;
        const uint8_t* body = block + BlockHeaderBytes;
        if (isId(block, "SPCR") && bodySize >= SpcrBytes) {
            border = body[0] & 7;
            port7ffd = body[1];
        } else if (isId(block, "RAMP") && bodySize >= RampHeaderBytes && body[2] < 8) {
            pages[body[2]] = body;
            pageSizes[body[2]] = bodySize;
        }
        at += BlockHeaderBytes + bodySize;
    }
    const int wanted = paged && (port7ffd & 0x08) ? 7 : 5;
    if (border < 0 || !pages[wanted] || !readPage(pages[wanted], pageSizes[wanted], screen)) return false;
    screen.bytes[ScreenBytes] = static_cast<uint8_t>(border);
    screen.size = ScreenBytes + 1;
    return true;
}
