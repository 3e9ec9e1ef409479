#pragma once
// A NEX file (a Next program): a 512-byte header, then the loading screens
// its flags name (byte 10), each present only when flagged and always in
// this order: the palette (512 bytes, 256 two-byte 9-bit entries; for the
// Layer 2, LoRes and extended screens, left out with bit 7), Layer 2
// 256x192 (bit 0), ULA (bit 1, 6912), LoRes (bit 2, 128x96), Timex hi-res
// (bit 3, 6144 + 6144, its port byte at 138) and hi-colour (bit 4, bitmap
// then attributes), and from V1.3 an extended screen (bit 6, its kind at
// 152: 1 Layer 2 320x256, 2 640x256, 3 a tilemap held in bank 5, which is
// no block) and a 2048-byte copper block (153 = 1); then the 16K banks that
// bytes 18-129 flag, as many as byte 9 says.
#include <cstddef>
#include <cstdint>

enum class NexScreenKind : uint8_t { layer2, ula, loRes, hiRes, hiColour, wide320, wide640 };

struct NexScreen {
    NexScreenKind kind;
    size_t at;  // the block's offset in the file
};

struct NexFile {
    unsigned screenCount;
    NexScreen screens[7];  // in the file's order
    size_t paletteAt;      // 0: no palette block
    uint8_t border;        // 0-7
    uint8_t hiResPort;     // the port-0xFF value of a hi-res screen
    // The palette offset of an extended screen (V1.3): added to a 320x256
    // pixel's high nibble, or choosing a 640x256 picture's 16 entries.
    uint8_t paletteOffset;
};

// True when `count` bytes start with a NEX header (`Next`, `V1.`).
bool hasNexSignature(const uint8_t* bytes, size_t count);

// The file's screens (a tilemap is none), or false (and none) when the
// bytes are no whole NEX file: a bank count unlike its flags, a block past the end, or
// (V1.3) a first bank offset other than where the blocks end.
bool readNexFile(const uint8_t* bytes, size_t count, NexFile& file);

// The one screen of a kind, or null.
const NexScreen* nexScreenOf(const NexFile& file, NexScreenKind kind);
