#include "formats/format_ulanext.h"

#include <cstring>
#include <utility>

#include "formats/attribute_decoding.h"
#include "formats/bit_expansion.h"
#include "formats/format_next.h"
#include "formats/row_offset_table.h"

namespace {

constexpr size_t MaskAt = StandardScreenBytes;
constexpr size_t EntriesAt = MaskAt + 1;
constexpr unsigned FullInk = 255;
constexpr unsigned PapersAt = 128;  // the paper entries' first palette index

// How the attribute splits: 0 when the mask byte is none of the eight the
// register takes.
unsigned inkBits(uint8_t mask) {
    for (unsigned bits = 1; bits <= 8; ++bits)
        if (mask == (1u << bits) - 1) return bits;
    return 0;
}

unsigned paperCount(uint8_t mask) { return mask == FullInk ? 0 : 256u >> inkBits(mask); }

size_t fileBytes(uint8_t mask) {
    const size_t entries = size_t(mask) + 1 + paperCount(mask);
    return EntriesAt + 2 * entries + (mask == FullInk ? 1 : 0);
}

uint32_t entryColour(const uint8_t* data, unsigned entry) {
    return nextColourOf9Bits(data[EntriesAt + 2 * entry], data[EntriesAt + 2 * entry + 1]);
}

uint32_t squaredDistance(uint32_t a, uint32_t b) {
    uint32_t sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 255) - int((b >> shift) & 255);
        sum += uint32_t(d * d);
    }
    return sum;
}

// With every attribute an ink, the fallback colour needs a slot of the 256
// beside them: an attribute no cell shows, else (all 256 shown) the ink
// nearest to it, which is its own colour when an ink has it.
uint8_t fallbackSlot(uint32_t* colours, uint32_t fallback, const uint8_t* attributes, uint8_t bwattr) {
    bool shown[256] = {};
    if (attributes)
        for (int i = 0; i < CellAttributeBytes; ++i) shown[attributes[i]] = true;
    else
        shown[bwattr] = true;
    for (unsigned i = 0; i < 256; ++i)
        if (!shown[i]) {
            colours[i] = fallback;
            return uint8_t(i);
        }
    unsigned nearest = 0;
    for (unsigned i = 1; i < 256; ++i)
        if (squaredDistance(colours[i], fallback) < squaredDistance(colours[nearest], fallback)) nearest = i;
    return uint8_t(nearest);
}

}  // namespace

bool Format_UlaNext::mayTake(const uint8_t*, size_t count) {
    for (unsigned bits = 1; bits <= 8; ++bits)
        if (count == fileBytes(uint8_t((1u << bits) - 1))) return true;
    return false;
}

Status Format_UlaNext::detect(const Settings&, int32_t& score) {
    score = 0;
    if (size <= MaskAt) return statusOk;
    const uint8_t mask = data[MaskAt];
    if (inkBits(mask) == 0 || size != fileBytes(mask)) return statusOk;
    // A second byte holds only the low blue bit and the priority flag.
    for (size_t at = EntriesAt + 1; at < size - (mask == FullInk ? 1 : 0); at += 2)
        if (data[at] & 0x7E) return statusOk;
    score = 20;
    return statusOk;
}

void Format_UlaNext::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                            RenderOptions options, const Settings& settings) const {
    const uint8_t mask = data[MaskAt];
    const unsigned shift = inkBits(mask), papers = paperCount(mask);
    const uint8_t* attributes = options.showAttributes ? data + BitmapBytes : nullptr;
    colourCount = 256;
    for (unsigned i = 0; i < 256; ++i) colours[i] = 0;
    for (unsigned i = 0; i <= mask; ++i) colours[i] = entryColour(data, i);
    for (unsigned i = 0; i < papers; ++i) colours[PapersAt + i] = entryColour(data, mask + 1u + i);
    const uint32_t fallbackColour = mask == FullInk ? nextColourOf8Bits(data[size - 1]) : 0;
    uint8_t fallback = 0;
    if (mask == FullInk) fallback = fallbackSlot(colours, fallbackColour, attributes, settings.bwattr);
    // The border takes paper entry 128 + colour, or the fallback itself (the
    // border needs no slot of the 256, so it is exact even when the papers'
    // is the nearest ink); entries the file does not hold are the standard colours.
    for (unsigned b = 0; b < 8; ++b)
        borderColours[b] = mask == FullInk ? fallbackColour
                           : b < papers    ? colours[PapersAt + b]
                                           : settings.paletteColours[b];

    const AttributeKernels& kernels = bestAttributeKernels();
    // A cell's ink is its attribute's ink bits, its paper the bits above them
    // past the papers' first entry (or the fallback's slot): 16 cells a vector.
    const __m128i inkMask = _mm_set1_epi8(char(mask)), paperBits = _mm_set1_epi8(char(0xFF >> shift));
    const __m128i shiftCount = _mm_cvtsi32_si128(int(shift));
    RowColours row;
    for (unsigned cellRow = 0; cellRow < 24; ++cellRow) {
        for (unsigned half = 0; half < 2; ++half) {
            const __m128i attribute = attributes ? loadBytes(attributes + cellRow * 32 + 16 * half)
                                                 : _mm_set1_epi8(char(settings.bwattr));
            __m128i ink = _mm_and_si128(attribute, inkMask);
            __m128i paper = mask == FullInk ? _mm_set1_epi8(char(fallback))
                                            : _mm_add_epi8(_mm_set1_epi8(char(PapersAt)),
                                                           _mm_and_si128(_mm_srl_epi16(attribute, shiftCount), paperBits));
            if (options.invert) std::swap(ink, paper);
            __m128i inks[8], papers[8];
            repeatEachByteEightTimes(ink, inks);
            repeatEachByteEightTimes(paper, papers);
            for (int i = 0; i < 8; ++i) {
                storeBytes(row.ink + 128 * half + 16 * i, inks[i]);
                storeBytes(row.paper + 128 * half + 16 * i, papers[i]);
            }
        }
        for (unsigned line = 0; line < 8; ++line) {
            const unsigned y = 8 * cellRow + line;
            kernels.decodeRow(data + RowOffsetTable[y], row, false, indexPixels + y * PictureWidth);
        }
    }
}
