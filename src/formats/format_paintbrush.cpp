#include "formats/format_paintbrush.h"

#include <cstring>

#include "formats/attribute_decoding.h"
#include "formats/cell_colours.h"
#include "formats/g3r3b2_colour.h"
#include "formats/paintbrush_text.h"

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

// The length of the line end at `at` (LF or CR LF), or 0 when none starts there.
size_t lineEndAt(const uint8_t* at, const uint8_t* end) {
    if (at < end && *at == '\n') return 1;
    return end - at >= 2 && at[0] == '\r' && at[1] == '\n' ? 2 : 0;
}

// `at` moved past the line end there, if any. The move is branched to, not
// computed from the byte just read, so that walking from line to line does
// not wait for each load: the branches are predicted.
const uint8_t* pastLineEnd(const uint8_t* at, const uint8_t* end) {
    if (at < end && *at == '\n') return at + 1;
    if (end - at >= 2 && at[0] == '\r' && at[1] == '\n') return at + 2;
    return at;
}

// Whether the `lines` attribute lines from `at` to `linesEnd` hold only hex
// bytes and their spaces: lines ended by LF alone follow one another in
// threes of characters, so that they are checked all at once, each line
// end a misfit where a space would be.
bool attributeCharactersFit(const PaintbrushKernels& kernels, const uint8_t* at, const uint8_t* linesEnd, uint32_t lines,
                            uint32_t crLfLines, uint32_t count) {
    if (lines == 0) return true;
    if (kernels.hexMisfits && crLfLines == 0) {
        const bool lastEnded = linesEnd[-1] == '\n';
        return kernels.hexMisfits(at, size_t(linesEnd - at)) == lines - (lastEnded ? 0 : 1);
    }
    for (uint32_t line = 0; line < lines; ++line) {
        if (!kernels.hexLine(at, count)) return false;
        at = pastLineEnd(at + 3 * size_t(count) - 1, linesEnd);
    }
    return true;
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
    const PaintbrushKernels& kernels = bestPaintbrushKernels();
    bitmapAt = uint32_t(at - data);
    const Line first = nextLine(at, end);
    if (!first.ended || first.length == 0 || first.length > PaintbrushMaxSide) return statusOk;
    width = uint32_t(first.length);
    at = first.text;
    // Every row is as wide as the first: its characters, then a line end.
    // The rows' characters are checked all at once after: their line ends
    // are the only strays they may hold.
    size_t lineEnds = 0;
    for (height = 0; !lineEndAt(at, end); ++height) {
        if (height == PaintbrushMaxSide || size_t(end - at) <= width) return statusOk;
        const uint8_t* next = pastLineEnd(at + width, end);
        if (next == at + width) return statusOk;
        lineEnds += size_t(next - (at + width));
        at = next;
    }
    if (kernels.strayPixelCharacters(first.text, size_t(at - first.text)) != lineEnds) return statusOk;
    at += lineEndAt(at, end);
    attributesAt = uint32_t(at - data);
    paletteAt = 0;
    const size_t lineLength = 3 * size_t((width + 7) / 8) - 1;
    // The lines are found first and their characters checked after.
    const uint8_t* const linesAt = at;
    const uint8_t* linesEnd = at;
    uint32_t lines = 0, crLfLines = 0;
    while (at < end) {
        if (const size_t gap = lineEndAt(at, end)) {
            at += gap;
            // An empty line last of all ends the file as well as none would.
            if (at == end) break;
            paletteAt = uint32_t(at - data);
            const Line palette = nextLine(at, end);
            if (palette.length != 3 * PaletteBytes - 1 || !kernels.hexLine(palette.text, PaletteBytes) || !palette.ended ||
                at != end)
                return statusOk;
            break;
        }
        // The last line may end the file without a line end.
        if (size_t(end - at) < lineLength) return statusOk;
        at += lineLength;
        const uint8_t* next = pastLineEnd(at, end);
        if (next == at && at != end) return statusOk;
        crLfLines += next - at == 2;
        at = linesEnd = next;
        ++lines;
    }
    if (!attributeCharactersFit(kernels, linesAt, linesEnd, lines, crLfLines, (width + 7) / 8)) return statusOk;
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
    const PaintbrushKernels& kernels = bestPaintbrushKernels();
    const uint32_t count = (width + 7) / 8;
    const size_t lineLength = 3 * size_t(count) - 1;
    const uint8_t *at = data + attributesAt, *const end = data + size;
    uint8_t attributes[PaintbrushMaxSide / 8];
    // The lines end where an empty line or the file does.
    while (size_t(end - at) >= lineLength && !lineEndAt(at, end)) {
        kernels.readHexLine(at, count, attributes);
        if (anyFlashBit(attributes, int(count))) return true;
        at = pastLineEnd(at + lineLength, end);
    }
    return false;
}

void Format_Paintbrush::render(uint8_t* indexPixels, uint32_t* colours, int32_t& colourCount, uint32_t* borderColours,
                               RenderOptions options, const Settings& settings) const {
    const bool ownPalette = paletteAt != 0 && options.showAttributes;
    if (ownPalette) {
        uint8_t palette[PaletteBytes];
        sse2PaintbrushKernels.readHexLine(data + paletteAt, PaletteBytes, palette);
        colourCount = PaletteBytes;
        for (size_t i = 0; i < PaletteBytes; ++i) colours[i] = g3r3b2Colour(palette[i]);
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
    const PaintbrushKernels& kernels = bestPaintbrushKernels();
    const AttributeKernels& attributeKernels = bestAttributeKernels();
    const uint32_t count = (width + 7) / 8;
    const size_t lineLength = 3 * size_t(count) - 1;
    const uint8_t *row = data + bitmapAt, *attributeLine = data + attributesAt, *const end = data + size;
    // A row as a screen's: its bitmap bytes and attributes, 256 pixels a
    // kernel call. Past the row the kernels read zeros, into pixels no row keeps.
    alignas(64) uint8_t bits[PaintbrushMaxSide / 8] = {}, attributes[PaintbrushMaxSide / 8] = {};
    RowColours parts[PaintbrushMaxSide / 256];
    // Only a row of the file's attributes without the palette has colours of its own.
    const bool ownRowColours = !cellAttributes && !ownPalette;
    const bool drawnFromText = ownRowColours && options.showAttributes && kernels.drawRowOwnAttributes;
    for (uint32_t y = 0; y < height; ++y) {
        if (drawnFromText) {
            kernels.drawRowOwnAttributes(row, width, attributeLine, options, indexPixels + size_t(y) * width);
            row = pastLineEnd(row + width, end);
            attributeLine = pastLineEnd(attributeLine + lineLength, end);
            continue;
        }
        if (!cellAttributes || y % 8 == 0) {
            if (options.showAttributes) kernels.readHexLine(attributeLine, count, attributes);
            else std::memset(attributes, settings.bwattr, count);
            attributeLine = pastLineEnd(attributeLine + lineLength, end);
            for (uint32_t c = 0; !ownRowColours && c < count; c += 32) {
                RowColours& part = parts[c / 32];
                if (!ownPalette) {
                    attributeKernels.expandAttributes(attributes + c, options, 0, part);
                    continue;
                }
                for (uint32_t i = c; i < count && i < c + 32; ++i) {
                    std::memset(part.ink + 8 * (i - c), inkOf[attributes[i]], 8);
                    std::memset(part.paper + 8 * (i - c), paperOf[attributes[i]], 8);
                }
            }
        }
        kernels.pixelBytes(row, width, bits);
        row = pastLineEnd(row + width, end);
        uint8_t* out = indexPixels + size_t(y) * width;
        for (uint32_t x = 0; x < width; x += 256) {
            uint8_t whole[256];
            uint8_t* to = x + 256 <= width ? out + x : whole;
            if (ownRowColours) attributeKernels.decodeRowOwnAttributes(bits + x / 8, attributes + x / 8, options, 0, to);
            else attributeKernels.decodeRow(bits + x / 8, parts[x / 256], false, to);
            if (to == whole) std::memcpy(out + x, whole, width - x);
        }
    }
}
