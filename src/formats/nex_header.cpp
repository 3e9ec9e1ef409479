/*
 * Checks a NEX header and finds the loading screens by walking the blocks in file order, a running
 * offset moving past each. readNexFile accepts the file only after the walk, when the blocks' end
 * agrees with the header and the file's length. nexScreenOf then searches the result by kind. Only
 * offsets are kept, no pixels.
 */
#include "formats/nex_header.h"

#include <cstring>

namespace {

constexpr size_t HeaderBytes = 512;
constexpr size_t PaletteBytes = 512;
constexpr size_t BankBytes = 16384;
constexpr size_t CopperBytes = 2048;

constexpr uint8_t FlagLayer2 = 0x01, FlagUla = 0x02, FlagLoRes = 0x04, FlagHiRes = 0x08, FlagHiColour = 0x10,
                  FlagExtended = 0x40, FlagNoPalette = 0x80;

uint32_t dwordAt(const uint8_t* bytes) {
    return bytes[0] | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void add(NexFile& file, NexScreenKind kind, size_t& at, size_t bytes) {
    file.screens[file.screenCount++] = NexScreen{kind, at};
    at += bytes;
}

}  // namespace

bool hasNexSignature(const uint8_t* bytes, size_t count) {
    return count >= HeaderBytes && std::memcmp(bytes, "NextV1.", 7) == 0;
}

bool readNexFile(const uint8_t* bytes, size_t count, NexFile& file) {
    file = NexFile{};
    // This also proves that 512 bytes are there, so the header reads below stay in range.
    if (!hasNexSignature(bytes, count)) return false;
    unsigned banks = 0;
    for (size_t i = 18; i < 130; ++i) banks += bytes[i] != 0;
    if (bytes[9] != banks) return false;
    // Files before V1.3 keep the later fields zero, or anything: they are not read there.
    const bool v13 = bytes[7] >= '3';
    const uint8_t flags = bytes[10];
    const uint8_t extended = v13 && (flags & FlagExtended) ? bytes[152] : 0;
    file.border = bytes[11] & 7;
    file.hiResPort = bytes[138];
    file.paletteOffset = (flags & FlagHiRes) ? 0 : bytes[138] & 15;

    size_t at = HeaderBytes;
    // The extended flag itself counts here, so a kind that adds no screen still has its palette
    // skipped.
    const bool paletted = (flags & (FlagLayer2 | FlagLoRes)) || (v13 && (flags & FlagExtended));
    if (paletted && !(flags & FlagNoPalette)) {
        file.paletteAt = at;
        at += PaletteBytes;
    }
    // These calls must keep the file's order. With flags 0x01 the palette is at 512, the screen at
    // 1024, and the blocks end at 50176.
    if (flags & FlagLayer2) add(file, NexScreenKind::layer2, at, 256 * 192);
    if (flags & FlagUla) add(file, NexScreenKind::ula, at, 6912);
    if (flags & FlagLoRes) add(file, NexScreenKind::loRes, at, 128 * 96);
    if (flags & FlagHiRes) add(file, NexScreenKind::hiRes, at, 2 * 6144);
    if (flags & FlagHiColour) add(file, NexScreenKind::hiColour, at, 2 * 6144);
    if (extended == 1) add(file, NexScreenKind::wide320, at, 320 * 256);
    if (extended == 2) add(file, NexScreenKind::wide640, at, 320 * 256);
    if (v13 && bytes[153] == 1) at += CopperBytes;
    // Zero means no offset to compare; the length is still checked.
    const uint32_t firstBank = v13 ? dwordAt(bytes + 144) : 0;
    // `at` is at most 512 + 512 + 49152 + 6912 + 3 * 12288 + 81920 + 2048: no overflow.
    if ((firstBank == 0 || firstBank == at) && count >= at && (count - at) / BankBytes >= banks) return true;
    file = NexFile{};
    return false;
}

// The pointer leads into `file` and is good only while that lives unchanged.
const NexScreen* nexScreenOf(const NexFile& file, NexScreenKind kind) {
    for (unsigned i = 0; i < file.screenCount; ++i)
        if (file.screens[i].kind == kind) return &file.screens[i];
    return nullptr;
}
