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
        const uint32_t part = SectorBytes - in < count ? SectorBytes - in : count;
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

// The file's data behind a +3DOS CODE header, into `out`; its length, or 0
// when it has none, is damaged, or is larger than a screen's room.
uint32_t readPicture(const DskImage& image, const Plus3Geometry& g, const Directory& directory, const uint8_t* first,
                     uint8_t* out) {
    uint32_t blocks[MaxFileBlocks], blockCount, records;
    if (!fileBlocks(directory, g, first, blocks, blockCount, records) || blockCount == 0) return 0;
    uint8_t header[Plus3DosHeaderBytes];
    uint32_t length;
    if (!readBlock(image, g, blocks[0], 0, header, sizeof header) || !plus3DosCodeLength(header, sizeof header, length))
        return 0;
    const uint32_t total = Plus3DosHeaderBytes + length;
    if (length == 0 || length > ContainerScreenBytes || total > records * RecordBytes ||
        total > blockCount * g.blockBytes)
        return 0;
    uint32_t from = Plus3DosHeaderBytes, written = 0;
    for (uint32_t b = 0; written < length; ++b) {
        const uint32_t part = g.blockBytes - from < length - written ? g.blockBytes - from : length - written;
        if (!readBlock(image, g, blocks[b], from, out + written, part)) return 0;
        written += part;
        from = 0;
    }
    return length;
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
    // The screen's bytes serve as room to gather each file in; the wanted
    // one is gathered again at the end.
    uint32_t found = 0;
    const uint8_t* wanted = nullptr;
    for (uint32_t i = 0; i < directory.count; ++i) {
        const uint8_t* entry = directory.entries + i * EntryBytes;
        // Users 0-15 own files; higher values are free entries, labels and date stamps.
        if (entry[0] >= 16 || extentOf(entry) / (g.extentMask + 1) != 0) continue;
        const uint32_t length = readPicture(image, g, directory, entry, screen.bytes);
        char extension[4];
        extensionOf(entry, extension);
        if (length == 0 || !test.accepts(test.context, screen.bytes, length, extension)) continue;
        if (found++ == index) wanted = entry;
    }
    if (wanted) {
        screen.size = readPicture(image, g, directory, wanted, screen.bytes);
        screen.layout = ContainerLayout::sized;
        screen.stored = nullptr;
        extensionOf(wanted, screen.extension);
    }
    return found;
}
