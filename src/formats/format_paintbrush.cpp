#include "formats/format_paintbrush.h"

#include <cstring>

#include "formats/attribute_decoding.h"
#include "formats/bit_expansion.h"
#include "formats/cell_colours.h"
#include "formats/g3r3b2_colour.h"
#include "foundation/cpu_features.h"

namespace {

constexpr char Signature[] = "ZX-Paintbrush ";
constexpr size_t SignatureBytes = sizeof Signature - 1;
constexpr size_t SmallestFile = 25;
constexpr size_t PaletteBytes = 64;

// One line of the text: its characters without the line end, and whether
// a line end closed it (the last line of a file may have none).
struct Line {
    const uint8_t* text;
    size_t length;
    bool ended;
};

// The line at `at`, and `at` moved past it.
Line nextLine(const uint8_t*& at, const uint8_t* end) {
    const uint8_t* feed = static_cast<const uint8_t*>(std::memchr(at, '\n', size_t(end - at)));
    Line line{at, size_t((feed ? feed : end) - at), feed != nullptr};
    if (line.ended && line.length && line.text[line.length - 1] == '\r') --line.length;
    at = feed ? feed + 1 : end;
    return line;
}

bool hexCharacter(uint8_t c) {
    const uint8_t letter = uint8_t(c | 0x20);
    return (c >= '0' && c <= '9') || (letter >= 'a' && letter <= 'f');
}

// 0xFF where a character is a hex digit.
__m128i hexCharacters(__m128i c) {
    const __m128i letter = _mm_or_si128(c, _mm_set1_epi8(0x20));
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(c, _mm_set1_epi8('9' + 1)));
    return _mm_or_si128(digit, _mm_and_si128(_mm_cmpgt_epi8(letter, _mm_set1_epi8('a' - 1)),
                                             _mm_cmplt_epi8(letter, _mm_set1_epi8('f' + 1))));
}

// Where the spaces between hex bytes fall in each 16 of 48 characters (every third from the third).
struct SpacePlaces {
    uint8_t at[48];
    constexpr SpacePlaces() : at() {
        for (int i = 0; i < 48; ++i) at[i] = i % 3 == 2 ? 0xFF : 0;
    }
};
constexpr SpacePlaces spacePlaces;

// Whether 48 characters from a multiple of 3 are hex pairs and their spaces.
bool hexWindow(const uint8_t* text) {
    for (int part = 0; part < 3; ++part) {
        const __m128i c = loadBytes(text + 16 * part);
        const __m128i space = loadBytes(spacePlaces.at + 16 * part);
        const __m128i fits = _mm_or_si128(_mm_and_si128(space, _mm_cmpeq_epi8(c, _mm_set1_epi8(' '))),
                                          _mm_andnot_si128(space, hexCharacters(c)));
        if (_mm_movemask_epi8(fits) != 0xFFFF) return false;
    }
    return true;
}

bool hexTail(const Line& line, size_t from) {
    for (size_t i = from; i < line.length; ++i)
        if (i % 3 == 2 ? line.text[i] != ' ' : !hexCharacter(line.text[i])) return false;
    return true;
}

// Whether the line is `count` two-digit hex bytes separated by single
// spaces: 48 characters (16 bytes) at a time, the last 48 overlapping the
// ones before (their start a multiple of 3, which leaves the last two
// characters), the rest one by one.
bool hexBytes(const Line& line, size_t count) {
    if (count == 0 || line.length != 3 * count - 1) return false;
    if (line.length < 48) return hexTail(line, 0);
    for (size_t i = 0; i + 48 <= line.length; i += 48)
        if (!hexWindow(line.text + i)) return false;
    const size_t last = (line.length - 48) / 3 * 3;
    return hexWindow(line.text + last) && hexTail(line, last + 48);
}

// A hex digit already known to be one: '0'-'9' keep their low nibble, letters add 9 to theirs.
uint8_t digitValue(uint8_t c) { return uint8_t((c & 15) + 9 * ((c >> 6) & 1)); }

uint8_t hexByte(const Line& line, size_t i) {
    return uint8_t(digitValue(line.text[3 * i]) << 4 | digitValue(line.text[3 * i + 1]));
}

// 0xFF where a character is 0, 1 or *.
__m128i pixelCharacters(__m128i c) {
    return _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(c, _mm_set1_epi8(1)), _mm_set1_epi8('1')),
                        _mm_cmpeq_epi8(c, _mm_set1_epi8('*')));
}

// Whether every character of a bitmap row is 0, 1 or *, 16 at a time, the
// last 16 overlapping the ones before.
bool pixelRow(const uint8_t* text, size_t length) {
    if (length < 16) {
        for (size_t i = 0; i < length; ++i)
            if ((text[i] | 1) != '1' && text[i] != '*') return false;
        return true;
    }
    __m128i fits = pixelCharacters(loadBytes(text + length - 16));
    for (size_t i = 0; i + 16 <= length; i += 16) fits = _mm_and_si128(fits, pixelCharacters(loadBytes(text + i)));
    return _mm_movemask_epi8(fits) == 0xFFFF;
}

// The length of the line end at `at` (LF or CR LF), or 0 when none starts there.
size_t lineEndAt(const uint8_t* at, const uint8_t* end) {
    if (at < end && *at == '\n') return 1;
    return end - at >= 2 && at[0] == '\r' && at[1] == '\n' ? 2 : 0;
}

// Each pixel's ink and paper, 256 pixels a RowColours.
struct RowInks {
    RowColours part[(PaintbrushMaxSide + 255) / 256];
};

// Whether the kernels below may run: SSSE3's byte shuffles and AVX2 come together.
bool wideKernels() { return cpuHasAvx2(); }

// The value of each hex digit among 16 characters (other characters give junk).
__attribute__((target("ssse3"))) __m128i digitValues(__m128i c) {
    const __m128i letter = _mm_cmpeq_epi8(_mm_and_si128(c, _mm_set1_epi8(0x40)), _mm_set1_epi8(0x40));
    return _mm_add_epi8(_mm_and_si128(c, _mm_set1_epi8(15)), _mm_and_si128(letter, _mm_set1_epi8(9)));
}

// Shuffles taking, of the 47 characters of 16 hex bytes (read as 16 from
// 0, 16 from 16 and 16 from 31), the high digits (3i) or the low (3i + 1).
struct DigitShuffles {
    uint8_t of[2][3][16];  // [low][vector][byte]
    constexpr DigitShuffles() : of() {
        const int starts[3] = {0, 16, 31};
        for (int low = 0; low < 2; ++low)
            for (int v = 0; v < 3; ++v)
                for (int i = 0; i < 16; ++i) {
                    const int at = 3 * i + low - starts[v];
                    const bool here = at >= 0 && at < 16 && (v == 2 || 3 * i + low < starts[v + 1]);
                    of[low][v][i] = here ? uint8_t(at) : 0x80;
                }
    }
};
constexpr DigitShuffles digitShuffles;

// Sixteen hex bytes from their 47 characters.
__attribute__((target("ssse3"))) __m128i sixteenHexBytes(const uint8_t* text) {
    const __m128i values[3] = {digitValues(loadBytes(text)), digitValues(loadBytes(text + 16)),
                               digitValues(loadBytes(text + 31))};
    __m128i digits[2];
    for (int low = 0; low < 2; ++low) {
        digits[low] = _mm_setzero_si128();
        for (int v = 0; v < 3; ++v)
            digits[low] = _mm_or_si128(digits[low], _mm_shuffle_epi8(values[v], loadBytes(digitShuffles.of[low][v])));
    }
    return _mm_or_si128(_mm_slli_epi16(digits[0], 4), digits[1]);
}

// The `count` bytes of a hex line already checked, 16 at a time where the
// kernels run, the last 16 overlapping the ones before.
void hexLine(const uint8_t* text, size_t count, bool wide, uint8_t* out) {
    if (!wide || count < 16) {
        for (size_t i = 0; i < count; ++i) out[i] = uint8_t(digitValue(text[3 * i]) << 4 | digitValue(text[3 * i + 1]));
        return;
    }
    for (size_t i = 0; i + 16 <= count; i += 16) storeBytes(out + i, sixteenHexBytes(text + 3 * i));
    storeBytes(out + count - 16, sixteenHexBytes(text + 3 * (count - 16)));
}

// One row's pixels: ink where the character is 1, paper elsewhere.
void drawRowSse2(const uint8_t* text, uint32_t width, const RowInks& inks, uint8_t* out) {
    const __m128i one = _mm_set1_epi8('1');
    uint32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const RowColours& part = inks.part[x / 256];
        const __m128i ink = _mm_cmpeq_epi8(loadBytes(text + x), one);
        const __m128i paper = loadBytes(part.paper + x % 256);
        storeBytes(out + x, _mm_xor_si128(paper, _mm_and_si128(ink, _mm_xor_si128(loadBytes(part.ink + x % 256), paper))));
    }
    for (; x < width; ++x) out[x] = text[x] == '1' ? inks.part[x / 256].ink[x % 256] : inks.part[x / 256].paper[x % 256];
}

__attribute__((target("avx2"))) void drawRowAvx2(const uint8_t* text, uint32_t width, const RowInks& inks,
                                                 uint8_t* out) {
    const __m256i one = _mm256_set1_epi8('1');
    uint32_t x = 0;
    for (; x + 32 <= width; x += 32) {
        const RowColours& part = inks.part[x / 256];
        const __m256i ink = _mm256_cmpeq_epi8(loadBytes32(text + x), one);
        storeBytes32(out + x, _mm256_blendv_epi8(loadBytes32(part.paper + x % 256), loadBytes32(part.ink + x % 256), ink));
    }
    for (; x < width; ++x) out[x] = text[x] == '1' ? inks.part[x / 256].ink[x % 256] : inks.part[x / 256].paper[x % 256];
}

bool same(const Line& line, const char* text) {
    return line.length == std::strlen(text) && std::memcmp(line.text, text, line.length) == 0;
}

}  // namespace

bool Format_Paintbrush::mayTake(const uint8_t* bytes, size_t count) {
    return count >= SmallestFile && bytes[0] == 'Z' && bytes[1] == 'X' && bytes[2] == '-' && bytes[3] == 'P';
}

Status Format_Paintbrush::detect(const Settings&, int32_t& score) {
    score = 0;
    if (!mayTake(data, size)) return statusOk;
    const uint8_t *at = data, *const end = data + size;
    const Line head = nextLine(at, end);
    if (head.length < SignatureBytes || std::memcmp(head.text, Signature, SignatureBytes) != 0) return statusOk;
    const Line kind{head.text + SignatureBytes, head.length - SignatureBytes, true};
    if (!(same(kind, "image") || same(kind, "extended image")) || !head.ended) return statusOk;
    const Line gap = nextLine(at, end);
    if (gap.length != 0 || !gap.ended) return statusOk;
    bitmapAt = uint32_t(at - data);
    const Line first = nextLine(at, end);
    if (!first.ended || first.length == 0 || first.length > PaintbrushMaxSide) return statusOk;
    width = uint32_t(first.length);
    at = first.text;
    // Every row is as wide as the first: its characters, then a line end.
    for (height = 0; !lineEndAt(at, end); ++height) {
        if (height == PaintbrushMaxSide || size_t(end - at) <= width || !pixelRow(at, width)) return statusOk;
        const size_t lineEnd = lineEndAt(at + width, end);
        if (!lineEnd) return statusOk;
        at += width + lineEnd;
    }
    at += lineEndAt(at, end);
    attributesAt = uint32_t(at - data);
    paletteAt = 0;
    const size_t lineLength = 3 * size_t((width + 7) / 8) - 1;
    uint32_t lines = 0;
    while (at < end) {
        if (const size_t gap = lineEndAt(at, end)) {
            at += gap;
            // An empty line last of all ends the file as well as none would.
            if (at == end) break;
            paletteAt = uint32_t(at - data);
            const Line palette = nextLine(at, end);
            if (!hexBytes(palette, PaletteBytes) || !palette.ended || at != end) return statusOk;
            break;
        }
        // The last line may end the file without a line end.
        if (size_t(end - at) < lineLength || !hexBytes(Line{at, lineLength, true}, (width + 7) / 8)) return statusOk;
        at += lineLength;
        const size_t lineEnd = lineEndAt(at, end);
        if (!lineEnd && at != end) return statusOk;
        at += lineEnd;
        ++lines;
    }
    cellAttributes = lines != height;
    if (lines != height && lines != (height + 7) / 8) return statusOk;
    score = 20;
    return statusOk;
}

void Format_Paintbrush::dimensions(int32_t& shownWidth, int32_t& shownHeight) const {
    shownWidth = int32_t(width);
    shownHeight = int32_t(height);
}

int32_t Format_Paintbrush::borderHint() const { return paletteAt ? BorderHintPlainIndexes : BorderHintOneField; }

bool Format_Paintbrush::hasFlash(RenderOptions options, const Settings& settings) const {
    if (!options.showAttributes) return (settings.bwattr & 0x80) != 0;
    if (paletteAt) return false;
    const uint8_t *at = data + attributesAt, *const end = data + size;
    for (;;) {
        const Line line = nextLine(at, end);
        if (line.length == 0) return false;
        for (size_t i = 0; i < (width + 7) / 8; ++i)
            if (hexByte(line, i) & 0x80) return true;
    }
}

void Format_Paintbrush::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                               RenderOptions options, const Settings& settings) const {
    const bool ownPalette = paletteAt != 0 && options.showAttributes;
    if (ownPalette) {
        const uint8_t* at = data + paletteAt;
        const Line palette = nextLine(at, data + size);
        colourCount = PaletteBytes;
        for (size_t i = 0; i < PaletteBytes; ++i) colours[i] = g3r3b2Colour(hexByte(palette, i));
        for (int i = 0; i < 8; ++i) borderColours[i] = colours[8 + i];
    } else {
        copyPaletteColours(settings, colours, colourCount, borderColours);
    }
    // With the palette, each group's inks are entries 0-7, its papers 8-15, and neither blinks.
    uint8_t inkOf[256], paperOf[256];
    for (unsigned attribute = 0; ownPalette && attribute < 256; ++attribute) {
        const uint8_t group = uint8_t((attribute >> 6) * 16);
        const CellColours cell{uint8_t(group + (attribute & 7)), uint8_t(group + 8 + ((attribute >> 3) & 7))};
        inkOf[attribute] = options.invert ? cell.paper : cell.ink;
        paperOf[attribute] = options.invert ? cell.ink : cell.paper;
    }
    const bool wide = wideKernels();
    const AttributeKernels& kernels = bestAttributeKernels();
    const uint32_t count = (width + 7) / 8;
    const size_t lineLength = 3 * size_t(count) - 1;
    const uint8_t *row = data + bitmapAt, *attributeLine = data + attributesAt, *const end = data + size;
    // Past the line's attributes the kernels read zeros, whose pixels no row reaches.
    alignas(32) uint8_t attributes[PaintbrushMaxSide / 8] = {};
    RowInks inks;
    for (uint32_t y = 0; y < height; ++y) {
        if (!cellAttributes || y % 8 == 0) {
            if (options.showAttributes) hexLine(attributeLine, count, wide, attributes);
            else std::memset(attributes, settings.bwattr, count);
            attributeLine += lineLength + lineEndAt(attributeLine + lineLength, end);
            for (uint32_t x = 0; x < width; x += 256) {
                RowColours& part = inks.part[x / 256];
                if (!ownPalette) {
                    kernels.expandAttributes(attributes + x / 8, options, 0, part);
                    continue;
                }
                for (uint32_t c = x / 8; c < count && c < x / 8 + 32; ++c) {
                    std::memset(part.ink + 8 * c % 256, inkOf[attributes[c]], 8);
                    std::memset(part.paper + 8 * c % 256, paperOf[attributes[c]], 8);
                }
            }
        }
        uint8_t* out = indexPixels + size_t(y) * width;
        if (wide) drawRowAvx2(row, width, inks, out);
        else drawRowSse2(row, width, inks, out);
        row += width + lineEndAt(row + width, end);
    }
}
