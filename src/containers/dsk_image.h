#pragma once
#include <cstdint>

// A CPC DSK or extended DSK disk image ("MV - CPC" or "EXTENDED"): a disk
// information block, then one block per track (side after side of each
// cylinder), each with its sector list. Sectors are found by their id.
constexpr uint32_t DskMaxTracks = 204;

struct DskImage {
    const uint8_t* data;
    uint32_t size;
    uint32_t cylinders, sides;
    // Where each track's block starts, 0 for a track the image does not
    // hold (unformatted, or past the file's end).
    uint32_t trackAt[DskMaxTracks];
    uint32_t trackBytes[DskMaxTracks];
    bool extended;
};

// False when the bytes are no DSK image.
bool openDskImage(const uint8_t* data, uint32_t size, DskImage& image);

// The bytes of sector `id` on a cylinder and side, at least `length` of
// them, or null when the image holds no such sector whole. A sector stored
// several times (a weak sector) is read from its first copy.
const uint8_t* dskSector(const DskImage& image, uint32_t cylinder, uint32_t side, uint8_t id, uint32_t length);

// The id of the first sector listed on a track, or -1 when it has none.
int32_t dskFirstSectorId(const DskImage& image, uint32_t cylinder, uint32_t side);
