#include "formats/format_paintbrush.h"

#include <cstring>

#include "formats/attribute_decoding.h"
#include "formats/bit_expansion.h"
#include "formats/cell_colours.h"
#include "formats/g3r3b2_colour.h"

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

// Whether every character of a bitmap row is 0, 1 or *, 16 at a time.
bool pixelCharacters(const Line& row) {
    const __m128i zero = _mm_set1_epi8('0'), one = _mm_set1_epi8('1'), star = _mm_set1_epi8('*');
    size_t i = 0;
    for (; i + 16 <= row.length; i += 16) {
        const __m128i c = loadBytes(row.text + i);
        const __m128i fits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(c, zero), _mm_cmpeq_epi8(c, one)),
                                          _mm_cmpeq_epi8(c, star));
        if (_mm_movemask_epi8(fits) != 0xFFFF) return false;
    }
    for (; i < row.length; ++i)
        if (row.text[i] != '0' && row.text[i] != '1' && row.text[i] != '*') return false;
    return true;
}

// One row's pixels: ink where the character is 1, paper elsewhere.
void drawRow(const uint8_t* text, uint32_t width, const uint8_t* inks, const uint8_t* papers, uint8_t* out) {
    const __m128i one = _mm_set1_epi8('1');
    uint32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i ink = _mm_cmpeq_epi8(loadBytes(text + x), one);
        const __m128i paper = loadBytes(papers + x);
        storeBytes(out + x, _mm_xor_si128(paper, _mm_and_si128(ink, _mm_xor_si128(loadBytes(inks + x), paper))));
    }
    for (; x < width; ++x) out[x] = text[x] == '1' ? inks[x] : papers[x];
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
    width = height = 0;
    for (;;) {
        const Line row = nextLine(at, end);
        if (!row.ended) return statusOk;
        if (row.length == 0) break;
        if ((height != 0 && row.length != width) || row.length > PaintbrushMaxSide || ++height > PaintbrushMaxSide)
            return statusOk;
        width = uint32_t(row.length);
        if (!pixelCharacters(row)) return statusOk;
    }
    if (height == 0) return statusOk;
    attributesAt = uint32_t(at - data);
    paletteAt = 0;
    uint32_t lines = 0;
    while (at < end) {
        const Line attributes = nextLine(at, end);
        if (attributes.length == 0) {
            // An empty line last of all ends the file as well as none would.
            if (at == end) break;
            paletteAt = uint32_t(at - data);
            const Line palette = nextLine(at, end);
            if (!hexBytes(palette, PaletteBytes) || !palette.ended || at != end) return statusOk;
            break;
        }
        if (!hexBytes(attributes, (width + 7) / 8)) return statusOk;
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
    // Each attribute's ink and paper after the view switches, looked up below.
    uint8_t inkOf[256], paperOf[256];
    for (unsigned attribute = 0; attribute < 256; ++attribute) {
        CellColours cell = cellColours(uint8_t(attribute), options, settings.bwattr);
        if (ownPalette) {
            // Each group's inks are entries 0-7, its papers 8-15; neither blinks.
            const uint8_t group = uint8_t((attribute >> 6) * 16);
            cell = {uint8_t(group + (attribute & 7)), uint8_t(group + 8 + ((attribute >> 3) & 7))};
            if (options.invert) cell = {cell.paper, cell.ink};
        }
        inkOf[attribute] = cell.ink;
        paperOf[attribute] = cell.paper;
    }
    const uint8_t *rows = data + bitmapAt, *attributeLines = data + attributesAt, *const end = data + size;
    // Each pixel's ink and paper, eight alike for each attribute, rounded up to whole attributes.
    uint8_t inks[PaintbrushMaxSide + 8], papers[PaintbrushMaxSide + 8];
    for (uint32_t y = 0; y < height; ++y) {
        const Line row = nextLine(rows, end);
        if (!cellAttributes || y % 8 == 0) {
            const Line attributes = nextLine(attributeLines, end);
            for (uint32_t x = 0; x < width; x += 8) {
                const uint8_t attribute = hexByte(attributes, x / 8);
                const uint64_t ink = eightOf(inkOf[attribute]), paper = eightOf(paperOf[attribute]);
                std::memcpy(inks + x, &ink, 8);
                std::memcpy(papers + x, &paper, 8);
            }
        }
        drawRow(row.text, width, inks, papers, indexPixels + size_t(y) * width);
    }
}
