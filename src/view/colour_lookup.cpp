/*
 * Turns runs of one-byte indexes into 32-bit colours. lookUpFrameColours picks the path from the
 * table's size, its contents and the processor's features: up to 16 colours go to the shuffle
 * look-ups, larger tables to a byte permute, a mixed-table shuffle, a gather or a plain loop. The
 * shuffle and permute paths split the table into byte planes, look each one up and interleave the
 * results. Their load step reorders the indexes so that the interleaving restores pixel order, so
 * loads and stores must change together. Pixels after the last whole block are looked up one by
 * one.
 */
#include "view/colour_lookup.h"

#include <immintrin.h>

#include "foundation/cpu_features.h"
#include "formats/format_gigascreen.h"

// A plain loop: SSE2 has no byte shuffle.
void lookUpColoursSse2(const uint8_t* indexes, size_t count, const uint32_t* table, uint32_t* out) {
    // Indexes are not checked: each must be below the table's size. The wide 16-colour versions
    // also finish their last pixels here.
    for (size_t i = 0; i < count; ++i) out[i] = table[indexes[i]];
}

namespace {

// The byte shuffle looks up within its own 128-bit lane, so both lanes need the same 16 table
// bytes.
__attribute__((target("avx2"))) __m256i tableInBothLanes(const uint8_t* table) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
}

// 32 indexes, their groups of four reordered so that the unpacks, which work
// within 128-bit lanes, leave the pixels in order: lanes of groups 0 2 4 6
// and 1 3 5 7.
__attribute__((target("avx2"))) __m256i loadIndexes(const uint8_t* indexes) {
    const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(indexes));
    return _mm256_permutevar8x32_epi32(index, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
}

// 32 pixels from their byte planes, in the order loadIndexes gave them.
__attribute__((target("avx2"))) void storePlanes(__m256i blue, __m256i green, __m256i red, __m256i top,
                                                 uint32_t* out) {
    // The low byte unpack keeps groups 0 2 and 1 3 of the two lanes, and the low word unpack of
    // that keeps 0 and 1: pixels 0 to 7, the first store. Blue goes first because it is the lowest
    // byte of a little-endian 0x00RRGGBB.
    const __m256i blueGreenLow = _mm256_unpacklo_epi8(blue, green), blueGreenHigh = _mm256_unpackhi_epi8(blue, green);
    const __m256i redTopLow = _mm256_unpacklo_epi8(red, top), redTopHigh = _mm256_unpackhi_epi8(red, top);
    auto* target = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(target, _mm256_unpacklo_epi16(blueGreenLow, redTopLow));
    _mm256_storeu_si256(target + 1, _mm256_unpackhi_epi16(blueGreenLow, redTopLow));
    _mm256_storeu_si256(target + 2, _mm256_unpacklo_epi16(blueGreenHigh, redTopHigh));
    _mm256_storeu_si256(target + 3, _mm256_unpackhi_epi16(blueGreenHigh, redTopHigh));
}

// The same for 64 indexes in four 128-bit lanes: lane k takes groups k, k + 4,
// k + 8 and k + 12.
__attribute__((target("avx512f,avx512bw"))) __m512i loadIndexes64(const uint8_t* indexes) {
    const __m512i index = _mm512_loadu_si512(indexes);
    // The zero-masking forms (all lanes kept) spare GCC's headers a false
    // "uninitialized" warning.
    return _mm512_maskz_permutexvar_epi32(0xFFFF, _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15),
                                          index);
}

__attribute__((target("avx512f,avx512bw"))) __m512i tableInEveryLane(const uint8_t* table) {
    return _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
}

// Writes 64 pixels and needs its planes in loadIndexes64's order: the low unpacks then take groups
// 0, 1, 2 and 3 from the four lanes, which are pixels 0 to 15.
__attribute__((target("avx512f,avx512bw"))) void storePlanes64(__m512i blue, __m512i green, __m512i red, __m512i top,
                                                              uint32_t* out) {
    const __m512i blueGreenLow = _mm512_unpacklo_epi8(blue, green), blueGreenHigh = _mm512_unpackhi_epi8(blue, green);
    const __m512i redTopLow = _mm512_unpacklo_epi8(red, top), redTopHigh = _mm512_unpackhi_epi8(red, top);
    _mm512_storeu_si512(out, _mm512_unpacklo_epi16(blueGreenLow, redTopLow));
    _mm512_storeu_si512(out + 16, _mm512_unpackhi_epi16(blueGreenLow, redTopLow));
    _mm512_storeu_si512(out + 32, _mm512_unpacklo_epi16(blueGreenHigh, redTopHigh));
    _mm512_storeu_si512(out + 48, _mm512_unpackhi_epi16(blueGreenHigh, redTopHigh));
}

// The byte planes of a table's 16 colours, or of the complements of the 16
// colours at entries 0, 17, 34... (the unmixed ones of a mixed table).
void bytePlanes(const uint32_t* table, bool mixed, uint8_t planes[4][16]) {
    // Entry 17 * i has i in both nibbles, a colour mixed with itself. Plane p is byte p:
    // 0x0000C0F0 puts F0, C0, 00 and 00 into planes 0 to 3. All sixteen source entries are read
    // whatever the picture uses, so a plain table must hold 16 and a mixed one 256.
    for (int i = 0; i < 16; ++i)
        for (int p = 0; p < 4; ++p)
            planes[p][i] = static_cast<uint8_t>((mixed ? ~table[17 * i] : table[i]) >> (8 * p));
}

}  // namespace

// Indexes must be below 16: the shuffle uses their low four bits and gives 0 where bit 7 is set,
// so a larger index would not give the entry it names.
__attribute__((target("avx512f,avx512bw"))) void lookUpColoursAvx512(const uint8_t* indexes, size_t count,
                                                                    const uint32_t* table, uint32_t* out) {
    uint8_t planes[4][16];
    bytePlanes(table, false, planes);
    const __m512i blueTable = tableInEveryLane(planes[0]), greenTable = tableInEveryLane(planes[1]);
    const __m512i redTable = tableInEveryLane(planes[2]), topTable = tableInEveryLane(planes[3]);
    size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        const __m512i index = loadIndexes64(indexes + i);
        storePlanes64(_mm512_shuffle_epi8(blueTable, index), _mm512_shuffle_epi8(greenTable, index),
                      _mm512_shuffle_epi8(redTable, index), _mm512_shuffle_epi8(topTable, index), out + i);
    }
    lookUpColoursSse2(indexes + i, count - i, table, out + i);
}

// Needs a table that isMixedTable accepts, as whole blocks use its 16 unmixed entries and compute
// the rest. Index 0x52 has 2 in the low nibble and 5 in the high one, so it becomes the mean of
// entries 34 and 85.
__attribute__((target("avx512f,avx512bw"))) void lookUpMixedColoursAvx512(const uint8_t* indexes, size_t count,
                                                                         const uint32_t* table, uint32_t* out) {
    uint8_t planes[4][16];
    bytePlanes(table, true, planes);
    const __m512i tables[3] = {tableInEveryLane(planes[0]), tableInEveryLane(planes[1]), tableInEveryLane(planes[2])};
    const __m512i lowNibble = _mm512_set1_epi8(0x0F), ones = _mm512_set1_epi8(-1);
    size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        const __m512i index = loadIndexes64(indexes + i);
        const __m512i first = _mm512_and_si512(index, lowNibble);
        // There is no byte shift, so the 16-bit one lets bits of the upper byte into the lower;
        // the mask removes them. Bytes 0x21 and 0x43 shift to 0x32 and 0x04, then mask to 2 and 4.
        const __m512i second = _mm512_and_si512(_mm512_srli_epi16(index, 4), lowNibble);
        __m512i mean[3];
        for (int p = 0; p < 3; ++p)
            mean[p] = _mm512_xor_si512(
                _mm512_avg_epu8(_mm512_shuffle_epi8(tables[p], first), _mm512_shuffle_epi8(tables[p], second)), ones);
        storePlanes64(mean[0], mean[1], mean[2], _mm512_setzero_si512(), out + i);
    }
    // The tail reads the mixed entries themselves, so they must equal the computed means, top byte
    // 0 included, or the last pixels would differ.
    for (; i < count; ++i) out[i] = table[indexes[i]];
}

// The colours are looked up one byte plane at a time and then interleaved.
__attribute__((target("avx2"))) void lookUpColoursAvx2(const uint8_t* indexes, size_t count, const uint32_t* table,
                                                       uint32_t* out) {
    uint8_t planes[4][16];
    bytePlanes(table, false, planes);
    const __m256i blueTable = tableInBothLanes(planes[0]), greenTable = tableInBothLanes(planes[1]);
    const __m256i redTable = tableInBothLanes(planes[2]), topTable = tableInBothLanes(planes[3]);
    size_t i = 0;
    // A full load or store past the last whole block would overrun the buffers: 100 pixels make
    // three blocks and leave 4.
    for (; i + 32 <= count; i += 32) {
        const __m256i index = loadIndexes(indexes + i);
        storePlanes(_mm256_shuffle_epi8(blueTable, index), _mm256_shuffle_epi8(greenTable, index),
                    _mm256_shuffle_epi8(redTable, index), _mm256_shuffle_epi8(topTable, index), out + i);
    }
    lookUpColoursSse2(indexes + i, count - i, table, out + i);
}

// The wide versions use instructions that fault on a processor without them, so the feature checks
// must come before the call.
void lookUpColours(const uint8_t* indexes, size_t count, const uint32_t* table, uint32_t* out) {
    (cpuHasAvx512Bw() ? lookUpColoursAvx512 : cpuHasAvx2() ? lookUpColoursAvx2 : lookUpColoursSse2)(indexes, count,
                                                                                                 table, out);
}

// Per byte plane: the colours of both screens by shuffle, and their mean
// rounded down, which is the complement of the rounding-up average of the
// complements: the tables hold complemented colours.
__attribute__((target("avx2"))) void lookUpMixedColoursAvx2(const uint8_t* indexes, size_t count,
                                                            const uint32_t* table, uint32_t* out) {
    uint8_t planes[4][16];
    bytePlanes(table, true, planes);
    const __m256i tables[3] = {tableInBothLanes(planes[0]), tableInBothLanes(planes[1]), tableInBothLanes(planes[2])};
    const __m256i lowNibble = _mm256_set1_epi8(0x0F), ones = _mm256_set1_epi8(-1);
    size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i index = loadIndexes(indexes + i);
        const __m256i first = _mm256_and_si256(index, lowNibble);
        const __m256i second = _mm256_and_si256(_mm256_srli_epi16(index, 4), lowNibble);
        // For bytes 3 and 0 the complements are 252 and 255, their rounded-up average is 254, and
        // its complement is 1, which is 1.5 rounded down.
        __m256i mean[3];
        for (int p = 0; p < 3; ++p)
            mean[p] = _mm256_xor_si256(
                _mm256_avg_epu8(_mm256_shuffle_epi8(tables[p], first), _mm256_shuffle_epi8(tables[p], second)), ones);
        storePlanes(mean[0], mean[1], mean[2], _mm256_setzero_si256(), out + i);
    }
    for (; i < count; ++i) out[i] = table[indexes[i]];
}

// Any table of up to 256 colours, 64 pixels at a time: each byte plane's
// 256 entries in four registers, looked up in two halves of 128 by a byte
// permute of two registers each, the index's top bit choosing the half.
// Colours are 0x00RRGGBB almost always: the top plane then needs no look-up.
template <int Planes>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void lookUpPlanes(const uint8_t* indexes, size_t count,
                                                                         const uint8_t (*planes)[256], uint32_t* out) {
    // These are aligned loads, so the planes must start on a 64-byte boundary.
    __m512i quarters[Planes][4];
    for (int p = 0; p < Planes; ++p)
        for (int q = 0; q < 4; ++q) quarters[p][q] = _mm512_load_si512(planes[p] + 64 * q);
    for (size_t i = 0; i + 64 <= count; i += 64) {
        const __m512i index = loadIndexes64(indexes + i);
        // The permute ignores the top bit and uses the low seven. Index 200 has its top bit set
        // and 72 below it: byte 8 of the fourth register, entry 192 + 8.
        const __mmask64 high = _mm512_movepi8_mask(index);
        __m512i plane[4];
        // Stays zero with three planes; with four the loop below overwrites it.
        plane[3] = _mm512_setzero_si512();
        for (int p = 0; p < Planes; ++p)
            plane[p] = _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(quarters[p][0], index, quarters[p][1]),
                                              _mm512_permutex2var_epi8(quarters[p][2], index, quarters[p][3]));
        storePlanes64(plane[0], plane[1], plane[2], plane[3], out + i);
    }
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void lookUp256ColoursAvx512(const uint8_t* indexes,
                                                                                   size_t count, const uint32_t* table,
                                                                                   int32_t tableSize, uint32_t* out) {
    alignas(64) uint8_t planes[4][256] = {};
    uint8_t top = 0;
    for (int i = 0; i < tableSize && i < 256; ++i) {
        for (int p = 0; p < 4; ++p) planes[p][i] = static_cast<uint8_t>(table[i] >> (8 * p));
        // One colour with a nonzero top byte is enough to require the fourth plane.
        top |= planes[3][i];
    }
    (top ? lookUpPlanes<4> : lookUpPlanes<3>)(indexes, count, planes, out);
    // lookUpPlanes leaves the remainder to its caller: of 200 pixels it writes 192, and this loop
    // the last 8.
    for (size_t i = count - count % 64; i < count; ++i) out[i] = table[indexes[i]];
}

// Eight pixels at a time, each colour fetched from the table by a gather.
__attribute__((target("avx2"))) void lookUp256ColoursAvx2(const uint8_t* indexes, size_t count, const uint32_t* table,
                                                          uint32_t* out) {
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        // Loads exactly eight bytes and widens them unsigned, so indexes from 128 up do not turn
        // into negative offsets.
        const __m256i index = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(indexes + i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), index, 4));
    }
    for (; i < count; ++i) out[i] = table[indexes[i]];
}

// Checks that each entry is the mix of its two unmixed colours, for example entry 82 (a = 2, b =
// 5) against entries 34 and 85. The mixed look-ups compute the means themselves, so their rounding
// must agree with mixColours.
bool isMixedTable(const uint32_t* table, int32_t count) {
    if (count != 256) return false;
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b)
            if (table[a + 16 * b] != mixColours(table[17 * a], table[17 * b])) return false;
    return true;
}

void lookUpFrameColours(const uint8_t* indexes, size_t count, const uint32_t* table, int32_t tableSize,
                        uint32_t* out) {
    if (tableSize <= 16) return lookUpColours(indexes, count, table, out);
    // Comes before the mixed test because this path takes any table and so saves comparing up to
    // 256 entries on each call.
    if (cpuHasAvx512Vbmi()) return lookUp256ColoursAvx512(indexes, count, table, tableSize, out);
    if (cpuHasAvx2() && isMixedTable(table, tableSize))
        return (cpuHasAvx512Bw() ? lookUpMixedColoursAvx512 : lookUpMixedColoursAvx2)(indexes, count, table, out);
    if (cpuHasAvx512Vbmi()) return lookUp256ColoursAvx512(indexes, count, table, tableSize, out);
    if (cpuHasAvx2()) return lookUp256ColoursAvx2(indexes, count, table, out);
    for (size_t i = 0; i < count; ++i) out[i] = table[indexes[i]];
}
