/*
 * Indexes the track blocks of a disk image held in memory and finds sectors in them by id.
 * openDskImage walks the blocks once and fills trackAt and trackBytes; the lookups then reach a
 * block through that table and scan its sector list. Nothing is copied, so the caller's bytes must
 * outlive the image and the sector pointers.
 */
#include "containers/dsk_image.h"

#include <cstring>

namespace {

constexpr uint32_t InfoBytes = 256;
constexpr uint32_t TrackHeaderBytes = 256;
constexpr uint32_t SectorInfoAt = 24, SectorInfoBytes = 8;
// Size codes above this give sectors larger than any track.
constexpr uint8_t LargestSizeCode = 6;

uint32_t word(const uint8_t* bytes) { return bytes[0] | uint32_t(bytes[1]) << 8; }

// The track block for a cylinder and side, or null.
const uint8_t* trackBlock(const DskImage& image, uint32_t cylinder, uint32_t side) {
    if (cylinder >= image.cylinders || side >= image.sides) return nullptr;
    const uint32_t at = image.trackAt[cylinder * image.sides + side];
    // Offset 0 can mean absent because the information block lies there.
    return at ? image.data + at : nullptr;
}

// A track's sectors listed in its header: at most what the header holds.
uint32_t sectorCount(const uint8_t* block) {
    const uint32_t listed = block[21];
    // (256 - 24) / 8 = 29 entries.
    const uint32_t room = (TrackHeaderBytes - SectorInfoAt) / SectorInfoBytes;
    return listed < room ? listed : room;
}

}  // namespace

bool openDskImage(const uint8_t* data, uint32_t size, DskImage& image) {
    if (size < InfoBytes) return false;
    const bool extended = std::memcmp(data, "EXTENDED", 8) == 0;
    if (!extended && std::memcmp(data, "MV - CPC", 8) != 0) return false;
    // Zeroes trackAt, so tracks the walk skips or never reaches stay absent.
    image = DskImage{};
    image.data = data;
    image.size = size;
    image.extended = extended;
    image.cylinders = data[48];
    image.sides = data[49] & 0x7F;  // bit 7 is an old flag, no side
    // The track limit also keeps the size table inside the information block: 52 + 203 = 255.
    if (image.cylinders == 0 || image.sides == 0 || image.sides > 2 || image.cylinders * image.sides > DskMaxTracks)
        return false;
    uint32_t at = InfoBytes;
    for (uint32_t track = 0; track < image.cylinders * image.sides; ++track) {
        // Extended images give each track its own size in units of 256 bytes, so 19 means 4864;
        // plain ones share one size.
        const uint32_t bytes = extended ? data[52 + track] * 256u : word(data + 50);
        if (bytes == 0) continue;  // unformatted: no block in the file
        // Images may hold fewer tracks than they say: the rest are absent.
        if (bytes < TrackHeaderBytes || at > size || size - at < TrackHeaderBytes) break;
        // A block without the signature stays absent, but its bytes are still stepped over.
        if (std::memcmp(data + at, "Track-Info", 10) == 0) {
            image.trackAt[track] = at;
            image.trackBytes[track] = size - at < bytes ? size - at : bytes;
        }
        at += bytes;
    }
    return true;
}

const uint8_t* dskSector(const DskImage& image, uint32_t cylinder, uint32_t side, uint8_t id, uint32_t length) {
    const uint8_t* block = trackBlock(image, cylinder, side);
    if (!block) return nullptr;
    const uint32_t blockBytes = image.trackBytes[cylinder * image.sides + side];
    const uint8_t trackSizeCode = block[20];
    uint32_t offset = TrackHeaderBytes;
    for (uint32_t i = 0; i < sectorCount(block); ++i) {
        const uint8_t* info = block + SectorInfoAt + i * SectorInfoBytes;
        uint32_t stored;
        if (image.extended) {
            stored = word(info + 6);
        } else {
            if (trackSizeCode > LargestSizeCode) return nullptr;
            // Code 2 gives 512 bytes, so the third listed sector starts at 256 + 2 * 512 = 1280.
            stored = 128u << trackSizeCode;
        }
        // The offset is compared first, as the unsigned subtraction would otherwise wrap.
        if (info[2] == id) return stored >= length && offset <= blockBytes && blockBytes - offset >= length ? block + offset : nullptr;
        offset += stored;
    }
    return nullptr;
}

int32_t dskFirstSectorId(const DskImage& image, uint32_t cylinder, uint32_t side) {
    const uint8_t* block = trackBlock(image, cylinder, side);
    return block && sectorCount(block) ? block[SectorInfoAt + 2] : -1;
}
