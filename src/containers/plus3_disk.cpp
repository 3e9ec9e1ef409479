#include "containers/plus3_disk.h"

#include <cstring>

#include "containers/dsk_image.h"
#include "foundation/file_data.h"

namespace {

constexpr uint32_t SectorBytes = 512;
constexpr uint32_t EntryBytes = 32;
constexpr uint32_t RecordBytes = 128;
constexpr uint32_t ExtentRecords = 128;  // a logical extent is 16 KB
// +3DOS keeps at most this many directory entries.
constexpr uint32_t MaxEntries = 256;
constexpr uint32_t MaxFileBlocks = (Plus3DosHeaderBytes + ContainerScreenBytes + 1023) / 1024;

enum class Sidedness { single, alternate, successive };

// The file system's shape, from the format record in the disk's first sector or from its format's.
struct Plus3Geometry {
    uint32_t tracks;  // per side
    Sidedness sidedness;
    uint32_t sectorsPerTrack;
    uint32_t reservedTracks;
    uint32_t blockBytes;
    uint32_t directoryBlocks;
    uint8_t firstId;
    uint32_t blocks;
    bool wideBlockNumbers;  // 16-bit block numbers on disks of more than 256 blocks
    uint32_t extentMask;    // logical extents one directory entry covers, less one
};

bool formatRecord(const uint8_t* bytes, Plus3Geometry& g) {
    if (bytes[0] > 3 || (bytes[1] & 3) == 3 || bytes[4] != 2) return false;  // 512-byte sectors only
    g.sidedness = static_cast<Sidedness>(bytes[1] & 3);
    g.tracks = bytes[2];
    g.sectorsPerTrack = bytes[3];
    g.reservedTracks = bytes[5];
    if (bytes[6] < 3 || bytes[6] > 7) return false;
    g.blockBytes = 128u << bytes[6];
    g.directoryBlocks = bytes[7];
    g.firstId = 1;
    return true;
}

// Which format the disk has: CPC formats are known by their sector ids, a
// +3 disk by the format record in its first sector, or by none at all.
bool geometryOf(const DskImage& image, Plus3Geometry& g) {
    const int32_t firstId = dskFirstSectorId(image, 0, 0);
    if (firstId < 0) return false;
    if ((firstId & 0xC0) == 0x40 || (firstId & 0xC0) == 0xC0) {
        const bool system = (firstId & 0xC0) == 0x40;
        g = Plus3Geometry{40, Sidedness::single, 9, system ? 2u : 0u, 1024, 2, uint8_t(system ? 0x41 : 0xC1)};
    } else {
        const uint8_t* first = dskSector(image, 0, 0, 1, SectorBytes);
        if (!first) return false;
        static const uint8_t Filler[10] = {0xE5, 0xE5, 0xE5, 0xE5, 0xE5, 0xE5, 0xE5, 0xE5, 0xE5, 0xE5};
        if (std::memcmp(first, Filler, sizeof Filler) == 0)
            g = Plus3Geometry{40, Sidedness::single, 9, 1, 1024, 2, 1};
        else if (!formatRecord(first, g))
            return false;
    }
    const uint32_t sides = g.sidedness == Sidedness::single ? 1 : 2;
    if (g.tracks == 0 || g.sectorsPerTrack == 0 || g.sectorsPerTrack > 36 || g.directoryBlocks == 0 ||
        g.reservedTracks >= g.tracks * sides)
        return false;
    g.blocks = (g.tracks * sides - g.reservedTracks) * g.sectorsPerTrack * SectorBytes / g.blockBytes;
    g.wideBlockNumbers = g.blocks > 256;
    // CP/M numbers more than 256 blocks only when they are 2K or larger.
    if (g.wideBlockNumbers && g.blockBytes < 2048) return false;
    g.extentMask = g.blockBytes / (g.wideBlockNumbers ? 2048 : 1024) - 1;
    return g.blocks > g.directoryBlocks && g.directoryBlocks * g.blockBytes / EntryBytes >= 1;
}

// Logical sector `sector` (from the first track) of the disk, 512 bytes, or null.
const uint8_t* logicalSector(const DskImage& image, const Plus3Geometry& g, uint32_t sector) {
    const uint32_t track = sector / g.sectorsPerTrack;
    const uint8_t id = static_cast<uint8_t>(g.firstId + sector % g.sectorsPerTrack);
    switch (g.sidedness) {
    case Sidedness::single: return dskSector(image, track, 0, id, SectorBytes);
    case Sidedness::alternate: return dskSector(image, track / 2, track % 2, id, SectorBytes);
    case Sidedness::successive:
        // Side 1 is numbered backwards, from the last cylinder.
        if (track < g.tracks) return dskSector(image, track, 0, id, SectorBytes);
        if (track >= 2 * g.tracks) return nullptr;
        return dskSector(image, 2 * g.tracks - 1 - track, 1, id, SectorBytes);
    }
    return nullptr;
}

// Copies `count` bytes of block `block`, from byte `from` of it, to `out`;
// false when a sector is missing.
bool readBlock(const DskImage& image, const Plus3Geometry& g, uint32_t block, uint32_t from, uint8_t* out,
               uint32_t count) {
    const uint32_t firstSector = g.reservedTracks * g.sectorsPerTrack + block * (g.blockBytes / SectorBytes);
    while (count > 0) {
        const uint8_t* sector = logicalSector(image, g, firstSector + from / SectorBytes);
        if (!sector) return false;
        const uint32_t in = from % SectorBytes;
        uint32_t part = SectorBytes - in < count ? SectorBytes - in : count;
        // Sectors that follow one another in the image are copied as one run.
        while (part < count && logicalSector(image, g, firstSector + (from + part) / SectorBytes) == sector + in + part)
            part += SectorBytes < count - part ? SectorBytes : count - part;
        std::memcpy(out, sector + in, part);
        out += part;
        from += part;
        count -= part;
    }
    return true;
}

struct Directory {
    uint8_t entries[MaxEntries * EntryBytes];
    uint32_t count;
};

bool readDirectory(const DskImage& image, const Plus3Geometry& g, Directory& directory) {
    const uint32_t entries = g.directoryBlocks * g.blockBytes / EntryBytes;
    directory.count = entries < MaxEntries ? entries : MaxEntries;
    const uint32_t bytes = directory.count * EntryBytes;
    for (uint32_t block = 0; block * g.blockBytes < bytes; ++block) {
        const uint32_t at = block * g.blockBytes;
        if (!readBlock(image, g, block, 0, directory.entries + at, bytes - at < g.blockBytes ? bytes - at : g.blockBytes))
            return false;
    }
    return true;
}

bool sameFile(const uint8_t* a, const uint8_t* b) {
    if (a[0] != b[0]) return false;
    for (int i = 1; i < 12; ++i)
        if ((a[i] & 0x7F) != (b[i] & 0x7F)) return false;
    return true;
}

uint32_t extentOf(const uint8_t* entry) { return (entry[14] & 0x3F) * 32u + (entry[12] & 0x1F); }

// The file's blocks in order, from its entries by extent number, and its
// length in records; false for a damaged file or one longer than a picture.
bool fileBlocks(const Directory& directory, const Plus3Geometry& g, const uint8_t* first, uint32_t* blocks,
                uint32_t& blockCount, uint32_t& records) {
    const uint32_t perEntry = g.extentMask + 1;
    const uint32_t slots = g.wideBlockNumbers ? 8 : 16;
    // Entries past these would hold more than any picture.
    const uint32_t parts = (Plus3DosHeaderBytes + ContainerScreenBytes) / (perEntry * ExtentRecords * RecordBytes) + 1;
    blockCount = records = 0;
    for (uint32_t part = 0; part < parts; ++part) {
        const uint8_t* entry = nullptr;
        for (uint32_t i = 0; i < directory.count && !entry; ++i) {
            const uint8_t* e = directory.entries + i * EntryBytes;
            if (sameFile(e, first) && extentOf(e) / perEntry == part) entry = e;
        }
        if (!entry) return part > 0;
        records = (extentOf(entry) & g.extentMask) * ExtentRecords + entry[15] + part * perEntry * ExtentRecords;
        for (uint32_t s = 0; s < slots; ++s) {
            const uint32_t block = g.wideBlockNumbers ? entry[16 + 2 * s] | uint32_t(entry[17 + 2 * s]) << 8 : entry[16 + s];
            if (block == 0) continue;
            if (block < g.directoryBlocks || block >= g.blocks || blockCount == MaxFileBlocks) return false;
            for (uint32_t b = 0; b < blockCount; ++b)
                if (blocks[b] == block) return false;
            blocks[blockCount++] = block;
        }
        // A file ends with its first entry that is not full.
        if (records < (part + 1) * perEntry * ExtentRecords) return true;
    }
    return false;
}

// A file with a +3DOS CODE header of no more than a screen's room: its
// blocks, the length of its data after the header, and the data's first bytes.
struct CodeFile {
    uint32_t blocks[MaxFileBlocks];
    uint32_t length;
    uint8_t head[PictureHeadBytes];
};

// False when the file has no such header, is damaged, or is too large.
bool codeFile(const DskImage& image, const Plus3Geometry& g, const Directory& directory, const uint8_t* first,
              CodeFile& file) {
    uint32_t blockCount, records;
    if (!fileBlocks(directory, g, first, file.blocks, blockCount, records) || blockCount == 0) return false;
    // A block holds more than the header and the head, whatever the file's length.
    uint8_t start[Plus3DosHeaderBytes + PictureHeadBytes];
    uint32_t& length = file.length;
    if (!readBlock(image, g, file.blocks[0], 0, start, sizeof start) ||
        !plus3DosCodeLength(start, Plus3DosHeaderBytes, length))
        return false;
    std::memcpy(file.head, start + Plus3DosHeaderBytes, PictureHeadBytes);
    const uint32_t total = Plus3DosHeaderBytes + length;
    return length != 0 && length <= ContainerScreenBytes && total <= records * RecordBytes &&
           total <= blockCount * g.blockBytes;
}

// The file's data, into `out`; false when a sector is missing.
bool readCode(const DskImage& image, const Plus3Geometry& g, const CodeFile& file, uint8_t* out) {
    const uint32_t count = file.length;
    uint32_t from = Plus3DosHeaderBytes, written = 0;
    for (uint32_t b = 0; written < count; ++b) {
        const uint32_t part = g.blockBytes - from < count - written ? g.blockBytes - from : count - written;
        if (!readBlock(image, g, file.blocks[b], from, out + written, part)) return false;
        written += part;
        from = 0;
    }
    return true;
}

// Whether the file is a picture the test accepts, gathered into `out`. Most
// files are no picture, and their first bytes tell so before they are gathered.
bool readPicture(const DskImage& image, const Plus3Geometry& g, const CodeFile& file, const char* extension,
                 const PictureTest& test, uint8_t* out) {
    return test.mayAccept(test.context, file.head, file.length) && readCode(image, g, file, out) &&
           test.accepts(test.context, out, file.length, extension);
}

void extensionOf(const uint8_t* entry, char* extension) {
    int length = 0;
    for (int i = 9; i < 12; ++i) {
        const uint8_t c = entry[i] & 0x7F;
        if (c == ' ') break;
        extension[length++] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    extension[length] = 0;
}

}  // namespace

uint32_t findPlus3Pictures(const uint8_t* data, uint32_t size, uint32_t index, ContainerScreen& screen,
                           const PictureTest& test) {
    DskImage image;
    Plus3Geometry g;
    if (!openDskImage(data, size, image) || !geometryOf(image, g)) return 0;
    Directory directory;
    if (!readDirectory(image, g, directory)) return 0;
    // A file that may be the wanted picture is gathered into the screen's
    // room; the others, only counted, into a room of their own.
    uint8_t counted[ContainerScreenBytes];
    uint32_t found = 0;
    for (uint32_t i = 0; i < directory.count; ++i) {
        const uint8_t* entry = directory.entries + i * EntryBytes;
        // Users 0-15 own files; higher values are free entries, labels and date stamps.
        if (entry[0] >= 16 || extentOf(entry) / (g.extentMask + 1) != 0) continue;
        CodeFile file;
        char extension[4];
        extensionOf(entry, extension);
        if (!codeFile(image, g, directory, entry, file) ||
            !readPicture(image, g, file, extension, test, found == index ? screen.bytes : counted))
            continue;
        if (found++ != index) continue;
        screen.size = file.length;
        screen.layout = ContainerLayout::sized;
        screen.stored = nullptr;
        std::memcpy(screen.extension, extension, sizeof extension);
    }
    return found;
}
