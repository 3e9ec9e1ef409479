#pragma once
// Disk images built from the published layouts: TR-DOS disks, SCL archives
// and +3 disks in a DSK image, with their files where the file systems put
// them, so that tests can name every byte they damage.
#include <cstdint>
#include <string>
#include <vector>

#include "container_files.h"

// A TR-DOS file: its catalogue entry's fields and its bytes. `sectors` 0:
// as many as the bytes fill.
struct TrdosFile {
    std::string name;
    uint8_t type;
    uint16_t start;
    uint16_t length;
    Bytes data;
    uint8_t sectors = 0;
    bool deleted = false;
};

inline uint8_t sectorsOf(const TrdosFile& file) {
    return file.sectors ? file.sectors : static_cast<uint8_t>((file.data.size() + 255) / 256);
}

// The entry's first 14 bytes: name, type, start, length, sectors.
inline Bytes trdosEntry(const TrdosFile& file) {
    Bytes entry(14, ' ');
    for (size_t i = 0; i < file.name.size() && i < 8; ++i) entry[i] = static_cast<uint8_t>(file.name[i]);
    if (file.deleted) entry[0] = 0x01;
    entry[8] = file.type;
    entry[9] = file.start & 0xFF;
    entry[10] = file.start >> 8;
    entry[11] = file.length & 0xFF;
    entry[12] = file.length >> 8;
    entry[13] = sectorsOf(file);
    return entry;
}

constexpr uint32_t TrdSectorBytes = 256;
constexpr uint32_t TrdInfoAt = 2048;

// A double-sided 80-track TR-DOS disk (655360 bytes) holding the files one
// after another from track 1; `trimmed` ends the image after the last used sector.
inline Bytes trdImage(const std::vector<TrdosFile>& files, bool trimmed = false, uint8_t diskType = 0x16) {
    Bytes image(2560 * TrdSectorBytes, 0);
    uint32_t sector = 16, deleted = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        Bytes entry = trdosEntry(files[i]);
        entry.push_back(static_cast<uint8_t>(sector % 16));
        entry.push_back(static_cast<uint8_t>(sector / 16));
        std::copy(entry.begin(), entry.end(), image.begin() + 16 * i);
        Bytes data = files[i].data;
        data.resize(sectorsOf(files[i]) * TrdSectorBytes, 0);
        std::copy(data.begin(), data.end(), image.begin() + sector * TrdSectorBytes);
        sector += sectorsOf(files[i]);
        deleted += files[i].deleted;
    }
    uint8_t* info = image.data() + TrdInfoAt;
    info[225] = static_cast<uint8_t>(sector % 16);
    info[226] = static_cast<uint8_t>(sector / 16);
    info[227] = diskType;
    info[228] = static_cast<uint8_t>(files.size());
    info[229] = static_cast<uint8_t>((2560 - sector) & 0xFF);
    info[230] = static_cast<uint8_t>((2560 - sector) >> 8);
    info[231] = 0x10;
    info[244] = static_cast<uint8_t>(deleted);
    for (int i = 0; i < 8; ++i) info[245 + i] = "PICTURES"[i];
    if (trimmed) image.resize(sector * TrdSectorBytes);
    return image;
}

enum class SclChecksum { littleEndian, bigEndian, wrong };

// An SCL archive of the files, with its checksum as asked.
inline Bytes sclArchive(const std::vector<TrdosFile>& files, SclChecksum checksum = SclChecksum::littleEndian) {
    Bytes archive = {'S', 'I', 'N', 'C', 'L', 'A', 'I', 'R', static_cast<uint8_t>(files.size())};
    for (const TrdosFile& file : files) {
        const Bytes entry = trdosEntry(file);
        archive.insert(archive.end(), entry.begin(), entry.end());
    }
    for (const TrdosFile& file : files) {
        Bytes data = file.data;
        data.resize(sectorsOf(file) * TrdSectorBytes, 0);
        archive.insert(archive.end(), data.begin(), data.end());
    }
    uint32_t sum = 0;
    for (uint8_t b : archive) sum += b;
    if (checksum == SclChecksum::wrong) sum ^= 0x5A5A;
    for (int i = 0; i < 4; ++i)
        archive.push_back(static_cast<uint8_t>(sum >> (checksum == SclChecksum::bigEndian ? 24 - 8 * i : 8 * i)));
    return archive;
}

// A +3 file: its directory name and type, and its bytes (a +3DOS header and data, or anything).
struct Plus3File {
    std::string name;
    std::string type;
    Bytes bytes;
};

constexpr uint32_t DskTrackBytes = 256 + 9 * 512;

// Where logical sector `sector` (1K blocks start at track 1) of a single-sided
// 40-track +3 disk in a standard DSK image lies: sector ids 1-9 in order.
inline size_t dskSectorAt(uint32_t track, uint32_t sectorIndex) {
    return 256 + track * DskTrackBytes + 256 + sectorIndex * 512;
}
inline size_t dskBlockAt(uint32_t block, uint32_t half = 0) {
    const uint32_t sector = 9 + 2 * block + half;
    return dskSectorAt(sector / 9, sector % 9);
}

// A +3 disk in the +3's own 180K format (single-sided, 40 tracks of nine
// 512-byte sectors, one reserved track, 1K blocks, 64 directory entries in
// blocks 0 and 1), unformatted parts 0xE5, the files one after another from
// block 2, each directory entry covering 16 KB. Drives often format a track
// or two more than the file system uses: `tracks` the image holds.
inline Bytes plus3Disk(const std::vector<Plus3File>& files, uint32_t tracks = 40) {
    Bytes image(256 + tracks * DskTrackBytes, 0xE5);
    const char info[] = "MV - CPCEMU Disk-File\r\nDisk-Info\r\nMirel tests  ";
    std::fill(image.begin(), image.begin() + 256, 0);
    std::copy(info, info + 48, image.begin());
    image[48] = static_cast<uint8_t>(tracks);
    image[49] = 1;
    image[50] = DskTrackBytes & 0xFF;
    image[51] = DskTrackBytes >> 8;
    for (uint32_t t = 0; t < tracks; ++t) {
        uint8_t* track = image.data() + 256 + t * DskTrackBytes;
        std::fill(track, track + 256, 0);
        std::copy("Track-Info\r\n", "Track-Info\r\n" + 12, track);
        track[16] = static_cast<uint8_t>(t);
        track[20] = 2;
        track[21] = 9;
        track[22] = 0x52;
        track[23] = 0xE5;
        for (int s = 0; s < 9; ++s) {
            uint8_t* sectorInfo = track + 24 + 8 * s;
            sectorInfo[0] = static_cast<uint8_t>(t);
            sectorInfo[2] = static_cast<uint8_t>(s + 1);
            sectorInfo[3] = 2;
        }
    }
    uint32_t block = 2, entry = 0;
    for (const Plus3File& file : files) {
        const uint32_t blocks = static_cast<uint32_t>((file.bytes.size() + 1023) / 1024);
        for (uint32_t b = 0; b < blocks; ++b)
            for (uint32_t half = 0; half < 2; ++half) {
                const size_t from = b * 1024 + half * 512;
                if (from >= file.bytes.size()) break;
                const size_t count = std::min<size_t>(512, file.bytes.size() - from);
                std::copy(file.bytes.begin() + from, file.bytes.begin() + from + count,
                          image.begin() + dskBlockAt(block + b, half));
            }
        const uint32_t records = static_cast<uint32_t>((file.bytes.size() + 127) / 128);
        for (uint32_t extent = 0; extent == 0 || extent * 128 < records; ++extent, ++entry) {
            uint8_t* e = image.data() + dskBlockAt(entry / 32, (entry % 32) / 16) + (entry % 16) * 32;
            std::fill(e, e + 32, 0);
            for (int i = 0; i < 8; ++i) e[1 + i] = i < int(file.name.size()) ? file.name[i] : ' ';
            for (int i = 0; i < 3; ++i) e[9 + i] = i < int(file.type.size()) ? file.type[i] : ' ';
            e[12] = static_cast<uint8_t>(extent % 32);
            e[14] = static_cast<uint8_t>(extent / 32);
            const uint32_t left = records - extent * 128;
            e[15] = static_cast<uint8_t>(left > 128 ? 128 : left);
            for (uint32_t s = 0; s < 16 && extent * 16 + s < blocks; ++s)
                e[16 + s] = static_cast<uint8_t>(block + extent * 16 + s);
        }
        block += blocks;
    }
    return image;
}

// A +3DOS CODE file of these bytes, loaded at 16384.
inline Bytes plus3Code(const Bytes& data) {
    Bytes file = plus3DosFile(3, static_cast<uint16_t>(data.size()), static_cast<uint32_t>(128 + data.size()));
    std::copy(data.begin(), data.end(), file.begin() + 128);
    return file;
}
