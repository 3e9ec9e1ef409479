/*
 * Wraps zlib for the PNG writer: zlibStreamBound sizes the buffer that zlibStream then fills in
 * one call.
 */
#include <zlib.h>

#include "view/png_deflate.h"

size_t zlibStreamBound(size_t rawBytes) { return compressBound(uLong(rawBytes)); }

// The fastest setting by default, as this build has always written.
size_t zlibStream(const uint8_t* raw, size_t rawBytes, int level, uint8_t* out, size_t room) {
    uLongf written = uLongf(room);
    const int packed = compress2(out, &written, raw, uLong(rawBytes),
                                 level < 0 || level > PngLevelMost ? Z_BEST_SPEED : level);
    // Zero can only mean failure, as even empty input packs to a nonempty stream.
    return packed == Z_OK ? size_t(written) : 0;
}

uint32_t chunkCrc(const uint8_t* at, size_t bytes) { return uint32_t(crc32(crc32(0, nullptr, 0), at, uInt(bytes))); }
