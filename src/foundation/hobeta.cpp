/*
 * Recognises a Hobeta header by its checksum and a plausible length, then points data past it;
 * otherwise the whole buffer stays visible.
 */
#include "foundation/file_data.h"

uint16_t hobetaChecksum(const uint8_t* header) {
    unsigned sum = 0;
    for (int i = 0; i < 15; ++i) sum += header[i];
    // Only the low 16 bits are kept: a sum of 300 gives 77205, returned as 11669.
    return static_cast<uint16_t>(sum * 257 + 105);
}

void stripHobetaHeader(FileData& file, uint8_t* bytes, uint32_t count, bool ownsBuffer) {
    file.buffer = bytes;
    file.data = bytes;
    file.bufferSize = count;
    file.size = count;
    file.ownsBuffer = ownsBuffer;
    if (count < HobetaHeaderBytes) return;
    const uint32_t body = count - HobetaHeaderBytes;
    const uint32_t length = bytes[11] | (bytes[12] << 8);
    // TR-DOS stores whole 256-byte sectors: the file's own length, then at
    // most a sector's padding.
    const bool lengthFits = length <= body && body - length < 256;
    if (!lengthFits && count % 256 != HobetaHeaderBytes) return;
    const unsigned stored = bytes[15] | (bytes[16] << 8);
    if (stored != hobetaChecksum(bytes)) return;
    file.data = bytes + HobetaHeaderBytes;
    // With a body of 512, a length of 300 gives size 300; a length of 200 leaves too much padding
    // and gives 512.
    file.size = lengthFits ? length : body;
}
