#pragma once
// NEX files built from their own description of the layout: a 512-byte
// header (`Next`, `V1.x`, byte 9 the bank count, 10 the screen flags, 11
// the border, 18.. one byte per bank, 138 the hi-res port value or palette
// offset, 144 the first bank's offset, 152 the extended screen's kind, 153
// the copper flag), then the blocks its flags name in their fixed order,
// then the banks.
#include <cstdint>
#include <vector>

#include "screen_builder.h"

using NexBytes = std::vector<uint8_t>;

struct NexDescription {
    uint8_t flags;         // 1 Layer 2, 2 ULA, 4 LoRes, 8 hi-res, 16 hi-colour, 64 extended, 128 no palette
    char version = '2';    // V1.x
    uint8_t border = 5;
    uint8_t byte138 = 0;
    uint8_t extended = 0;  // byte 152: 1 320x256, 2 640x256, 3 tilemap
    bool copper = false;
    unsigned banks = 1;
    bool firstBankOffset = false;  // byte 144 set to where the banks start
    uint32_t seed = 1;
};

struct NexFixture {
    NexBytes bytes;
    size_t paletteAt = 0, layer2At = 0, ulaAt = 0, loResAt = 0, hiResAt = 0, hiColourAt = 0, wideAt = 0, banksAt = 0;
};

inline NexFixture nexFile(const NexDescription& d) {
    NexFixture f;
    NexBytes& b = f.bytes;
    b.assign(512, 0);
    const char magic[] = {'N', 'e', 'x', 't', 'V', '1', '.', d.version};
    for (int i = 0; i < 8; ++i) b[i] = uint8_t(magic[i]);
    b[9] = uint8_t(d.banks);
    b[10] = d.flags;
    b[11] = d.border;
    for (unsigned k = 0; k < d.banks; ++k) b[18 + k] = 1;
    b[138] = d.byte138;
    b[152] = d.extended;
    b[153] = d.copper ? 1 : 0;
    auto block = [&](size_t bytes, uint32_t seed) {
        const size_t at = b.size();
        const NexBytes content = randomBytes(bytes, d.seed * 31 + seed);
        b.insert(b.end(), content.begin(), content.end());
        return at;
    };
    if (!(d.flags & 0x80) && (d.flags & 0x45)) {
        f.paletteAt = block(512, 1);
        for (size_t i = f.paletteAt + 1; i < f.paletteAt + 512; i += 2) b[i] &= 0x81;
    }
    if (d.flags & 0x01) f.layer2At = block(49152, 2);
    if (d.flags & 0x02) {
        f.ulaAt = block(6912, 3);
        for (size_t i = f.ulaAt + 6144; i < f.ulaAt + 6912; ++i) b[i] &= 0x7F;
    }
    if (d.flags & 0x04) f.loResAt = block(12288, 4);
    if (d.flags & 0x08) f.hiResAt = block(12288, 5);
    if (d.flags & 0x10) {
        f.hiColourAt = block(12288, 6);
        for (size_t i = f.hiColourAt + 6144; i < f.hiColourAt + 12288; ++i) b[i] &= 0x7F;
    }
    if ((d.flags & 0x40) && (d.extended == 1 || d.extended == 2)) f.wideAt = block(81920, 7);
    if (d.copper) block(2048, 8);
    f.banksAt = b.size();
    if (d.firstBankOffset)
        for (int i = 0; i < 4; ++i) b[144 + i] = uint8_t(f.banksAt >> (8 * i));
    block(16384 * size_t(d.banks), 9);
    return f;
}
