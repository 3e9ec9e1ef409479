#pragma once
#include <cstdint>

// The loaded bytes of a file. `data`/`size` is what the decoders see: the
// whole buffer, or the data behind a valid 17-byte Hobeta header.
struct FileData {
    const uint8_t* data;
    uint32_t size;
    uint8_t* buffer;
    uint32_t bufferSize;
    bool ownsBuffer;  // buffer is from the guarded heap; false for the host's bytes
};

constexpr uint32_t HobetaHeaderBytes = 17;

// Hobeta header: 15 descriptive bytes, then a little-endian checksum of
// (sum of the 15 bytes) * 257 + 105, modulo 65536.
uint16_t hobetaChecksum(const uint8_t* header);

// Fills `file` with the bytes and hides a Hobeta header when its checksum
// holds and either its length field (bytes 11-12) leaves less than a sector
// of padding after the data, which is then the file's, or the count is 17
// modulo 256, whatever the length field says.
void stripHobetaHeader(FileData& file, uint8_t* bytes, uint32_t count, bool ownsBuffer);

constexpr uint32_t Plus3DosHeaderBytes = 128;

// Whether `bytes` start with a valid +3DOS header ("PLUS3DOS", 0x1A, the
// checksum in byte 127) of a CODE file whose two lengths agree; `length`
// is then the data's, which follows the header.
bool plus3DosCodeLength(const uint8_t* bytes, uint32_t count, uint32_t& length);

// A +3DOS header at the start of `file`'s bytes ("PLUS3DOS", 0x1A, the
// checksum in byte 127) narrows them to the data it describes: those of a
// CODE file whose lengths agree with the bytes there are. Any other file
// with the header (BASIC, arrays, lengths that disagree) is left no bytes.
void stripPlus3DosHeader(FileData& file);
