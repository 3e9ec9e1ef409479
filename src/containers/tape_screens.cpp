#include "containers/tape_screens.h"

#include <cstring>

namespace {

// A header block: flag 0x00, the file's type, its name (ten characters,
// padded with spaces), its length, its start (a CODE file's load address),
// a second word and the checksum. Protected tapes may break their checksums
// on purpose: they are not read.
constexpr uint32_t HeaderLength = 19;
constexpr uint32_t TypeAt = 1, NameAt = 2, NameBytes = 10, LengthAt = 12, StartAt = 14;
constexpr uint8_t HeaderFlag = 0x00, DataFlag = 0xFF, ProgramType = 0, CodeType = 3;
// TZX blocks that may lie between a Timex screen's halves: a pause, a text.
constexpr uint8_t TzxPauseId = 0x20, TzxTextId = 0x30;

constexpr uint32_t ScreenStart = 0x4000;
constexpr uint32_t SecondDisplayStart = 0x6000;  // a Timex screen's second half

uint32_t word(const uint8_t* at) { return at[0] | (at[1] << 8); }

// Which half of a Timex screen a CODE file is by its name's ending, and of
// which kind the ending is: a saver names both halves alike.
struct NamedHalf {
    int half;  // 0 the bitmap, 1 the second half, -1 neither
    int kind;
    uint32_t stemLength;  // the name before its last dot
};

NamedHalf namedHalf(const uint8_t* name) {
    static const char* const endings[] = {"bmp", "atr", "0", "1"};  // halves 0, 1 of each kind
    uint32_t length = NameBytes;
    while (length > 0 && name[length - 1] == ' ') --length;
    uint32_t dot = length;
    while (dot > 0 && name[dot - 1] != '.') --dot;
    if (dot == 0) return {-1, -1, 0};
    for (int e = 0; e < 4; ++e) {
        const uint32_t endingLength = static_cast<uint32_t>(std::strlen(endings[e]));
        bool same = length - dot == endingLength;
        for (uint32_t i = 0; same && i < endingLength; ++i) same = (name[dot + i] | 0x20) == endings[e][i];
        if (same) return {e % 2, e / 2, dot - 1};
    }
    return {-1, -1, 0};
}

int halfAt(uint32_t start) { return start == ScreenStart ? 0 : start == SecondDisplayStart ? 1 : -1; }

// Whether two adjacent 6144-byte CODE files are a Timex screen's halves,
// told by their headers alone, and if so whether the first is the bitmap.
// The data never tells: four planes of a Prism screen pair up as well.
bool timexHalves(const uint8_t* first, const uint8_t* second, bool& firstIsBitmap) {
    const int firstAt = halfAt(word(first + StartAt)), secondAt = halfAt(word(second + StartAt));
    if (firstAt >= 0 && secondAt >= 0 && firstAt != secondAt) {
        firstIsBitmap = firstAt == 0;
        return true;
    }
    // Save addresses need not be the display's: a loader may load each half
    // where it belongs with an address of its own.
    const NamedHalf a = namedHalf(first + NameAt), b = namedHalf(second + NameAt);
    if (a.half < 0 || b.half < 0 || a.half == b.half || a.kind != b.kind || a.stemLength != b.stemLength ||
        std::memcmp(first + NameAt, second + NameAt, a.stemLength) != 0)
        return false;
    firstIsBitmap = a.half == 0;
    return true;
}

}  // namespace

uint8_t* TapeScreens::next(uint32_t size, const char* extension) {
    if (found++ != index) return nullptr;
    screen.size = size;
    screen.layout = ContainerLayout::sized;
    std::memcpy(screen.extension, extension, std::strlen(extension) + 1);
    return screen.bytes;
}

void TapeScreens::take(const uint8_t* bytes, uint32_t size) {
    if (uint8_t* to = next(size, "")) std::memcpy(to, bytes, size);
}

void TapeScreens::data(const uint8_t* bytes, uint32_t length, Framing framing) {
    const bool flagged = length == ScreenBytes + 2 || length == UlaPlusScreenBytes + 2;
    const bool bare = framing == Framing::flaggedOrBare && (length == ScreenBytes || length == UlaPlusScreenBytes);
    if (flagged || bare) take(bytes + (flagged ? 1 : 0), flagged ? length - 2 : length);
    // Headers travel in standard blocks only.
    const uint8_t* fileHeader = header;
    header = nullptr;
    if (framing != Framing::flagged) {
        halfHeader = nullptr;
        return;
    }
    if (length == HeaderLength && bytes[0] == HeaderFlag) {
        if (fileHeader) halfHeader = nullptr;  // a file without its data parts the files around it
        header = bytes;
        return;
    }
    if (fileHeader && length == word(fileHeader + LengthAt) + 2 && bytes[0] == DataFlag)
        file(fileHeader, bytes + 1, length - 2);
    else
        halfHeader = nullptr;
}

void TapeScreens::other(uint8_t id) {
    if (id != TzxPauseId && id != TzxTextId) halfHeader = nullptr;
}

void TapeScreens::file(const uint8_t* fileHeader, const uint8_t* bytes, uint32_t length) {
    const uint8_t* previousHalf = halfHeader;
    halfHeader = nullptr;
    if (fileHeader[TypeAt] == ProgramType) modes = loaderTimexModes(bytes, length);
    if (fileHeader[TypeAt] != CodeType) return;
    // Two screens one after the other, which the program shows in turn: on
    // tape this size is no Gigascreen picture.
    if (length == 2 * ScreenBytes) {
        take(bytes, ScreenBytes);
        take(bytes + ScreenBytes, ScreenBytes);
    }
    // A Timex screen saved whole where it shows (SAVE "x" CODE 16384,12288):
    // in the loader's mode; with one byte more, a hi-res screen and its port byte.
    const uint32_t start = word(fileHeader + StartAt);
    if (start == ScreenStart && length == HiColourScreenBytes) takeTimex(bytes, bytes + BitmapPartBytes);
    if (start == ScreenStart && length == HiColourScreenBytes + 1) take(bytes, length);
    // A file that holds the screen alone is a screen by its length; a part
    // lies within the screen by its own length, as a slice of a larger
    // block (a program loaded over the display) is no picture.
    if (start >= ScreenStart && length < ScreenBytes && start + length <= ScreenStart + ScreenBytes)
        join(start, bytes, length);
    if (length != BitmapPartBytes) return;
    bool firstIsBitmap = false;
    if (previousHalf && timexHalves(previousHalf, fileHeader, firstIsBitmap)) {
        takeTimex(firstIsBitmap ? halfData : bytes, firstIsBitmap ? bytes : halfData);
        return;
    }
    halfHeader = fileHeader;
    halfData = bytes;
}

// Each byte is marked once, so the parts cost their length; a whole screen
// starts the next one afresh, as a slideshow loads picture after picture.
void TapeScreens::join(uint32_t start, const uint8_t* bytes, uint32_t length) {
    for (uint32_t i = 0, at = start - ScreenStart; i < length; ++i, ++at) {
        joined.bytes[at] = bytes[i];
        const uint64_t bit = uint64_t(1) << (at % 64);
        if (joined.present[at / 64] & bit) continue;
        joined.present[at / 64] |= bit;
        ++joined.presentCount;
    }
    if (joined.presentCount < ScreenBytes) return;
    take(joined.bytes, ScreenBytes);
    std::memset(joined.present, 0, sizeof joined.present);
    joined.presentCount = 0;
}

// The mode is the loader's: hi-colour, hi-res in the ink its port byte
// gives, or, when the last program chose neither, both.
void TapeScreens::takeTimex(const uint8_t* bitmap, const uint8_t* second) {
    const bool chosen = modes.hiColour || modes.hiResPort != 0;
    auto put = [&](uint32_t size, const char* extension) {
        uint8_t* to = next(size, extension);
        if (!to) return;
        std::memcpy(to, bitmap, BitmapPartBytes);
        std::memcpy(to + BitmapPartBytes, second, BitmapPartBytes);
        if (size > HiColourScreenBytes) to[HiColourScreenBytes] = modes.hiResPort;
    };
    if (modes.hiColour || !chosen) put(HiColourScreenBytes, "shc");
    if (modes.hiResPort != 0) put(HiColourScreenBytes + 1, "");
    if (!chosen) put(HiColourScreenBytes, "shr");
}
