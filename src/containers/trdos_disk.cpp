#include "containers/trdos_disk.h"

#include <cstring>

namespace {

constexpr uint32_t SectorBytes = 256;
constexpr uint32_t CatalogueEntries = 128;
constexpr uint32_t TrdEntryBytes = 16, SclEntryBytes = 14;
constexpr uint32_t InfoSectorAt = 8 * SectorBytes;
constexpr uint8_t TrdosId = 0x10;
constexpr uint8_t FirstDiskType = 0x16, LastDiskType = 0x19;  // 80 or 40 tracks, two sides or one
// Longer files are kept as an entry of the most sectors one can count,
// followed by entries of this type holding the rest.
constexpr uint32_t MostSectors = 255;
constexpr uint8_t ContinuationType = '0';
constexpr uint32_t DisplayStart = 16384;

uint32_t word(const uint8_t* bytes) { return bytes[0] | uint32_t(bytes[1]) << 8; }

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool isUpperCase(uint8_t c) { return c >= 'A' && c <= 'Z'; }
bool isLowerCase(uint8_t c) { return c >= 'a' && c <= 'z'; }

char lowerCase(uint8_t c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); }

// Newer tools keep a three-letter extension in the type and the start
// word's two bytes; otherwise the type letter alone is the file's kind. An
// extension is typed in one case: a CODE file's start of 30000 reads "0u",
// and such a start is an address.
bool hasThreeLetterExtension(const uint8_t* entry) {
    bool upper = false, lower = false;
    for (int i = 8; i < 11; ++i) {
        upper = upper || isUpperCase(entry[i]);
        lower = lower || isLowerCase(entry[i]);
        if (!isDigit(entry[i]) && !isUpperCase(entry[i]) && !isLowerCase(entry[i])) return false;
    }
    return !(upper && lower);
}

void extensionOf(const uint8_t* entry, char* extension) {
    int length = 0;
    extension[length++] = lowerCase(entry[8]);
    if (hasThreeLetterExtension(entry)) {
        extension[length++] = lowerCase(entry[9]);
        extension[length++] = lowerCase(entry[10]);
    }
    extension[length] = 0;
}

// The byte count of a file whose catalogue entries (the first, and the
// continuations after it) hold `sectors` in all: the whole sectors before
// the last entry, and the last's length word; 0 when that word does not
// need just the last entry's sectors. TR-DOS gives a file no more sectors
// than its length needs, so a file with more holds something else than
// its length word says (General Sound data under a screen's entry).
uint32_t fileLength(const uint8_t* lastEntry, uint32_t sectors) {
    const uint32_t lastSectors = lastEntry[13], lastLength = word(lastEntry + 11);
    if ((lastLength + SectorBytes - 1) / SectorBytes != lastSectors) return 0;
    return (sectors - lastSectors) * SectorBytes + lastLength;
}

bool mayBePicture(const uint8_t* entry) {
    const uint8_t type = entry[8];
    return entry[0] != 0x01 && type != 'B' && type != 'D' && type != '#' && type != ContinuationType;
}

// Code and packed data begin so; a screen seldom does: a packer's
// signature, or JP, CALL, DI, LD SP,nn or LD (nn),SP.
bool beginsLikeCode(const uint8_t* bytes, uint32_t length) {
    static const char PackerSignature[5] = {'L', 'C', 'M', 'P', '5'};
    if (length < sizeof PackerSignature) return false;
    if (std::memcmp(bytes, PackerSignature, sizeof PackerSignature) == 0) return true;
    const uint8_t first = bytes[0];
    return first == 0xC3 || first == 0xCD || first == 0xF3 || first == 0x31 || (first == 0xED && bytes[1] == 0x73);
}

// Whether a CODE file may be a picture where it loads. Nothing loads into
// ROM; any layout loads into the display; a program that loads a file
// elsewhere and copies it to the display does so with a whole screen, and
// the programs and packed data of a screen's length there begin like code.
bool loadsAsPicture(uint32_t start, const uint8_t* bytes, uint32_t length) {
    if (start == DisplayStart) return true;
    if (start < DisplayStart || (length != ScreenBytes && length != UlaPlusScreenBytes)) return false;
    return !beginsLikeCode(bytes, length);
}

// Counts the pictures as the walk meets them, and points the screen at the wanted one.
struct PictureCount {
    const PictureTest& test;
    uint32_t index;
    ContainerScreen& screen;
    uint32_t found;

    void offer(const uint8_t* entry, const uint8_t* bytes, uint32_t length) {
        char extension[4];
        extensionOf(entry, extension);
        const bool codeFile = entry[8] == 'C' && extension[1] == 0;
        if (length == 0 || (codeFile && !loadsAsPicture(word(entry + 9), bytes, length)) ||
            !test.accepts(test.context, bytes, length, extension))
            return;
        if (found++ != index) return;
        screen.stored = bytes;
        screen.size = length;
        screen.layout = ContainerLayout::sized;
        std::memcpy(screen.extension, extension, sizeof extension);
    }
};

// A file's place on a TR-DOS disk, in sectors from the start; none for
// the system track or a sector number no track has.
bool placeOf(const uint8_t* entry, uint32_t& sector) {
    if (entry[14] >= 16 || entry[15] == 0) return false;
    sector = entry[15] * 16u + entry[14];
    return true;
}

}  // namespace

uint32_t findTrdPictures(const uint8_t* data, uint32_t size, uint32_t index, ContainerScreen& screen,
                         const PictureTest& test) {
    // No signature: the disk information sector must be there and say
    // TR-DOS, with a disk type TR-DOS formats, or none, as some real disks have.
    if (size < InfoSectorAt + SectorBytes || data[InfoSectorAt + 231] != TrdosId) return 0;
    const uint8_t type = data[InfoSectorAt + 227];
    if (type != 0 && (type < FirstDiskType || type > LastDiskType)) return 0;
    PictureCount count{test, index, screen, 0};
    for (uint32_t i = 0; i < CatalogueEntries && data[i * TrdEntryBytes] != 0; ++i) {
        const uint8_t* entry = data + i * TrdEntryBytes;
        uint32_t first;
        if (!mayBePicture(entry) || !placeOf(entry, first)) continue;
        // Continuations must follow on the disk, or the file is not whole.
        uint32_t sectors = entry[13], next;
        const uint8_t* last = entry;
        while (last[13] == MostSectors && i + 1 < CatalogueEntries && last[TrdEntryBytes] != 0 &&
               last[TrdEntryBytes + 8] == ContinuationType &&
               placeOf(last + TrdEntryBytes, next) && next == first + sectors) {
            last += TrdEntryBytes;
            sectors += last[13];
            ++i;
        }
        const uint32_t length = fileLength(last, sectors);
        // An image may end after its last used sector: only what is there is read.
        if (uint64_t(first) * SectorBytes + length > size) continue;
        count.offer(entry, data + first * SectorBytes, length);
    }
    return count.found;
}

uint32_t findSclPictures(const uint8_t* data, uint32_t size, uint32_t index, ContainerScreen& screen,
                         const PictureTest& test) {
    static const char Signature[8] = {'S', 'I', 'N', 'C', 'L', 'A', 'I', 'R'};
    if (size < 9 || std::memcmp(data, Signature, 8) != 0) return 0;
    const uint32_t files = data[8];
    if (files > CatalogueEntries || 9 + files * SclEntryBytes > size) return 0;
    // The checksum at the end is not read: writers store it in either byte
    // order, and a wrong one loses no picture.
    PictureCount count{test, index, screen, 0};
    uint64_t at = 9 + files * SclEntryBytes;
    for (uint32_t i = 0; i < files; ++i) {
        const uint8_t* entry = data + 9 + i * SclEntryBytes;
        const uint64_t start = at;
        uint32_t sectors = entry[13];
        const uint8_t* last = entry;
        while (last[13] == MostSectors && i + 1 < files && last[SclEntryBytes + 8] == ContinuationType) {
            last += SclEntryBytes;
            sectors += last[13];
            ++i;
        }
        at += uint64_t(sectors) * SectorBytes;
        const uint32_t length = fileLength(last, sectors);
        if (!mayBePicture(entry) || start + length > size) continue;
        count.offer(entry, data + start, length);
    }
    return count.found;
}
